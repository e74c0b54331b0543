#pragma once
// Camera keys of a cut: the camera rectangle at chosen frames, eased between them.
// A cut's key list is kept sorted by frame with at most one key per frame.

#include <cstdint>
#include <vector>

#include "model/status.h"

namespace velmo {

inline constexpr std::int32_t kEaseLinear = 0;
inline constexpr std::int32_t kEaseSlowIn = 1;
inline constexpr std::int32_t kEaseSlowOut = 2;
inline constexpr std::int32_t kEaseBoth = 3;

struct CameraKey {
  std::int32_t frame = 0;  // within the cut
  float x = 0.0f;          // top-left corner in canvas pixels
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  std::int32_t ease = kEaseLinear;  // of the span from this key to the next
  float easeStrength = 1.0f;        // used clamped to 0..1
};

using CameraKeyList = std::vector<CameraKey>;

bool HasCameraKey(const CameraKeyList& keys, std::int32_t frame);
const CameraKey* CameraKeyAt(const CameraKeyList& keys, std::int32_t index);
CameraKey* CameraKeyAt(CameraKeyList& keys, std::int32_t index);
// Replaces the key at the same frame or inserts it in frame order; returns the stored key.
CameraKey& SetCameraKey(CameraKeyList& keys, const CameraKey& key);
// kStatusNotFound when no key sits at the frame.
Status RemoveCameraKey(CameraKeyList& keys, std::int32_t frame);
// The camera at a frame: a zero rectangle without keys, the end keys outside the keyed
// range, else the eased blend of the surrounding keys (ease 0, strength 1 in the result).
CameraKey EvaluateCamera(const CameraKeyList& keys, std::int32_t frame);

// The eased place (0..1) of t (0..1) for an ease mode (kEaseLinear .. kEaseBoth, others linear)
// at a strength (clamped to 0..1; NaN reads as 0): the one curve of camera moves, in-betweens
// and the interface's ease pickers.
float EaseValue(std::int32_t mode, float strength, float t);
// Orders keys by ascending frame (stable).
void SortCameraKeys(CameraKeyList& keys);

}  // namespace velmo
