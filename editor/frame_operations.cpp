// Exposure edits: the frame clipboard, duplicating a layer, retiming on ones/twos/threes, a new
// cel at the playhead and removing a key. Each builds its command from the film as it is and
// lets the command's Apply make the change, so the first time and every redo run one code path;
// only the cels an action creates are made outside the command (they stay in the cel table when
// the step is undone, shown nowhere).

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
  // A locked layer keeps its cells: cutting or pasting frames over it leaves it as it was.
  if (ci < 0 || !document.LayerAt(layer) || document.LayerAt(layer)->locked) return false;
  Cut* cut = document.CutAt(ci);
  ExposureTrack* track = cut->Track(layer);
  if (!track) return false;
  const std::int32_t old = track->At(frame);
  if (old == celId) return true;
  // A frame never names a drawing the film lacks (a clipboard may outlive one it copied).
  if (celId >= 0 && document.CelAt(celId) == nullptr) return false;
  StandDownWriter();
  auto expose = std::make_unique<SetExposureCommand>(cut->id, document.LayerAt(layer)->id, frame,
                                                     std::uint32_t(old), std::uint32_t(celId), kExposeCel);
  if (expose->Apply(document) != kOk) return false;
  if (batch) batch->Add(std::move(expose));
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
    ++largeChangeCount;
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
  if (document.nextLayerId == kNoId) return;  // the ids have run out: the next would mean "none"
  StandDownWriter();
  // Every setting of the source but its id, name and lock; the id is the one the document would
  // hand out next (putting the layer in raises the counter past it).
  Layer layer = *source;
  layer.id = document.nextLayerId;
  layer.name += " copy";
  layer.locked = false;

  // One copy per source drawing however often it is shown, so holds and reuse carry over.
  std::map<std::int32_t, std::uint32_t> copies;
  std::vector<ExposureTrack> columns(document.cuts.size());
  for (std::size_t c = 0; c < document.cuts.size(); ++c) {
    const ExposureTrack* from = document.cuts[c]->Track(index);
    if (!from) continue;
    ExposureTrack& column = columns[c];
    column.cels.assign(from->cels.size(), kNoCel);
    for (std::int32_t f = 0; f < from->Length(); ++f) {
      const std::int32_t id = from->At(f);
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
      column.cels[std::size_t(f)] = found->second;
    }
  }

  const std::int32_t target = index + 1;
  if (ApplyAndPush(std::make_unique<LayerStackCommand>(true, target, std::move(layer), std::move(columns),
                                                      LayerAddedAs::kDuplicate)) != kOk)
    return;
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

  const std::int64_t wanted = std::int64_t(entries.size()) * std::int64_t(n);
  // Past what a track may hold the retime cannot be laid out: refuse it whole.
  if (wanted > kMaxRetimeFrames) return;
  const char* name = n == 1 ? "Ones" : n == 2 ? "Twos" : n == 3 ? "Threes" : "N";
  char label[32];
  std::snprintf(label, sizeof label, "Expose On %s", name);
  auto batch = std::make_unique<BatchCommand>(label);

  // The cut only ever grows, first, so the frames laid out past its old end are in the film.
  const std::int32_t newLength = std::max(length, std::int32_t(wanted));
  if (newLength > length) batch->Add(std::make_unique<SetCutLengthCommand>(cut->id, cut->length, newLength));
  const std::uint32_t layerId = layer->id;
  for (std::int32_t f = 0; f < newLength; ++f) {
    const std::size_t k = std::min(std::size_t(f / n), entries.size() - 1);
    const std::int32_t want = entries[k];
    const std::int32_t old = track.At(f);
    if (old == want) continue;
    batch->Add(std::make_unique<SetExposureCommand>(cut->id, layerId, f, std::uint32_t(old), std::uint32_t(want),
                                                    kExposeCel));
  }
  if (batch->ChildCount() == 0) return;
  StandDownWriter();
  if (ApplyAndPush(std::move(batch)) != kOk) return;
  MarkRedraw();
  MarkChanged();
}

void Editor::NewCel(bool copyPrevious) {
  std::int32_t cutIndex = 0, f = 0;
  const ExposureTrack* track = CurrentTrack(&cutIndex, &f);
  if (!track) return;
  std::int32_t previous = -1;
  if (copyPrevious) {
    for (std::int32_t k = f - 1; k >= 0 && previous < 0; --k) previous = track->At(k);
    if (previous < 0 || !document.CelAt(previous)) return;
  }
  // Filling behind: an empty frame f after an empty frame takes the nearest earlier drawing's
  // hold up to it, from the frame after that drawing.
  const std::int32_t old = track->At(f);
  std::int32_t earlier = -1, fillFrom = f;
  if (old == -1 && f >= 2 && track->At(f - 1) < 0) {
    for (std::int32_t k = f - 1; k >= 0; --k) {
      if (track->At(k) < 0) continue;
      earlier = track->At(k);
      fillFrom = k + 1;
      break;
    }
  }

  StandDownWriter();
  Cel* cel = document.NewCel(CelNameFor(activeLayer, f));
  if (!cel) return;
  if (copyPrevious) {
    const Cel* from = document.CelAt(previous);
    cel->raster = from->raster;
    cel->strokes = from->strokes;
  }
  const std::uint32_t cutId = document.CutAt(cutIndex)->id;
  const std::uint32_t layerId = document.LayerAt(activeLayer)->id;
  std::unique_ptr<Command> step =
      std::make_unique<SetExposureCommand>(cutId, layerId, f, std::uint32_t(old), cel->id, kExposeCel);
  if (earlier >= 0) {
    auto batch = std::make_unique<BatchCommand>("New Cel");
    batch->Add(std::move(step));
    for (std::int32_t g = fillFrom; g < f; ++g)
      batch->Add(std::make_unique<SetExposureCommand>(cutId, layerId, g, kNoCel, std::uint32_t(earlier), kExposeCel));
    step = std::move(batch);
  }
  if (ApplyAndPush(std::move(step)) != kOk) return;
  MarkRedraw();
  MarkChanged();
}

void Editor::RemoveKey() {
  std::int32_t cutIndex = 0, f = 0;
  const ExposureTrack* track = CurrentTrack(&cutIndex, &f);
  if (!track) return;
  const std::int32_t id = track->At(f);
  if (id < 0) return;
  std::int32_t start = f, end = f;
  while (start > 0 && track->At(start - 1) == id) --start;
  while (end + 1 < track->Length() && track->At(end + 1) == id) ++end;
  const std::uint32_t cutId = document.CutAt(cutIndex)->id;
  const std::uint32_t layerId = document.LayerAt(activeLayer)->id;
  auto batch = std::make_unique<BatchCommand>("Remove Key");
  for (std::int32_t g = start; g <= end; ++g)
    batch->Add(std::make_unique<SetExposureCommand>(cutId, layerId, g, std::uint32_t(id), kNoCel, kExposeCel));
  StandDownWriter();
  if (ApplyAndPush(std::move(batch)) != kOk) return;
  MarkRedraw();
  MarkChanged();
}

}  // namespace velmo
