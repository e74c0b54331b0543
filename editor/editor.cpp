/*
 * Keeps the editing state consistent while the film is replaced, looked up and drawn on. An edit
 * starts in CelForDrawing, which resets the pending record, changes exposures directly in the
 * document where the frame needs its own cel, and notes in the pending fields what it changed,
 * since no command records it yet. BeginEngineStroke has to come after it, because CelForDrawing
 * clears the engine's clip and the eraser mark. AdoptDoc drops that pending state together with
 * the history and the clipboard.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "model/command.h"
#include "model/reader_guard.h"

namespace velmo {

Editor::Editor() : document(kEditorCanvasWidth, kEditorCanvasHeight) {
  history.SetBudget(kDefaultUndoBudget);
}

Editor::~Editor() = default;

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

Status Editor::ApplyAndPush(std::unique_ptr<Command> command) {
  if (!command) return kStatusInvalid;
  const Status s = command->Apply(document);
  if (s == kOk) history.Push(std::move(command));
  return s;
}

void Editor::StandDownWriter() {
  if (autosaver) autosaver();
}

void Editor::MarkRedraw() {
  if (damage) damage->redraw = 1;
}

void Editor::MarkChanged() {
  // With the gesture closed here, a later EndLiveChange leaves the mark alone, so a recorded step
  // still counts as unsaved after the release.
  liveChangeOpen = false;
  ++changeCount;
  if (changed) *changed = 1;
}

void Editor::MarkChangedLive() {
  // The mark is read before it is raised. On a saved film the first write remembers 0 and sets 1,
  // so a release without a step gives 0 back. If a save clears the mark in mid-gesture, the next
  // write finds 0 with the gesture open and remembers 1, so the release leaves the film unsaved.
  const std::uint8_t mark = changed ? *changed : 0;
  if (!liveChangeOpen) {
    liveChangeOpen = true;
    unsavedBeforeLiveChange = mark;
  } else if (mark == 0) {
    // A save while the gesture is held wrote one of its values: the film it began with is no
    // longer the one on disk.
    unsavedBeforeLiveChange = 1;
  }
  ++changeCount;
  if (changed) *changed = 1;
}

void Editor::EndLiveChange() {
  // A mark cleared since the last write was cleared by a save of the film as it stands now.
  if (liveChangeOpen && changed && *changed != 0) *changed = unsavedBeforeLiveChange;
  liveChangeOpen = false;
}

void Editor::GrowDamage(PixelRect rect) {
  if (!damage || rect.Empty()) return;
  // An empty box is replaced, not merged: its default x0 of 0 would win the min, and a first
  // rectangle from 100 to 120 would grow to 0 to 120.
  if (damage->x1 < damage->x0) {
    damage->x0 = rect.x0;
    damage->y0 = rect.y0;
    damage->x1 = rect.x1;
    damage->y1 = rect.y1;
    return;
  }
  damage->x0 = std::min(damage->x0, rect.x0);
  damage->y0 = std::min(damage->y0, rect.y0);
  damage->x1 = std::max(damage->x1, rect.x1);
  damage->y1 = std::max(damage->y1, rect.y1);
}

// Clears the fields that tell whether a record exists. holdStart, fillStart, pendingTrackLength
// and their like keep old values, which count only while the matching flag or id is set.
void Editor::ResetPending() {
  pendingNewCel = false;
  pendingDetached = false;
  fillBehindCel = -1;
  pendingCel = -1;
  strokeErases = false;
}

std::int32_t Editor::PendingLayerKind() const {
  const Layer* layer = document.LayerAt(pendingLayer);
  return layer ? layer->kind : -1;
}

// ---------------------------------------------------------------------------------------------
// Adoption and look-ups
// ---------------------------------------------------------------------------------------------

void Editor::AdoptDoc(Document doc) {
  StandDownWriter();
  GuardMutation("Editor::AdoptDoc");
  document = std::move(doc);
  strokeCel = nullptr;
  liveChangeOpen = false;
  history.Clear();
  playhead = 0;
  activeCut = 0;
  // With no layers this gives -1, which the next line lifts to 0. Index 0 may then name no layer,
  // so the look-ups still test LayerAt.
  if (activeLayer >= document.LayerCount()) activeLayer = document.LayerCount() - 1;
  if (activeLayer < 0) activeLayer = 0;
  // Nothing may keep pointing at (or naming cels of) the film that just went away.
  engine.Reset();
  ResetPending();
  beforeImage = Image();
  beforePlane = SwatchIndexPlane();
  workMask.clear();
  clipLayers = 0;
  clipFrames = 0;
  clipCels.clear();
  frameBlock = FrameBlock();
  MarkRedraw();
  if (changed) *changed = 0;
}

// Answers null for a locked layer too, unlike CurrentCel, which still finds the cel there. On null
// the out-parameters keep their earlier values.
ExposureTrack* Editor::CurrentTrack(std::int32_t* cutIndex, std::int32_t* frame) {
  std::int32_t local = 0;
  const std::int32_t ci = document.CutAtFrame(playhead, &local);
  if (ci < 0) return nullptr;
  const Layer* layer = document.LayerAt(activeLayer);
  if (!layer || layer->locked) return nullptr;
  Cut* cut = document.CutAt(ci);
  ExposureTrack* track = cut ? cut->Track(activeLayer) : nullptr;
  if (!track) return nullptr;
  if (cutIndex) *cutIndex = ci;
  if (frame) *frame = local;
  return track;
}

Cel* Editor::CurrentCel() {
  std::int32_t local = 0;
  const std::int32_t ci = document.CutAtFrame(playhead, &local);
  if (ci < 0 || !document.LayerAt(activeLayer)) return nullptr;
  const ExposureTrack* track = document.CutAt(ci)->Track(activeLayer);
  if (!track) return nullptr;
  const std::int32_t id = track->At(local);
  return id < 0 ? nullptr : document.CelAt(id);
}

std::int32_t Editor::CelUseCount(std::int32_t celId) const {
  if (celId < 0) return 0;
  // Counts runs, not frames: ids 7 7 7 hold one run of 7, while 7 7 3 7 hold two. `previous`
  // restarts with each track, so a cel shown in two cuts or on two layers counts as shared.
  std::int32_t runs = 0;
  for (const auto& cut : document.cuts) {
    for (const ExposureTrack& track : cut->tracks) {
      std::int32_t previous = -1;
      for (std::int32_t f = 0; f < track.Length(); ++f) {
        const std::int32_t id = track.At(f);
        if (id == celId && previous != celId && ++runs >= 2) return runs;
        previous = id;
      }
    }
  }
  return runs;
}

std::int32_t Editor::CutIdAt(std::int32_t index) const {
  const Cut* cut = document.CutAt(index);
  return cut ? std::int32_t(cut->id) : -1;
}

std::int32_t Editor::LayerIdAt(std::int32_t index) const {
  const Layer* layer = document.LayerAt(index);
  return layer ? std::int32_t(layer->id) : -1;
}

// ---------------------------------------------------------------------------------------------
// The cel an edit goes into
// ---------------------------------------------------------------------------------------------

namespace {

std::string NewCelName(std::int32_t layerIndex, std::int32_t frame) {
  char name[32];
  // Layer 0 at frame 0 gives "A1" and layer 27 at frame 4 gives "B5": letters repeat after 26
  // layers, so names can coincide.
  std::snprintf(name, sizeof name, "%c%d", char('A' + layerIndex % 26), frame + 1);
  return name;
}

}  // namespace

// The refusals come before ResetPending, so a locked layer or a missing cut leaves an earlier
// pending record as it was, while a failed NewCel leaves it cleared.
Cel* Editor::CelForDrawing() {
  std::int32_t frame = 0;
  const std::int32_t ci = document.CutAtFrame(playhead, &frame);
  if (ci < 0) return nullptr;
  const Layer* layer = document.LayerAt(activeLayer);
  if (!layer || layer->locked) return nullptr;
  Cut* cut = document.CutAt(ci);
  if (!cut || !cut->Track(activeLayer)) return nullptr;
  const std::int32_t layerKind = layer->kind;
  const bool layerAlphaLock = layer->alphaLock;

  const std::int32_t shownId = cut->Track(activeLayer)->At(frame);
  Cel* shown = shownId >= 0 ? document.CelAt(shownId) : nullptr;
  ResetPending();

  Cel* result = nullptr;
  if (shown) {
    // A cel held over many frames is one run and is edited in place, which changes the whole hold.
    if (CelUseCount(shownId) < 2) {
      result = shown;
    } else {
      StandDownWriter();
      std::string name = shown->name;
      Cel* copy = document.NewCel(std::move(name));
      if (!copy) return nullptr;
      shown = document.CelAt(shownId);  // the cel table may have grown
      copy->raster = shown->raster;
      copy->indexPlane = shown->indexPlane;
      copy->strokes = shown->strokes;
      copy->generated = shown->generated;

      ExposureTrack* track = document.CutAt(ci)->Track(activeLayer);
      // Only the run around the playhead gets the copy. With ids 7 7 7 3 7 and the playhead on
      // frame 1, start walks to 0 and end to 2, and frame 4 keeps 7.
      std::int32_t start = frame;
      while (start > 0 && track->At(start - 1) == shownId) --start;
      std::int32_t end = frame;
      while (track->At(end + 1) == shownId) ++end;
      for (std::int32_t f = start; f <= end; ++f) track->Expose(f, copy->id);

      pendingDetached = true;
      detachedFrom = shownId;
      holdStart = start;
      holdEnd = end;
      pendingCel = std::int32_t(copy->id);
      MarkRedraw();
      result = copy;
    }
  } else {
    StandDownWriter();
    Cel* cel = document.NewCel(NewCelName(activeLayer, frame));
    if (!cel) return nullptr;
    ExposureTrack* track = document.CutAt(ci)->Track(activeLayer);
    pendingTrackLength = track->Length();
    track->Expose(frame, cel->id);
    pendingNewCel = true;
    pendingCel = std::int32_t(cel->id);
    // A gap needs an earlier cel and an empty frame after it, so frame 2 is the first that can
    // have one behind it. With cel 5 on frame 0 and a new drawing on frame 3, k walks back to 0,
    // frames 1 and 2 are exposed with 5, and fillStart and fillEnd become 1 and 2. Without an
    // earlier cel the gap stays empty.
    if (frame >= 2 && track->At(frame - 1) < 0) {
      for (std::int32_t k = frame - 1; k >= 0; --k) {
        const std::int32_t earlier = track->At(k);
        if (earlier < 0) continue;
        for (std::int32_t f = k + 1; f < frame; ++f) track->Expose(f, std::uint32_t(earlier));
        fillBehindCel = earlier;
        fillStart = k + 1;
        fillEnd = frame - 1;
        break;
      }
    }
    MarkRedraw();
    result = cel;
  }

  pendingCut = ci;
  pendingLayer = activeLayer;
  pendingFrame = frame;
  engine.alphaLock = layerAlphaLock ? 1 : 0;
  engine.record = layerKind == kLayerLinework ? 1 : 0;
  engine.recorded.clear();  // nothing of an abandoned stroke may join this one
  engine.clip = nullptr;    // only BeginEngineStroke clips, for the stroke it starts
  return result;
}

Status Editor::BeginEngineStroke(Image& target, const BrushPreset& preset, const StrokeSample& first,
                                 const SelectionMask* selection) {
  const Layer* layer = document.LayerAt(activeLayer);
  const bool linework = layer != nullptr && layer->kind == kLayerLinework;
  engine.alphaLock = layer != nullptr && layer->alphaLock ? 1 : 0;
  engine.record = linework ? 1 : 0;
  // A mask of another size than the target, or with fewer coverage entries than it has pixels, is
  // ignored and the stroke runs unclipped.
  const bool clipped = !linework && selection != nullptr && selection->HasSelection() &&
                       selection->width == target.width && selection->height == target.height &&
                       selection->coverage.size() >= target.PixelCount();
  if (clipped) strokeClip = *selection;
  engine.clip = clipped ? &strokeClip : nullptr;
  strokeErases = preset.mode == kBrushEraser;
  return engine.Begin(target, preset, first);
}

}  // namespace velmo
