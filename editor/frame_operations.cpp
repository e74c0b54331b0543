// Exposure edits: the frame clipboard, duplicating a layer, retiming on ones/twos/threes, a new
// cel at the playhead and removing a key. Each changes the film first and pushes one command.

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/layer_stack_command.h"
#include "model/commands/set_cut_length_command.h"
#include "model/commands/set_exposure_command.h"

namespace velmo {
namespace {

constexpr const char* kExposeCel = "Expose Cel";
constexpr std::int64_t kMaxRetimeFrames = std::int64_t{1} << 22;  // the longest exposure track
constexpr std::int64_t kMaxClipCells = std::int64_t{1} << 24;

std::string CelNameFor(std::int32_t layerIndex, std::int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%d", char('A' + layerIndex % 26), frame + 1);
  return name;
}

void PushIfAny(Editor& ed, std::unique_ptr<BatchCommand> batch) {
  if (batch->ChildCount() == 0) return;
  ed.history.Push(std::move(batch));
  ed.MarkRedraw();
  ed.MarkChanged();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame clipboard
// ---------------------------------------------------------------------------------------------

bool Editor::ExposeAt(std::int32_t layer, std::int32_t filmFrame, std::int32_t celId, BatchCommand* batch) {
  std::int32_t frame = 0;
  const std::int32_t ci = document.CutAtFrame(filmFrame, &frame);
  if (ci < 0 || !document.LayerAt(layer)) return false;
  Cut* cut = document.CutAt(ci);
  ExposureTrack* track = cut->Track(layer);
  if (!track) return false;
  const std::int32_t old = track->At(frame);
  if (old == celId) return true;
  StandDownWriter();
  track->Expose(frame, std::uint32_t(celId));
  if (batch)
    batch->Add(std::make_unique<SetExposureCommand>(cut->id, document.LayerAt(layer)->id, frame, std::uint32_t(old),
                                                    std::uint32_t(celId), kExposeCel));
  return true;
}

void Editor::CutFrames(FrameBlock block, bool remove) {
  clipLayers = std::max(block.layer1 - block.layer0, 0);
  clipFrames = std::max(block.frame1 - block.frame0, 0);
  clipCels.clear();
  // A block no timeline can show is a caller's mistake: copy nothing rather than allocate it.
  if (std::int64_t(clipLayers) * clipFrames > kMaxClipCells) {
    clipLayers = 0;
    clipFrames = 0;
    return;
  }
  clipCels.reserve(std::size_t(clipLayers) * std::size_t(clipFrames));
  for (std::int32_t l = block.layer0; l < block.layer1; ++l) {
    for (std::int32_t f = block.frame0; f < block.frame1; ++f) {
      std::int32_t frame = 0;
      const std::int32_t ci = document.CutAtFrame(f, &frame);
      const Cut* cut = ci >= 0 ? document.CutAt(ci) : nullptr;
      const ExposureTrack* track = cut && document.LayerAt(l) ? cut->Track(l) : nullptr;
      clipCels.push_back(track ? track->At(frame) : -1);
    }
  }
  if (!remove) return;
  auto batch = std::make_unique<BatchCommand>("Cut Frames");
  for (std::int32_t l = block.layer0; l < block.layer1; ++l)
    for (std::int32_t f = block.frame0; f < block.frame1; ++f) ExposeAt(l, f, -1, batch.get());
  PushIfAny(*this, std::move(batch));
}

FrameBlock Editor::PasteFrames(FrameBlock* outBlock) {
  FrameBlock pasted;
  if (clipLayers >= 1 && clipFrames >= 1 &&
      clipCels.size() == std::size_t(clipLayers) * std::size_t(clipFrames)) {
    auto batch = std::make_unique<BatchCommand>("Paste Frames");
    for (std::int32_t r = 0; r < clipLayers; ++r)
      for (std::int32_t c = 0; c < clipFrames; ++c)
        ExposeAt(activeLayer + r, playhead + c, clipCels[std::size_t(r) * std::size_t(clipFrames) + std::size_t(c)],
                 batch.get());
    PushIfAny(*this, std::move(batch));
    pasted = {activeLayer, activeLayer + clipLayers, playhead, playhead + clipFrames};
  }
  if (outBlock) *outBlock = pasted;
  return pasted;
}

// ---------------------------------------------------------------------------------------------
// Layers and timing
// ---------------------------------------------------------------------------------------------

void Editor::DuplicateLayer(std::int32_t index) {
  const Layer* source = document.LayerAt(index);
  if (!source || source->locked) return;
  StandDownWriter();
  const Layer settings = *source;
  Layer* copy = document.AddLayer(settings.name + " copy");
  if (!copy) return;
  copy->visible = settings.visible;
  copy->opacity = settings.opacity;
  copy->blend = settings.blend;
  copy->kind = settings.kind;
  copy->alphaLock = settings.alphaLock;
  copy->clip = settings.clip;
  copy->group = settings.group;
  const std::int32_t target = index + 1;
  if (document.MoveLayer(document.LayerCount() - 1, target) != kOk) return;

  // One copy per source drawing however often it is shown, so holds and reuse carry over.
  std::map<std::int32_t, std::uint32_t> copies;
  for (auto& cut : document.cuts) {
    const ExposureTrack* from = cut->Track(index);
    if (!from || !cut->Track(target)) continue;
    const ExposureTrack sourceTrack = *from;  // the copy's track may reallocate the list
    for (std::int32_t f = 0; f < sourceTrack.Length(); ++f) {
      const std::int32_t id = sourceTrack.At(f);
      if (id < 0) continue;
      auto found = copies.find(id);
      if (found == copies.end()) {
        const Cel* original = document.CelAt(id);
        if (!original) continue;
        Cel* dup = document.NewCel(original->name);
        if (!dup) continue;
        original = document.CelAt(id);
        dup->raster = original->raster;
        dup->indexPlane = original->indexPlane;
        dup->strokes = original->strokes;
        dup->generated = original->generated;
        found = copies.emplace(id, dup->id).first;
      }
      cut->Track(target)->Expose(f, found->second);
    }
  }

  std::vector<ExposureTrack> columns;
  for (const auto& cut : document.cuts) {
    const ExposureTrack* track = cut->Track(target);
    columns.push_back(track ? *track : ExposureTrack{});
  }
  history.Push(std::make_unique<LayerStackCommand>(true, target, *document.LayerAt(target), std::move(columns)));
  activeLayer = target;
  MarkRedraw();
  MarkChanged();
}

void Editor::ExposeOn(std::int32_t n) {
  if (n < 1) return;
  std::int32_t frame = 0;
  const std::int32_t ci = document.CutAtFrame(playhead, &frame);
  Cut* cut = ci >= 0 ? document.CutAt(ci) : nullptr;
  const Layer* layer = document.LayerAt(activeLayer);
  if (!cut || !layer || layer->locked || !cut->Track(activeLayer)) return;
  const std::int32_t length = std::max(cut->length, 1);

  std::vector<std::int32_t> entries;
  const ExposureTrack& track = *cut->Track(activeLayer);
  for (std::int32_t f = 0; f < length; ++f)
    if (f == 0 || track.At(f) != track.At(f - 1)) entries.push_back(track.At(f));
  while (!entries.empty() && entries.front() < 0) entries.erase(entries.begin());
  while (!entries.empty() && entries.back() < 0) entries.pop_back();
  if (entries.empty()) return;

  StandDownWriter();
  const char* name = n == 1 ? "Ones" : n == 2 ? "Twos" : n == 3 ? "Threes" : "N";
  char label[32];
  std::snprintf(label, sizeof label, "Expose On %s", name);
  auto batch = std::make_unique<BatchCommand>(label);

  const std::int64_t wanted = std::int64_t(entries.size()) * std::int64_t(n);
  // Past what a track may hold the retime cannot be laid out: refuse it whole.
  if (wanted > kMaxRetimeFrames) return;
  const std::int32_t newLength = std::max(length, std::int32_t(wanted));
  if (newLength > length) {
    auto grow = std::make_unique<SetCutLengthCommand>(cut->id, cut->length, newLength);
    if (grow->Apply(document) != kOk) return;
    batch->Add(std::move(grow));
    MarkRedraw();
  }
  const std::uint32_t layerId = layer->id;
  for (std::int32_t f = 0; f < newLength; ++f) {
    const std::size_t k = std::min(std::size_t(f / n), entries.size() - 1);
    const std::int32_t want = entries[k];
    ExposureTrack* live = cut->Track(activeLayer);
    const std::int32_t old = live->At(f);
    if (old == want) continue;
    live->Expose(f, std::uint32_t(want));
    batch->Add(std::make_unique<SetExposureCommand>(cut->id, layerId, f, std::uint32_t(old), std::uint32_t(want),
                                                    kExposeCel));
  }
  PushIfAny(*this, std::move(batch));
}

void Editor::NewCel(bool copyPrevious) {
  std::int32_t cutIndex = 0, f = 0;
  ExposureTrack* track = CurrentTrack(&cutIndex, &f);
  if (!track) return;
  std::int32_t previous = -1;
  if (copyPrevious) {
    for (std::int32_t k = f - 1; k >= 0 && previous < 0; --k) previous = track->At(k);
    if (previous < 0 || !document.CelAt(previous)) return;
  }
  StandDownWriter();
  Cel* cel = document.NewCel(CelNameFor(activeLayer, f));
  if (!cel) return;
  if (copyPrevious) {
    const Cel* from = document.CelAt(previous);
    cel->raster = from->raster;
    cel->strokes = from->strokes;
  }
  track = document.CutAt(cutIndex)->Track(activeLayer);
  const std::uint32_t cutId = document.CutAt(cutIndex)->id;
  const std::uint32_t layerId = document.LayerAt(activeLayer)->id;
  const std::int32_t old = track->At(f);
  track->Expose(f, cel->id);
  auto expose = std::make_unique<SetExposureCommand>(cutId, layerId, f, std::uint32_t(old), cel->id, kExposeCel);

  std::int32_t earlier = -1, k = -1;
  if (old == -1 && f >= 2 && track->At(f - 1) < 0)
    for (k = f - 1; k >= 0 && earlier < 0; --k) earlier = track->At(k);
  if (earlier >= 0) {
    const std::int32_t from = k + 2;  // the loop stepped past the frame it found
    auto batch = std::make_unique<BatchCommand>("New Cel");
    batch->Add(std::move(expose));
    for (std::int32_t g = from; g < f; ++g) {
      track->Expose(g, std::uint32_t(earlier));
      batch->Add(std::make_unique<SetExposureCommand>(cutId, layerId, g, kNoCel, std::uint32_t(earlier), kExposeCel));
    }
    history.Push(std::move(batch));
  } else {
    history.Push(std::move(expose));
  }
  MarkRedraw();
  MarkChanged();
}

void Editor::RemoveKey() {
  std::int32_t cutIndex = 0, f = 0;
  ExposureTrack* track = CurrentTrack(&cutIndex, &f);
  if (!track) return;
  const std::int32_t id = track->At(f);
  if (id < 0) return;
  StandDownWriter();
  std::int32_t start = f, end = f;
  while (start > 0 && track->At(start - 1) == id) --start;
  while (end + 1 < track->Length() && track->At(end + 1) == id) ++end;
  const std::uint32_t cutId = document.CutAt(cutIndex)->id;
  const std::uint32_t layerId = document.LayerAt(activeLayer)->id;
  auto batch = std::make_unique<BatchCommand>("Remove Key");
  for (std::int32_t g = start; g <= end; ++g) {
    track->Expose(g, kNoCel);
    batch->Add(std::make_unique<SetExposureCommand>(cutId, layerId, g, std::uint32_t(id), kNoCel, kExposeCel));
  }
  history.Push(std::move(batch));
  MarkRedraw();
  MarkChanged();
}

}  // namespace velmo
