/*
 * Carries one mouse drag of the camera rectangle from press to undo step. The press stores the
 * grabbed handle, the starting rectangle and a copy of the keys in CameraOverlayDrag; the moves
 * rewrite only the drag's own rectangle; the release checks it against those copies and pushes a
 * command. The document stays untouched until the release, so an abandoned drag has nothing to
 * roll back.
 */
#include "editor/camera_overlay_drag.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/editor.h"
#include "model/commands/camera_key_command.h"
#include "model/document.h"
#include "paint/paper_layout.h"

namespace velmo {
namespace {

// Corners run round the rectangle, so the one diagonally opposite i is (i + 2) % 4;
// BeginCameraOverlayDrag relies on this.
CanvasPoint Corner(const FloatRect& r, std::int32_t i) {
  const float x = (i == 1 || i == 2) ? r.x + r.width : r.x;
  const float y = (i >= 2) ? r.y + r.height : r.y;
  return {x, y};
}

// A move is figured as mouse minus the grab offset, which comes back to the press rectangle only
// to within rounding: a thousandth of a pixel apart is the same place.
bool SameRect(const FloatRect& a, const FloatRect& b) {
  constexpr float kSame = 1e-3f;
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame && std::fabs(a.width - b.width) < kSame &&
         std::fabs(a.height - b.height) < kSame;
}

// Exact comparison is enough here, since an unchanged list equals its copy value for value. Lists
// of different length compare unequal.
bool SameKeys(const CameraKeyList& a, const CameraKeyList& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CameraKey& p, const CameraKey& q) {
    return p.frame == q.frame && p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h && p.ease == q.ease &&
           p.easeStrength == q.easeStrength;
  });
}

}  // namespace

std::int32_t CameraHandleAt(const FloatRect& rect, CanvasPoint p, float reach) {
  // Corners come before the inside, so a press just within the rectangle near a corner resizes it.
  // Where the reach of two corners overlaps, the lower index wins.
  for (std::int32_t i = 0; i < 4; ++i) {
    const CanvasPoint c = Corner(rect, i);
    if (std::fabs(p.x - c.x) <= reach && std::fabs(p.y - c.y) <= reach) return i;
  }
  const bool inside = p.x >= rect.x && p.x <= rect.x + rect.width && p.y >= rect.y && p.y <= rect.y + rect.height;
  return inside ? kHandleMove : kHandleNone;
}

FloatRect CameraRectOf(const CameraKeyList& keys, std::int32_t cutFrame, std::int32_t width, std::int32_t height,
                       std::int32_t sheetKind) {
  const CameraKey k = EvaluateCamera(keys, cutFrame);
  // A width of zero or less stands for "no camera", and the paper layout's frame is used instead.
  if (k.w > 0.0f) return {k.x, k.y, k.w, k.h};
  const PaperLayout paper = ComputePaperLayout(width, height, sheetKind);
  return {paper.cameraX, paper.cameraY, paper.cameraW, paper.cameraH};
}

FloatRect CameraRectAt(const Document& doc, std::int32_t cutIndex, std::int32_t cutFrame, std::int32_t sheetKind) {
  const Cut* cut = doc.CutAt(cutIndex);
  return CameraRectOf(cut != nullptr ? cut->cameraKeys : CameraKeyList{}, cutFrame, doc.width, doc.height, sheetKind);
}

bool BeginCameraOverlayDrag(CameraOverlayDrag& d, const FloatRect& rect, const CameraKeyList& keys,
                            CanvasPoint mouse, float reach) {
  d = CameraOverlayDrag{};
  const std::int32_t handle = CameraHandleAt(rect, mouse, reach);
  if (handle == kHandleNone) return false;
  d.mode = handle;
  d.rect = d.pressRect = rect;
  // Grabbing corner 0 pins corner 2, grabbing 3 pins 1.
  if (handle != kHandleMove) d.fixedCorner = Corner(rect, (handle + 2) % 4);
  d.grabOffset = {mouse.x - rect.x, mouse.y - rect.y};
  // An aspect of 0 marks a rectangle without height; resizing then treats both sides as free.
  d.aspect = rect.height > 0.0f ? rect.width / rect.height : 0.0f;
  d.keysBefore = keys;
  return true;
}

void UpdateCameraOverlayDrag(CameraOverlayDrag& d, CanvasPoint mouse, bool freeRatio) {
  if (d.mode == kHandleNone) return;
  if (d.mode == kHandleMove) {
    d.rect.x = mouse.x - d.grabOffset.x;
    d.rect.y = mouse.y - d.grabOffset.y;
    return;
  }
  float w = std::fabs(mouse.x - d.fixedCorner.x), h = std::fabs(mouse.y - d.fixedCorner.y);
  const float a = d.aspect;
  // With a = 2 and the mouse 100 by 100 from the fixed corner, h = (200 + 100) / 5 = 60 and w =
  // 120.
  if (a > 0.0f && !freeRatio) {
    // The size nearest the mouse on the line of the ratio.
    h = (a * w + h) / (a * a + 1.0f);
    w = a * h;
    if (w < kCameraDragMinSide) w = kCameraDragMinSide, h = w / a;
    // Raising h to the minimum can only widen w, so this never undoes the line above: at a = 2, 40
    // x 20 becomes 64 x 32.
    if (h < kCameraDragMinSide) h = kCameraDragMinSide, w = a * h;
  } else {
    w = std::max(w, kCameraDragMinSide);
    h = std::max(h, kCameraDragMinSide);
  }
  d.rect.width = w;
  d.rect.height = h;
  // The pinned corner stays put whichever side the mouse is on; crossing it turns the rectangle
  // over instead of giving a negative size.
  d.rect.x = mouse.x >= d.fixedCorner.x ? d.fixedCorner.x : d.fixedCorner.x - w;
  d.rect.y = mouse.y >= d.fixedCorner.y ? d.fixedCorner.y : d.fixedCorner.y - h;
}

bool FinishCameraOverlayDrag(Editor& ed, CameraOverlayDrag& d, std::int32_t cutIndex, std::int32_t cutFrame) {
  // Emptying the drag first leaves it idle on each return below, recorded or not.
  const CameraOverlayDrag drag = std::move(d);
  d = CameraOverlayDrag{};
  Cut* cut = ed.document.CutAt(cutIndex);
  // A press and release in place changes nothing, even on a frame without a key of its own.
  if (drag.mode == kHandleNone || cut == nullptr || SameRect(drag.rect, drag.pressRect)) return false;
  // The keys changed under the drag (an undo, another cut under the playhead): recording it now
  // would put back keys that are no longer there.
  if (!SameKeys(cut->cameraKeys, drag.keysBefore)) return false;
  CameraKeyList after = drag.keysBefore;
  CameraKey key;
  // Starting from the key already on this frame keeps its ease and strength; otherwise the
  // defaults of CameraKey stand.
  for (const CameraKey& k : after)
    if (k.frame == cutFrame) key = k;
  key.frame = cutFrame;
  key.x = drag.rect.x;
  key.y = drag.rect.y;
  key.w = drag.rect.width;
  key.h = drag.rect.height;
  SetCameraKey(after, key);
  if (SameKeys(after, drag.keysBefore)) return false;
  ed.StandDownWriter();
  if (ed.ApplyAndPush(std::make_unique<CameraKeyCommand>(cut->id, drag.keysBefore, after, "Camera Key")) != kOk)
    return false;
  ed.MarkChanged();
  ed.MarkRedraw();
  return true;
}

}  // namespace velmo
