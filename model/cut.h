#pragma once
// A cut (shot): its length, its scene, one exposure track per layer in layer order, and its
// camera keys. A cut names its scene by index; a scene's id only lets an undo step find the
// scene it recorded among the ones in the film (ids are not saved: a read film numbers its own).

#include <cstdint>
#include <string>
#include <vector>

#include "model/camera_key.h"
#include "model/exposure_track.h"
#include "model/ids.h"

namespace velmo {

struct Scene {
  std::string name;
  bool folded = false;
  std::uint32_t id = kNoId;  // kNoId until the document gives it one
};

struct Cut {
  std::uint32_t id = kNoId;  // kNoId until the document gives it one
  std::string name;
  std::int32_t length = 1;  // frames, at least 1
  bool inTimeline = true;   // a cut outside the timeline contributes no frames to the film
  std::int32_t scene = 0;
  std::vector<ExposureTrack> tracks;  // track i belongs to layer i
  CameraKeyList cameraKeys;           // sorted by frame

  Cut() = default;
  // Length raised to at least 1, that many empty tracks, no keys, id not yet given.
  Cut(std::string name, std::int32_t length, std::int32_t trackCount);

  ExposureTrack* Track(std::int32_t layerIndex);
  const ExposureTrack* Track(std::int32_t layerIndex) const;
  std::int32_t TrackCount() const { return std::int32_t(tracks.size()); }

  // Track-list edits that mirror layer edits; the Document operations that call them guard.
  void InsertTrack(std::int32_t layerIndex);
  void PutTrack(std::int32_t layerIndex, ExposureTrack track);
  void MoveTrack(std::int32_t from, std::int32_t to);
  void EraseTrack(std::int32_t layerIndex);
  // New track i = old track permutation[i]; ignored unless one entry per track.
  void ReorderTracks(const std::vector<std::int32_t>& permutation);
};

// The camera of a cut at a frame within it (see EvaluateCamera).
CameraKey EvaluateCamera(const Cut& cut, std::int32_t frame);
bool HasCameraKey(const Cut& cut, std::int32_t frame);

}  // namespace velmo
