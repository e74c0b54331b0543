#include "editor/camera_key_edits.h"

#include <algorithm>
#include <memory>

#include "editor/app_state.h"
#include "editor/camera_overlay_drag.h"
#include "editor/editor.h"
#include "editor/file_jobs.h"
#include "model/commands/camera_key_command.h"
#include "model/document.h"
#include "paint/paper_layout.h"

namespace velmo {
namespace {

std::int32_t KeyIndexAt(const CameraKeyList& keys, std::int32_t frame) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].frame == frame) return std::int32_t(i);
  }
  return -1;
}

// The key whose span holds the frame (the last key at or before it), -1 before the first key.
std::int32_t SegmentKey(const CameraKeyList& keys, std::int32_t frame) {
  std::int32_t found = -1;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].frame <= frame) found = std::int32_t(i);
  }
  return found;
}

struct PlayheadCut {
  Cut* cut = nullptr;
  std::int32_t index = -1;
  std::int32_t frame = 0;  // within the cut
};

PlayheadCut CutUnderPlayhead(Document& doc, std::int32_t playhead) {
  PlayheadCut at;
  at.index = doc.CutAtFrame(playhead, &at.frame);
  at.cut = doc.CutAt(at.index);
  return at;
}

bool SetKeysLive(Editor& ed, Cut& cut, CameraKeyList keys) {
  if (keys.size() == cut.cameraKeys.size() &&
      std::equal(keys.begin(), keys.end(), cut.cameraKeys.begin(), [](const CameraKey& a, const CameraKey& b) {
        return a.frame == b.frame && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.ease == b.ease &&
               a.easeStrength == b.easeStrength;
      }))
    return false;
  ed.StandDownWriter();
  cut.cameraKeys = std::move(keys);
  // The film counts as changed once the step is pushed (PushCameraKeys): a live edit that comes
  // back to where it began leaves the film as unchanged as it found it.
  ed.MarkRedraw();
  return true;
}

}  // namespace

FloatRect LockedCameraRect(FloatRect r, bool lock, float aspect, CameraField field) {
  if (lock && aspect > 0.0f) {
    if (field == CameraField::kWidth)
      r.height = r.width / aspect;
    else if (field == CameraField::kHeight)
      r.width = aspect * r.height;
    if (r.width < kCameraMinSide) {
      r.width = kCameraMinSide;
      r.height = kCameraMinSide / aspect;
    }
    if (r.height < kCameraMinSide) {
      r.height = kCameraMinSide;
      r.width = aspect * kCameraMinSide;
    }
  }
  r.width = std::max(r.width, kCameraMinSide);
  r.height = std::max(r.height, kCameraMinSide);
  return r;
}

CameraKeyList KeysWithRect(const CameraKeyList& keys, std::int32_t frame, const FloatRect& rect) {
  CameraKeyList out = keys;
  CameraKey key;
  const std::int32_t at = KeyIndexAt(keys, frame);
  if (at >= 0) key = keys[std::size_t(at)];
  key.frame = frame;
  key.x = rect.x;
  key.y = rect.y;
  key.w = rect.width;
  key.h = rect.height;
  SetCameraKey(out, key);
  return out;
}

CameraKeyList KeysWithoutKey(const CameraKeyList& keys, std::int32_t frame) {
  CameraKeyList out = keys;
  static_cast<void>(RemoveCameraKey(out, frame));
  return out;
}

CameraKeyList KeysWithEase(const CameraKeyList& keys, std::int32_t index, std::int32_t ease, float strength) {
  CameraKeyList out = keys;
  if (CameraKey* k = CameraKeyAt(out, index)) {
    // An ease the curve does not know would fall through to its last branch: it reads as linear.
    k->ease = ease >= kEaseLinear && ease <= kEaseBoth ? ease : kEaseLinear;
    k->easeStrength = std::clamp(strength, 0.0f, 1.0f);
  }
  return out;
}

CameraKeyList ResetKeys(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t sheetKind) {
  const PaperLayout paper = ComputePaperLayout(canvasWidth, canvasHeight, sheetKind);
  return {CameraKey{0, paper.cameraX, paper.cameraY, paper.cameraW, paper.cameraH, kEaseLinear, 1.0f}};
}

void FillCameraStatus(const Document& doc, std::int32_t playhead, std::int32_t sheetKind, CameraPanel& panel) {
  std::int32_t frame = 0;
  const std::int32_t cutIndex = doc.CutAtFrame(playhead, &frame);
  const Cut* cut = doc.CutAt(cutIndex);
  panel.cameraKeyCount = 0;
  panel.cameraKeyIndex = -1;
  panel.cameraHasKey = false;
  panel.cameraSegment = -1;
  if (cut == nullptr) return;
  const CameraKeyList& keys = cut->cameraKeys;
  panel.cameraKeyCount = std::int32_t(keys.size());
  panel.cameraKeyIndex = KeyIndexAt(keys, frame);
  panel.cameraHasKey = panel.cameraKeyIndex >= 0;
  // The camera moves from a key only when another key follows it.
  const std::int32_t seg = SegmentKey(keys, frame);
  panel.cameraSegment = seg >= 0 && std::size_t(seg) + 1 < keys.size() ? seg : -1;
  if (panel.cameraSegment >= 0 && panel.segmentEaseEdit == CameraEdit::kNone) {
    panel.segmentEase = keys[std::size_t(seg)].ease;
    panel.segmentStrength = keys[std::size_t(seg)].easeStrength;
  }
  // A cut without keys is filmed through the sheet's frame: the card shows that, not 0 x 0.
  if (panel.cameraRectEdit == CameraEdit::kNone) panel.cameraRect = CameraRectAt(doc, cutIndex, frame, sheetKind);
}

std::int32_t CameraJumpTarget(const Document& doc, std::int32_t playhead, std::int32_t step) {
  std::int32_t frame = 0;
  const std::int32_t ci = doc.CutAtFrame(playhead, &frame);
  const Cut* cut = doc.CutAt(ci);
  if (cut == nullptr || step == 0) return -1;
  const std::int32_t start = doc.CutStartFrame(ci);
  std::int32_t target = -1;
  for (const CameraKey& k : cut->cameraKeys) {
    if (step < 0 && k.frame < frame) target = k.frame;
    if (step > 0 && k.frame > frame) {
      target = k.frame;
      break;
    }
  }
  return target < 0 ? -1 : start + std::min(target, cut->length - 1);
}

bool PushCameraKeys(Editor& ed, std::uint32_t cutId, const CameraKeyList& before) {
  const Cut* cut = ed.document.CutById(cutId);
  if (cut == nullptr) return false;
  const CameraKeyList& now = cut->cameraKeys;
  bool same = now.size() == before.size();
  for (std::size_t i = 0; same && i < now.size(); ++i) {
    const CameraKey& a = now[i];
    const CameraKey& b = before[i];
    same = a.frame == b.frame && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.ease == b.ease &&
           a.easeStrength == b.easeStrength;
  }
  if (same) return false;
  ed.history.Push(std::make_unique<CameraKeyCommand>(cutId, before, now, "Camera Key"));
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

void ServeCameraCard(AppState& app, std::int32_t sheetKind) {
  CameraPanel& panel = app.requests.camera;
  Editor& ed = app.editor;
  if (FilmBusy(app)) {
    FillCameraStatus(ed.document, ed.playhead, sheetKind, panel);
    return;
  }
  PlayheadCut at = CutUnderPlayhead(ed.document, ed.playhead);
  std::uint32_t& editCut = panel.cameraEditCut;
  auto closeEdit = [&] {
    if (!panel.cameraEditing) return;
    panel.cameraEditing = false;
    static_cast<void>(PushCameraKeys(ed, editCut, panel.cameraKeysBefore));
    panel.cameraKeysBefore.clear();
  };
  // Opens the edit on its first frame; `keys` builds the cut's keys from those it began with.
  auto liveEdit = [&](const auto& keys, bool commit) {
    if (at.cut == nullptr) return;
    if (panel.cameraEditing && editCut != at.cut->id) closeEdit();
    if (!panel.cameraEditing) {
      panel.cameraEditing = true;
      panel.cameraKeysBefore = at.cut->cameraKeys;
      editCut = at.cut->id;
    }
    static_cast<void>(SetKeysLive(ed, *at.cut, keys(panel.cameraKeysBefore)));
    if (commit) closeEdit();
  };

  // A control still held this frame keeps the edit open; any other frame closes it, so a field
  // that was only touched, or let go without an edit, leaves no edit open.
  const bool held = panel.cameraRectEdit == CameraEdit::kLive || panel.segmentEaseEdit == CameraEdit::kLive;
  if (panel.cameraRectEdit != CameraEdit::kNone) {
    const bool commit = panel.cameraRectEdit != CameraEdit::kLive;
    panel.cameraRectEdit = CameraEdit::kNone;
    const FloatRect rect = panel.cameraRect;
    // From the keys the edit began with: the camera where it already is adds no key between
    // keys, and a drag that comes back to where it began ends with the keys it began with.
    liveEdit(
        [&](const CameraKeyList& began) {
          const FloatRect was = CameraRectOf(began, at.frame, ed.document.width, ed.document.height, sheetKind);
          const bool moved = was.x != rect.x || was.y != rect.y || was.width != rect.width || was.height != rect.height;
          return moved || KeyIndexAt(began, at.frame) >= 0 ? KeysWithRect(began, at.frame, rect) : began;
        },
        commit);
  }
  if (panel.segmentEaseEdit != CameraEdit::kNone) {
    const bool commit = panel.segmentEaseEdit != CameraEdit::kLive;
    panel.segmentEaseEdit = CameraEdit::kNone;
    if (panel.cameraSegment >= 0)
      liveEdit(
          [&](const CameraKeyList&) {
            return KeysWithEase(at.cut->cameraKeys, panel.cameraSegment, panel.segmentEase, panel.segmentStrength);
          },
          commit);
  }
  if (!held) closeEdit();
  const CameraKeyAction action = panel.cameraKeyRequest;
  panel.cameraKeyRequest = CameraKeyAction::kNone;
  if (action != CameraKeyAction::kNone && at.cut != nullptr) {
    closeEdit();
    const CameraKeyList before = at.cut->cameraKeys;
    CameraKeyList after = before;
    if (action == CameraKeyAction::kSet) {
      // Where the camera is: between keys the eased camera, without keys the sheet's frame.
      after = KeysWithRect(before, at.frame, CameraRectAt(ed.document, at.index, at.frame, sheetKind));
    } else if (action == CameraKeyAction::kDelete) {
      after = KeysWithoutKey(before, at.frame);
    } else if (action == CameraKeyAction::kReset) {
      after = ResetKeys(ed.document.width, ed.document.height, sheetKind);
    }
    if (SetKeysLive(ed, *at.cut, std::move(after))) static_cast<void>(PushCameraKeys(ed, at.cut->id, before));
  }
  if (panel.cameraJump != 0) {
    const std::int32_t target = CameraJumpTarget(ed.document, ed.playhead, panel.cameraJump);
    panel.cameraJump = 0;
    if (target >= 0) ed.playhead = target;
  }
  FillCameraStatus(ed.document, ed.playhead, sheetKind, panel);
}

}  // namespace velmo
