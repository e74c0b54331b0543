/*
 * Works out where generated drawings go on one exposure track. FindKeyDrawings reduces the track
 * to the frames where a drawing starts, and PlanInbetweens steps through the gap between
 * neighbouring keys to produce the slots. PreviewInbetweenCount finds the one gap around a frame
 * by scanning the track directly, so its stepping has to stay the same as PlanInbetweens' or the
 * preview and the plan would disagree.
 */
#include "editor/inbetween_plan.h"

#include <algorithm>
#include <cmath>

#include "model/camera_key.h"
#include "model/document.h"
#include "model/exposure_track.h"

namespace velmo {
namespace {

bool IsDrawing(const Document& doc, const ExposureTrack& track, std::int32_t frame) {
  const std::int32_t id = track.At(frame);
  return id >= 0 && doc.CelById(std::uint32_t(id)) != nullptr;
}

// A drawing starts here: it shows a cel that the frame before does not.
bool StartsDrawing(const Document& doc, const ExposureTrack& track, std::int32_t frame) {
  return IsDrawing(doc, track, frame) && (frame == 0 || track.At(frame - 1) != track.At(frame));
}

}  // namespace

std::vector<KeyDrawing> FindKeyDrawings(const Document& doc, const ExposureTrack& track, std::int32_t length) {
  std::vector<KeyDrawing> keys;
  for (std::int32_t f = 0; f < length; ++f)
    if (StartsDrawing(doc, track, f)) keys.push_back({f, std::uint32_t(track.At(f))});
  return keys;
}

std::vector<InbetweenSlot> PlanInbetweens(const std::vector<KeyDrawing>& keys, std::int32_t step) {
  std::vector<InbetweenSlot> slots;
  if (step < 1) step = 1;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const KeyDrawing a = keys[i], b = keys[i + 1];
    if (b.frame - a.frame < 2 || a.frame + step >= b.frame) continue;
    // The last slot is cut off at the next key. With keys at 0 and 5 and step 2, the slots are 2
    // to 4 at 0.4 and 4 to 5 at 0.8.
    for (std::int32_t f = a.frame + step; f < b.frame; f += step) {
      const float fraction = float(f - a.frame) / float(b.frame - a.frame);
      slots.push_back({f, std::min(b.frame, f + step), fraction, a.celId, b.celId});
    }
  }
  return slots;
}

std::int32_t PreviewInbetweenCount(const Document& doc, const ExposureTrack& track, std::int32_t length,
                                   std::int32_t frame, std::int32_t step) {
  if (frame < 0 || frame >= length) return 0;
  if (step < 1) step = 1;
  // Back to the start of the drawing shown here; empty frames are passed over.
  std::int32_t a = frame;
  while (a > 0 && !StartsDrawing(doc, track, a)) --a;
  // The backward scan also stops at frame 0 when it found no drawing; then no key lies before the
  // gap.
  if (!IsDrawing(doc, track, a)) return 0;
  std::int32_t b = a + 1;
  while (b < length && !StartsDrawing(doc, track, b)) ++b;
  if (b >= length) return 0;
  std::int32_t count = 0;
  for (std::int32_t f = a + step; f < b; f += step) ++count;
  return count;
}

float InbetweenEase(std::int32_t mode, float strength, float t) { return EaseValue(mode, strength, t); }

}  // namespace velmo
