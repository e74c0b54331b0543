/*
 * Keeps the film's parallel lists in step: a layer edit is repeated on the tracks of each cut, and
 * adding or removing cuts ends in RecountFrames so that film length and current frame follow.
 * Layers, groups, scenes and cuts take their ids from counters, and putting back an element that
 * carries an id lifts the counter past it. Cels differ: their id is their slot, so removal empties
 * the slot and only the newest one can be given back. The look-ups turn a bad index or id into
 * null or -1, which lets callers chain them.
 */
#include "model/document.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace velmo {
namespace {

// Readers that began without a scope of their own: the count is what matters, not which.
std::mutex g_openReadsLock;
// One list for the whole process, not per document. Callers hold g_openReadsLock while they use
// it.
std::vector<std::unique_ptr<BackgroundReadScope>>& OpenReads() {
  static std::vector<std::unique_ptr<BackgroundReadScope>> reads;
  return reads;
}

}  // namespace

void Document::BeginBackgroundRead() {
  std::lock_guard<std::mutex> lock(g_openReadsLock);
  // The scope lives on the heap so that the read stays open after this call returns.
  OpenReads().push_back(std::make_unique<BackgroundReadScope>());
}

void Document::EndBackgroundRead() {
  std::lock_guard<std::mutex> lock(g_openReadsLock);
  // Destroying a scope closes one read; an End with nothing open does nothing.
  if (!OpenReads().empty()) OpenReads().pop_back();
}

Document::Document() { InitDefaults(); }

Document::Document(std::int32_t w, std::int32_t h) {
  InitDefaults();
  // Both or neither: 800 x 0 leaves the canvas at 1920 x 1080.
  if (w >= 1 && h >= 1) {
    width = w;
    height = h;
  }
}

void Document::InitDefaults() {
  width = 1920;
  height = 1080;
  frameCount = 1;
  fps = 24.0f;
  currentFrame = 0;
  layers.clear();
  layerGroups.clear();
  cuts.clear();
  scenes.clear();
  cels.clear();
  audioTracks.clear();
  palette = Palette();
  title.clear();
  // Ids start again from 0, so an id remembered from the earlier contents may name a different
  // element afterwards.
  nextLayerId = 0;
  nextCelId = 0;
  nextCutId = 0;
  nextGroupId = 0;
  nextSceneId = 0;
}

// ---- Look-ups ----

Layer* Document::LayerAt(std::int32_t index) {
  return index < 0 || index >= LayerCount() ? nullptr : layers[std::size_t(index)].get();
}
const Layer* Document::LayerAt(std::int32_t index) const {
  return index < 0 || index >= LayerCount() ? nullptr : layers[std::size_t(index)].get();
}

std::int32_t Document::LayerIndexById(std::uint32_t layerId) const {
  // kNoId never matches, even if a layer happens to carry it.
  if (layerId == kNoId) return -1;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i] && layers[i]->id == layerId) return std::int32_t(i);
  return -1;
}

LayerGroup* Document::LayerGroupAt(std::int32_t index) {
  return index < 0 || index >= LayerGroupCount() ? nullptr : &layerGroups[std::size_t(index)];
}
const LayerGroup* Document::LayerGroupAt(std::int32_t index) const {
  return index < 0 || index >= LayerGroupCount() ? nullptr : &layerGroups[std::size_t(index)];
}

LayerGroup* Document::LayerGroupById(std::uint32_t groupId) {
  if (groupId == kNoGroup) return nullptr;
  for (LayerGroup& g : layerGroups)
    if (g.id == groupId) return &g;
  return nullptr;
}
const LayerGroup* Document::LayerGroupById(std::uint32_t groupId) const {
  // The other overload only searches, so the cast lets both share one loop without changing
  // anything.
  return const_cast<Document*>(this)->LayerGroupById(groupId);
}

bool Document::IsLayerVisible(std::int32_t index) const {
  const Layer* layer = LayerAt(index);
  if (layer == nullptr || !layer->visible) return false;
  if (layer->group == kNoGroup) return true;
  const LayerGroup* group = LayerGroupById(layer->group);
  // A group id that matches no group hides nothing: the layer then counts as ungrouped.
  return group == nullptr || group->visible;
}

Cut* Document::CutAt(std::int32_t index) {
  return index < 0 || index >= CutCount() ? nullptr : cuts[std::size_t(index)].get();
}
const Cut* Document::CutAt(std::int32_t index) const {
  return index < 0 || index >= CutCount() ? nullptr : cuts[std::size_t(index)].get();
}

Cut* Document::CutById(std::uint32_t cutId) {
  const std::int32_t at = CutIndexById(cutId);
  return at < 0 ? nullptr : cuts[std::size_t(at)].get();
}
const Cut* Document::CutById(std::uint32_t cutId) const {
  // Goes through the index look-up, so kNoId and unknown ids both end as null.
  const std::int32_t at = CutIndexById(cutId);
  return at < 0 ? nullptr : cuts[std::size_t(at)].get();
}

std::int32_t Document::CutIndexById(std::uint32_t cutId) const {
  // A cut that has not been given an id carries kNoId, so searching for it could return an
  // arbitrary one.
  if (cutId == kNoId) return -1;
  for (std::size_t i = 0; i < cuts.size(); ++i)
    if (cuts[i] && cuts[i]->id == cutId) return std::int32_t(i);
  return -1;
}

std::int32_t Document::CutAtFrame(std::int32_t filmFrame, std::int32_t* localFrame) const {
  if (filmFrame < 0) return -1;
  std::int64_t start = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const Cut& c = *cuts[i];
    if (!c.inTimeline) continue;
    // With cuts of 10, 5 (outside the timeline) and 8 frames, film frame 12 passes the first,
    // skips the second and lands in the third at local frame 2. localFrame is written only on a
    // hit.
    if (filmFrame < start + c.length) {
      if (localFrame != nullptr) *localFrame = std::int32_t(filmFrame - start);
      return std::int32_t(i);
    }
    start += c.length;
  }
  return -1;
}

std::int32_t Document::CutStartFrame(std::int32_t cutIndex) const {
  const Cut* cut = CutAt(cutIndex);
  // A cut outside the timeline has no start, so it gives the same -1 as a bad index.
  if (cut == nullptr || !cut->inTimeline) return -1;
  std::int64_t start = 0;
  for (std::int32_t i = 0; i < cutIndex; ++i)
    if (cuts[std::size_t(i)]->inTimeline) start += cuts[std::size_t(i)]->length;
  // The sum is 64-bit and capped here, so long films give INT32_MAX rather than a wrapped negative
  // number.
  return std::int32_t(std::min<std::int64_t>(start, INT32_MAX));
}

std::int32_t Document::FilmFrameCount() const {
  // 64-bit sum: many long cuts from a file could pass 2^31.
  std::int64_t total = 0;
  for (const auto& c : cuts)
    if (c->inTimeline) total += std::max(c->length, 0);
  return std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
}

Scene* Document::SceneAt(std::int32_t index) {
  return index < 0 || index >= SceneCount() ? nullptr : &scenes[std::size_t(index)];
}
const Scene* Document::SceneAt(std::int32_t index) const {
  return index < 0 || index >= SceneCount() ? nullptr : &scenes[std::size_t(index)];
}

// Takes a signed id so that negative values can mean no cel; without the test they would convert
// to huge unsigned ids.
Cel* Document::CelAt(std::int32_t celId) { return celId < 0 ? nullptr : CelById(std::uint32_t(celId)); }
const Cel* Document::CelAt(std::int32_t celId) const { return celId < 0 ? nullptr : CelById(std::uint32_t(celId)); }

Cel* Document::CelById(std::uint32_t celId) {
  // Null for a tombstoned slot as well as for an id past the table. kNoCel is also past it, since
  // NewCel stops before the table reaches that slot.
  return celId >= cels.size() ? nullptr : cels[celId].get();
}
const Cel* Document::CelById(std::uint32_t celId) const {
  return celId >= cels.size() ? nullptr : cels[celId].get();
}

bool Document::HasAudibleAudio() const {
  return std::any_of(audioTracks.begin(), audioTracks.end(), [](const AudioTrack& t) { return t.Audible(); });
}

// ---- Layers ----

Layer* Document::AddLayer(std::string name) {
  GuardMutation("Document::AddLayer");
  if (nextLayerId == kNoId) return nullptr;  // the next id would mean "none"
  auto layer = std::make_unique<Layer>();
  layer->id = nextLayerId++;
  layer->name = std::move(name);
  // Taken before the push, so it is the new layer's own index, and each cut gains an empty track
  // at the same place.
  const std::int32_t index = LayerCount();
  layers.push_back(std::move(layer));
  for (auto& c : cuts) c->InsertTrack(index);
  return layers.back().get();
}

Status Document::RemoveLayer(std::int32_t index) {
  GuardMutation("Document::RemoveLayer");
  if (index < 0 || index >= LayerCount()) return kStatusUnavailable;
  layers.erase(layers.begin() + index);
  // The exposures go with the layer; an undo needs copies of the layer and of these tracks taken
  // beforehand.
  for (auto& c : cuts) c->EraseTrack(index);
  return kOk;
}

Status Document::MoveLayer(std::int32_t from, std::int32_t to) {
  GuardMutation("Document::MoveLayer");
  const std::int32_t n = LayerCount();
  if (from < 0 || to < 0 || from >= n || to >= n) return kStatusUnavailable;
  if (from == to) return kOk;
  std::unique_ptr<Layer> moved = std::move(layers[std::size_t(from)]);
  layers.erase(layers.begin() + from);
  // Same erase-then-insert order as Cut::MoveTrack, so layer and tracks land on the same index.
  layers.insert(layers.begin() + to, std::move(moved));
  for (auto& c : cuts) c->MoveTrack(from, to);
  return kOk;
}

Status Document::ReorderLayers(const std::vector<std::int32_t>& permutation) {
  GuardMutation("Document::ReorderLayers");
  const std::size_t n = layers.size();
  if (permutation.size() != n) return kStatusInvalid;
  // The whole list is checked before anything moves. Each layer pointer can be moved out only
  // once, so a repeated index would put a null layer in the stack.
  std::vector<bool> seen(n, false);
  for (std::int32_t p : permutation) {
    if (p < 0 || std::size_t(p) >= n || seen[std::size_t(p)]) return kStatusInvalid;
    seen[std::size_t(p)] = true;
  }
  std::vector<std::unique_ptr<Layer>> old = std::move(layers);
  layers.clear();
  for (std::int32_t p : permutation) layers.push_back(std::move(old[std::size_t(p)]));
  for (auto& c : cuts) c->ReorderTracks(permutation);
  return kOk;
}

Status Document::InsertLayerAt(std::int32_t index, const Layer& layer, const std::vector<ExposureTrack>& tracks) {
  // Not part of the named guard list, but it reallocates the layer list and every cut's
  // tracks, which a background reader walks: it must trip the same wire.
  GuardMutation("Document::InsertLayerAt");
  // Clamped, not refused: index 9 in a stack of three becomes 3, the top. The tracks below use the
  // clamped value too.
  index = std::clamp(index, 0, LayerCount());
  layers.insert(layers.begin() + index, std::make_unique<Layer>(layer));
  // Keeps AddLayer from giving out this id again: id 7 with the counter at 5 moves the counter to
  // 8.
  if (layer.id != kNoId && layer.id >= nextLayerId) nextLayerId = layer.id + 1;
  // Tracks are matched by cut position, not cut id, so the list must follow the current cut order.
  for (std::size_t i = 0; i < cuts.size(); ++i)
    cuts[i]->PutTrack(index, i < tracks.size() ? tracks[i] : ExposureTrack{});
  return kOk;
}

LayerGroup* Document::AddLayerGroup(std::string name) {
  GuardMutation("Document::AddLayerGroup");
  if (nextGroupId == kNoId) return nullptr;
  LayerGroup g;
  g.id = nextGroupId++;
  g.name = std::move(name);
  layerGroups.push_back(std::move(g));
  // Points into a vector held by value; adding or erasing a group can invalidate it.
  return &layerGroups.back();
}

Status Document::RemoveLayerGroup(std::uint32_t groupId) {
  GuardMutation("Document::RemoveLayerGroup");
  if (groupId == kNoGroup) return kStatusNotFound;
  auto at = std::find_if(layerGroups.begin(), layerGroups.end(), [&](const LayerGroup& g) { return g.id == groupId; });
  if (at == layerGroups.end()) return kStatusNotFound;
  // Layers are released before the group goes, so none is left naming it; they stay in the film
  // ungrouped.
  for (auto& l : layers)
    if (l->group == groupId) l->group = kNoGroup;
  layerGroups.erase(at);
  return kOk;
}

std::int32_t Document::DropEmptyLayerGroups() {
  std::int32_t dropped = 0;
  // Runs from the end so that an erase does not shift the groups still to be looked at.
  for (std::int32_t i = LayerGroupCount() - 1; i >= 0; --i) {
    const std::uint32_t id = layerGroups[std::size_t(i)].id;
    const bool used = std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l->group == id; });
    if (used) continue;
    // Guarded only when there is something to erase; a call that finds no empty group changes
    // nothing.
    GuardMutation("Document::DropEmptyLayerGroups");
    layerGroups.erase(layerGroups.begin() + i);
    ++dropped;
  }
  return dropped;
}

TakenGroup Document::TakeGroupIfEmpty(std::uint32_t groupId) {
  TakenGroup taken;
  if (groupId == kNoGroup) return taken;
  if (std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l->group == groupId; })) return taken;
  const auto at = std::find_if(layerGroups.begin(), layerGroups.end(), [&](const LayerGroup& g) { return g.id == groupId; });
  if (at == layerGroups.end()) return taken;
  GuardMutation("Document::TakeGroupIfEmpty");
  // The place is noted before the erase, for PutGroupBack to use.
  taken.index = std::int32_t(at - layerGroups.begin());
  taken.group = *at;
  layerGroups.erase(at);
  return taken;
}

void Document::PutGroupBack(const TakenGroup& taken) {
  if (taken.index < 0 || LayerGroupById(taken.group.id) != nullptr) return;
  GuardMutation("Document::PutGroupBack");
  // Other groups may have gone in the meantime: place 4 with two groups left becomes 2, the end.
  const std::int32_t index = std::min(taken.index, LayerGroupCount());
  layerGroups.insert(layerGroups.begin() + index, taken.group);
  if (taken.group.id != kNoId && taken.group.id >= nextGroupId) nextGroupId = taken.group.id + 1;
}

// ---- Scenes and cuts ----

Scene* Document::AddScene(std::string name) {
  GuardMutation("Document::AddScene");
  // Past the last id the scenes share kNoId: only the undo of a fold needs them apart.
  scenes.push_back(Scene{std::move(name), false, nextSceneId});
  // The counter rests at kNoId once it gets there, so scenes can still be added where AddLayer and
  // AddCut would return null.
  if (nextSceneId != kNoId) ++nextSceneId;
  return &scenes.back();
}

Status Document::RemoveScene(std::int32_t index) {
  GuardMutation("Document::RemoveScene");
  if (index < 0 || index >= SceneCount()) return kStatusUnavailable;
  // The last scene stays, because its cuts would have no other scene to move to.
  if (SceneCount() == 1) return kStatusInvalid;
  // Cuts of the removed scene join the one before it. Removing scene 2 of four sends its cuts to 1
  // and renumbers 3 to 2; removing scene 0 leaves its cuts at 0, which is then the former scene 1.
  const std::int32_t home = index == 0 ? 0 : index - 1;
  for (auto& c : cuts) {
    if (c->scene == index)
      c->scene = home;
    else if (c->scene > index)
      c->scene -= 1;
  }
  scenes.erase(scenes.begin() + index);
  return kOk;
}

Cut* Document::AddCut(std::string name, std::int32_t length, std::int32_t sceneIndex) {
  GuardMutation("Document::AddCut");
  if (nextCutId == kNoId) return nullptr;
  // A cut names its scene by index, so there has to be one before the cut is made.
  if (scenes.empty()) AddScene("SCENE 1");
  // An index outside the list means the last scene, not an error.
  if (sceneIndex < 0 || sceneIndex >= SceneCount()) sceneIndex = SceneCount() - 1;
  auto cut = std::make_unique<Cut>(std::move(name), length, LayerCount());
  cut->id = nextCutId++;
  cut->scene = sceneIndex;
  cuts.push_back(std::move(cut));
  RecountFrames();
  return cuts.back().get();
}

Status Document::RemoveCut(std::int32_t index) {
  GuardMutation("Document::RemoveCut");
  if (index < 0 || index >= CutCount()) return kStatusUnavailable;
  // Cels shown in the cut stay in the table; only the cut with its tracks and keys is destroyed.
  cuts.erase(cuts.begin() + index);
  RecountFrames();
  return kOk;
}

Status Document::MoveCut(std::int32_t from, std::int32_t to) {
  GuardMutation("Document::MoveCut");
  const std::int32_t n = CutCount();
  if (from < 0 || to < 0 || from >= n || to >= n) return kStatusUnavailable;
  if (from == to) return kOk;
  std::unique_ptr<Cut> moved = std::move(cuts[std::size_t(from)]);
  cuts.erase(cuts.begin() + from);
  cuts.insert(cuts.begin() + to, std::move(moved));
  // No recount, since the total length is unchanged. currentFrame keeps its number and may now
  // fall in a different cut.
  return kOk;
}

// Tracks and scene index are taken as they come, so the caller must have them match the film's
// layers and scenes.
Status Document::InsertCut(std::int32_t index, Cut cut) {
  GuardMutation("Document::InsertCut");
  index = std::clamp(index, 0, CutCount());
  if (cut.id == kNoId) {
    if (nextCutId == kNoId) return kStatusBadFormat;
    cut.id = nextCutId++;
  } else if (cut.id >= nextCutId) {
    nextCutId = cut.id + 1;
  }
  cuts.insert(cuts.begin() + index, std::make_unique<Cut>(std::move(cut)));
  RecountFrames();
  return kOk;
}

void Document::CaptureStructure(StructureSnapshot& out) const {
  out.cuts.clear();
  out.cuts.reserve(cuts.size());
  // Copies the cut itself, so later edits do not reach the snapshot. Tracks name cels by id, so no
  // pixels are copied.
  for (const auto& c : cuts) out.cuts.push_back(*c);
  out.scenes = scenes;
}

void Document::RestoreStructure(const StructureSnapshot& snapshot) {
  GuardMutation("Document::RestoreStructure");
  // Each cut is built anew, so earlier Cut pointers dangle and must be fetched again through
  // CutById. Layers are not part of a snapshot: its tracks have to fit the stack as it stands now.
  cuts.clear();
  for (const Cut& c : snapshot.cuts) {
    cuts.push_back(std::make_unique<Cut>(c));
    // Counters are raised but not set back, so ids given out after the snapshot was taken are not
    // issued a second time.
    if (c.id != kNoId && c.id >= nextCutId) nextCutId = c.id + 1;
  }
  scenes = snapshot.scenes;
  for (const Scene& s : scenes)
    if (s.id != kNoId && s.id >= nextSceneId) nextSceneId = s.id + 1;
  RecountFrames();
}

// ---- Cels and sound ----

Cel* Document::NewCel(std::string name) {
  GuardMutation("Document::NewCel");
  // A cel's id is its slot; an id of 0xFFFFFFFF would read as "no cel" in every track.
  if (cels.size() >= std::size_t(kNoCel)) return nullptr;
  auto cel = std::make_unique<Cel>();
  cel->id = std::uint32_t(cels.size());
  (void)cel->raster.Resize(width, height);
  cel->name = std::move(name);
  cels.push_back(std::move(cel));
  // Mirrors the table size, which is also the id the next cel will get.
  nextCelId = std::uint32_t(cels.size());
  return cels.back().get();
}

void Document::TombstoneCel(std::uint32_t celId) {
  GuardMutation("Document::TombstoneCel");
  // The slot stays as null because erasing it would shift later cels: with slots 0 to 2, cel 2
  // must still be found at 2 after cel 1 goes.
  if (celId < cels.size()) cels[celId].reset();
}

void Document::DiscardUnusedCel(std::uint32_t celId) {
  GuardMutation("Document::DiscardUnusedCel");
  if (celId >= cels.size()) return;
  // With five slots, id 4 is the newest and is popped; id 2 is only emptied. The widening to
  // size_t keeps the + 1 from wrapping.
  if (std::size_t(celId) + 1 != cels.size()) {
    cels[celId].reset();
    return;
  }
  cels.pop_back();
  nextCelId = std::uint32_t(cels.size());
}

std::int32_t Document::AddAudioTrack(AudioTrack track) {
  GuardMutation("Document::AddAudioTrack");
  audioTracks.push_back(std::move(track));
  return std::int32_t(audioTracks.size()) - 1;
}

void Document::RemoveAudioTrack(std::int32_t index) {
  GuardMutation("Document::RemoveAudioTrack");
  if (index >= 0 && std::size_t(index) < audioTracks.size()) audioTracks.erase(audioTracks.begin() + index);
}

Status Document::SetCanvasSize(std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1) return kStatusInvalid;
  width = w;
  height = h;
  return kOk;
}

void Document::RecountFrames() {
  frameCount = FilmFrameCount();
  // Pulls the current frame back into the film: frame 120 becomes 99 when 100 frames remain, and 0
  // when none do.
  if (frameCount <= 0)
    currentFrame = 0;
  else if (currentFrame >= frameCount)
    currentFrame = frameCount - 1;
}

// ---- Statistics ----

namespace {

std::uint64_t StrokeBytes(const StrokeList& strokes) {
  std::uint64_t bytes = 0;
  for (const LineStroke& s : strokes) bytes += 32 + 12 * std::uint64_t(s.points.size());
  return bytes;
}

}  // namespace

std::uint64_t Document::CelBytes(const std::vector<std::uint32_t>& celIds) const {
  std::uint64_t bytes = 0;
  // An id listed twice is counted twice, so callers pass each id once for a true sum.
  for (std::uint32_t id : celIds) {
    const Cel* cel = CelById(id);
    if (cel == nullptr) continue;
    // Capacity rather than size, so memory a buffer has reserved but does not use is counted too.
    bytes += cel->raster.pixels.capacity();
    bytes += 2 * std::uint64_t(cel->indexPlane.stored.capacity());
    bytes += StrokeBytes(cel->strokes);
    bytes += cel->name.capacity();
  }
  return bytes;
}

void Document::CountCels(MemoryStats& out) const {
  // Starts from zero, so a reused struct does not add up across calls.
  out = MemoryStats{};
  for (const auto& slot : cels) {
    if (!slot) {
      ++out.emptyCels;
      continue;
    }
    // A cel without a pixel buffer counts as empty like a tombstone, yet its index plane and
    // strokes are still added below.
    if (slot->raster.pixels.capacity() > 0)
      ++out.liveCels;
    else
      ++out.emptyCels;
    out.rasters += slot->raster.pixels.capacity();
    out.indices += (2 * std::uint64_t(slot->indexPlane.stored.capacity())) & ~std::uint64_t{1};
    out.linework += StrokeBytes(slot->strokes);
  }
  for (const AudioTrack& t : audioTracks) {
    out.audio += (2 * std::uint64_t(t.samples.capacity())) & ~std::uint64_t{1};
    out.audio += t.levels.capacity();
    out.audio += t.name.capacity();
  }
}

// Looks only at cuts now in the film, so a cel that just an undo step names is listed as well;
// Command::CollectCelIds supplies those. Cuts outside the timeline do count as users.
std::vector<std::uint32_t> Document::UnreferencedCels() const {
  std::unordered_set<std::uint32_t> used;
  for (const auto& c : cuts)
    for (const ExposureTrack& t : c->tracks)
      for (std::uint32_t id : t.cels)
        if (id != kNoCel) used.insert(id);
  std::vector<std::uint32_t> out;
  // Ids come out in ascending order, with tombstoned slots left out.
  for (std::size_t i = 0; i < cels.size(); ++i)
    if (cels[i] && used.count(std::uint32_t(i)) == 0) out.push_back(std::uint32_t(i));
  return out;
}

std::vector<std::int32_t> Document::GroupLayerOrder(std::uint32_t groupId, std::int32_t target) const {
  const std::int32_t n = LayerCount();
  if (groupId == kNoGroup || n == 0 || target < -1 || target >= n) return {};
  std::vector<std::int32_t> members, others;
  // Splits the stack in two while keeping the order inside each part, so the gathered group looks
  // as it did before.
  for (std::int32_t i = 0; i < n; ++i) (layers[std::size_t(i)]->group == groupId ? members : others).push_back(i);
  if (members.empty()) return {};
  std::size_t insertAt = 0;  // position among the others after which the members go
  if (target >= 0) {
    // A target inside the group has no position among the others, so the request is refused.
    if (layers[std::size_t(target)]->group == groupId) return {};
    // The target is not a member, so the search always finds it; the + 1 places the group above
    // it.
    insertAt = std::size_t(std::find(others.begin(), others.end(), target) - others.begin()) + 1;
  }
  // For a group holding layers 0 and 3 of five and target 1, the others are 1, 2, 4 and insertAt
  // is 1, which gives 1, 0, 3, 2, 4.
  std::vector<std::int32_t> order(others.begin(), others.begin() + std::ptrdiff_t(insertAt));
  order.insert(order.end(), members.begin(), members.end());
  order.insert(order.end(), others.begin() + std::ptrdiff_t(insertAt), others.end());
  // An order equal to the present one comes back empty, so the caller can skip a step that would
  // do nothing.
  for (std::int32_t i = 0; i < n; ++i)
    if (order[std::size_t(i)] != i) return order;
  return {};
}

}  // namespace velmo
