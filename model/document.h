#pragma once
// The whole film in memory: canvas, layer stack and groups, cuts with their scenes and tracks,
// the cel table, sound tracks and the palette. Every operation that reshapes it calls
// GuardMutation first (save, autosave and export walk it without a lock); undo is built on top
// by the commands, the document keeps no history.
//
// Layers, cuts and cels are held through owning pointers, so a pointer to one stays valid until
// that element is removed; groups, scenes and sound tracks are held by value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/audio_track.h"
#include "model/cel.h"
#include "model/cut.h"
#include "model/ids.h"
#include "model/layer.h"
#include "model/palette.h"
#include "model/reader_guard.h"
#include "model/status.h"

namespace velmo {

// The cuts (with tracks and keys) and scenes of a film, by value.
struct StructureSnapshot {
  std::vector<Cut> cuts;
  std::vector<Scene> scenes;
};

struct MemoryStats {
  std::uint64_t rasters = 0;
  std::uint64_t indices = 0;
  std::uint64_t linework = 0;
  std::uint64_t audio = 0;
  std::int32_t liveCels = 0;
  std::int32_t emptyCels = 0;
};

class Document {
 public:
  // A background reader holds one of these on its stack for its whole walk of the film.
  using ReadScope = BackgroundReadScope;
  // The same count for readers whose walk does not fit one scope; every Begin needs its End.
  static void BeginBackgroundRead();
  static void EndBackgroundRead();

  std::int32_t width = 1920;
  std::int32_t height = 1080;
  std::int32_t frameCount = 1;  // film frames: the in-timeline cuts' lengths, after a recount
  float fps = 24.0f;
  std::int32_t currentFrame = 0;
  std::vector<std::unique_ptr<Layer>> layers;  // index 0 is the bottom of the stack
  std::vector<LayerGroup> layerGroups;
  std::vector<std::unique_ptr<Cut>> cuts;      // film order
  std::vector<Scene> scenes;
  // By cel id; null once tombstoned. An id is never reused once anything could have named it:
  // only DiscardUnusedCel gives the newest slot back.
  std::vector<std::unique_ptr<Cel>> cels;
  std::vector<AudioTrack> audioTracks;
  Palette palette;
  std::string title;
  std::uint32_t nextLayerId = 0;
  std::uint32_t nextCelId = 0;
  std::uint32_t nextCutId = 0;
  std::uint32_t nextGroupId = 0;
  std::uint32_t nextSceneId = 0;

  Document();
  // Factory film, then the canvas takes the size when both are at least 1.
  Document(std::int32_t w, std::int32_t h);
  Document(Document&&) = default;
  Document& operator=(Document&&) = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Back to the factory film: 1920 x 1080, 24 fps, palette "Palette"/"Colors", nothing else.
  void InitDefaults();

  // ---- Look-ups: never guarded, out of range gives null or -1 ----
  std::int32_t LayerCount() const { return std::int32_t(layers.size()); }
  std::int32_t CutCount() const { return std::int32_t(cuts.size()); }
  std::int32_t SceneCount() const { return std::int32_t(scenes.size()); }
  std::int32_t LayerGroupCount() const { return std::int32_t(layerGroups.size()); }
  std::int32_t CelSlotCount() const { return std::int32_t(cels.size()); }

  Layer* LayerAt(std::int32_t index);
  const Layer* LayerAt(std::int32_t index) const;
  std::int32_t LayerIndexById(std::uint32_t layerId) const;
  LayerGroup* LayerGroupAt(std::int32_t index);
  const LayerGroup* LayerGroupAt(std::int32_t index) const;
  LayerGroup* LayerGroupById(std::uint32_t groupId);
  const LayerGroup* LayerGroupById(std::uint32_t groupId) const;
  bool IsLayerVisible(std::int32_t index) const;
  Cut* CutAt(std::int32_t index);
  const Cut* CutAt(std::int32_t index) const;
  Cut* CutById(std::uint32_t cutId);
  const Cut* CutById(std::uint32_t cutId) const;
  std::int32_t CutIndexById(std::uint32_t cutId) const;
  // Index of the in-timeline cut holding a film frame (local frame out), -1 outside the film.
  std::int32_t CutAtFrame(std::int32_t filmFrame, std::int32_t* localFrame = nullptr) const;
  std::int32_t CutAtFrame(std::int32_t filmFrame, std::int32_t& localFrame) const {
    return CutAtFrame(filmFrame, &localFrame);
  }
  std::int32_t CutStartFrame(std::int32_t cutIndex) const;
  std::int32_t FilmFrameCount() const;
  Scene* SceneAt(std::int32_t index);
  const Scene* SceneAt(std::int32_t index) const;
  Cel* CelAt(std::int32_t celId);
  const Cel* CelAt(std::int32_t celId) const;
  Cel* CelById(std::uint32_t celId);
  const Cel* CelById(std::uint32_t celId) const;
  bool HasAudibleAudio() const;

  // ---- Structural operations: guarded ----
  // Null only when the layer ids have run out.
  Layer* AddLayer(std::string name);
  Status RemoveLayer(std::int32_t index);
  Status MoveLayer(std::int32_t from, std::int32_t to);
  // New layer i = old layer permutation[i]; every cut's tracks follow. kStatusInvalid for a bad list.
  Status ReorderLayers(const std::vector<std::int32_t>& permutation);
  // Puts a layer back with its id and one track per cut (empty past the list).
  Status InsertLayerAt(std::int32_t index, const Layer& layer, const std::vector<ExposureTrack>& tracks);
  LayerGroup* AddLayerGroup(std::string name);
  Status RemoveLayerGroup(std::uint32_t groupId);
  std::int32_t DropEmptyLayerGroups();
  // A group holds at least one layer: the step that takes its last layer away calls this after.
  // Takes the group out when no layer is in it, else leaves it (index -1).
  TakenGroup TakeGroupIfEmpty(std::uint32_t groupId);
  // Puts a taken group back at its place before a layer rejoins it; nothing for index -1 or
  // when a group with its id is in the film.
  void PutGroupBack(const TakenGroup& taken);
  Scene* AddScene(std::string name);
  Status RemoveScene(std::int32_t index);
  // Null only when the cut ids have run out.
  Cut* AddCut(std::string name, std::int32_t length, std::int32_t sceneIndex);
  Status RemoveCut(std::int32_t index);
  Status MoveCut(std::int32_t from, std::int32_t to);
  // Keeps the cut's id (a new one for kNoId) and raises the counter above it.
  Status InsertCut(std::int32_t index, Cut cut);
  void CaptureStructure(StructureSnapshot& out) const;
  void RestoreStructure(const StructureSnapshot& snapshot);
  // Null only when the cel ids have run out.
  Cel* NewCel(std::string name = {});
  void TombstoneCel(std::uint32_t celId);
  // Takes back a cel that an edit made and then kept nothing of, before anything (a command, an
  // exposure, a save) named it: the newest slot is given back so the next cel takes its id
  // again, as if it had never been made; an older slot is tombstoned.
  void DiscardUnusedCel(std::uint32_t celId);
  std::int32_t AddAudioTrack(AudioTrack track);
  void RemoveAudioTrack(std::int32_t index);
  // Sets the two numbers only; the canvas-size command resizes the cels. kStatusInvalid below 1.
  Status SetCanvasSize(std::int32_t w, std::int32_t h);
  void RecountFrames();

  // ---- Statistics ----
  std::uint64_t CelBytes(const std::vector<std::uint32_t>& celIds) const;
  void CountCels(MemoryStats& out) const;
  std::vector<std::uint32_t> UnreferencedCels() const;
  // The permutation that gathers a group's layers right above `target` (-1: the bottom);
  // empty when nothing would change or the request makes no sense.
  std::vector<std::int32_t> GroupLayerOrder(std::uint32_t groupId, std::int32_t target) const;
};

}  // namespace velmo
