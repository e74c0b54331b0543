/*
 * Edits a cut's camera keys and works out the camera rectangle between them. SetCameraKey holds a
 * sorted list in frame order with one key per frame, and EvaluateCamera counts on that order when
 * it takes the first and last keys as the ends of the move. SortCameraKeys restores the order
 * after other changes, but leaves duplicate frames in place.
 */
#include "model/camera_key.h"

#include <algorithm>
#include <cmath>

namespace velmo {

bool HasCameraKey(const CameraKeyList& keys, std::int32_t frame) {
  return std::any_of(keys.begin(), keys.end(), [&](const CameraKey& k) { return k.frame == frame; });
}

const CameraKey* CameraKeyAt(const CameraKeyList& keys, std::int32_t index) {
  if (index < 0 || std::size_t(index) >= keys.size()) return nullptr;
  return &keys[std::size_t(index)];
}

CameraKey* CameraKeyAt(CameraKeyList& keys, std::int32_t index) {
  if (index < 0 || std::size_t(index) >= keys.size()) return nullptr;
  return &keys[std::size_t(index)];
}

// The reference points into the vector, so inserting or removing keys later can invalidate it.
CameraKey& SetCameraKey(CameraKeyList& keys, const CameraKey& key) {
  for (CameraKey& k : keys)
    if (k.frame == key.frame) return k = key;
  auto at = std::find_if(keys.begin(), keys.end(), [&](const CameraKey& k) { return k.frame > key.frame; });
  return *keys.insert(at, key);
}

Status RemoveCameraKey(CameraKeyList& keys, std::int32_t frame) {
  auto at = std::find_if(keys.begin(), keys.end(), [&](const CameraKey& k) { return k.frame == frame; });
  if (at == keys.end()) return kStatusNotFound;
  keys.erase(at);
  return kOk;
}

void SortCameraKeys(CameraKeyList& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const CameraKey& a, const CameraKey& b) { return a.frame < b.frame; });
}

float EaseValue(std::int32_t mode, float strength, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // NaN strength reads as 0: the clamp below would otherwise pass it through.
  float s = std::isnan(strength) ? 0.0f : std::clamp(strength, 0.0f, 1.0f);
  // The exponent runs from 1 (a straight line) to 4: at t = 0.5, slow-in gives 0.5 at strength 0
  // and 0.0625 at strength 1.
  const float p = 1.0f + 3.0f * s;
  switch (mode) {
    case kEaseSlowIn: return std::pow(t, p);
    case kEaseSlowOut: return 1.0f - std::pow(1.0f - t, p);
    case kEaseBoth:
      if (t < 0.5f) return std::pow(2.0f * t, p) / 2.0f;
      return 1.0f - std::pow(2.0f * (1.0f - t), p) / 2.0f;
    default: return t;
  }
}


CameraKey EvaluateCamera(const CameraKeyList& keys, std::int32_t frame) {
  CameraKey out;
  out.frame = frame;
  if (keys.empty()) return out;
  // Outside the keyed range the end key comes back whole, with its own frame and ease, not the
  // frame asked for.
  if (frame <= keys.front().frame) return keys.front();
  if (frame >= keys.back().frame) return keys.back();
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const CameraKey& a = keys[i];
    const CameraKey& b = keys[i + 1];
    if (!(a.frame <= frame && b.frame >= frame)) continue;
    // 64-bit: frames are arbitrary 32-bit values from files.
    const std::int64_t span = std::int64_t(b.frame) - a.frame;
    const float t = span == 0 ? 0.0f : float(std::int64_t(frame) - a.frame) / float(span);
    // The ease belongs to the key that starts the span. Midway from x = 0 to x = 160, slow-in at
    // strength 1 gives e = 0.0625 and x = 10.
    const float e = EaseValue(a.ease, a.easeStrength, t);
    out.x = a.x + (b.x - a.x) * e;
    out.y = a.y + (b.y - a.y) * e;
    out.w = a.w + (b.w - a.w) * e;
    out.h = a.h + (b.h - a.h) * e;
    return out;
  }
  return keys.back();
}

}  // namespace velmo
