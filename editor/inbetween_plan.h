#pragma once
// Where in-betweens go: the key drawings of one track in a cut, the gaps between them, and how
// many drawings the gap under the playhead would get. Pure functions of the film, for the
// in-betweening action and its tests.

#include <cstdint>
#include <vector>

namespace velmo {

class Document;
struct ExposureTrack;

struct KeyDrawing {
  std::int32_t frame = 0;  // within the cut
  std::uint32_t celId = 0;
};

// One in-between to make: it covers frames first up to (not including) end, at `fraction` of
// the way from key A to key B before easing.
struct InbetweenSlot {
  std::int32_t first = 0;
  std::int32_t end = 0;
  float fraction = 0.0f;
  std::uint32_t celA = 0;
  std::uint32_t celB = 0;
};

// Frames 0 .. length - 1 where an existing cel starts (it differs from the frame before, or the
// frame is 0), in frame order.
std::vector<KeyDrawing> FindKeyDrawings(const Document& doc, const ExposureTrack& track, std::int32_t length);

// Every in-between between consecutive keys, a new drawing every `step` frames (1 or 2).
std::vector<InbetweenSlot> PlanInbetweens(const std::vector<KeyDrawing>& keys, std::int32_t step);

// How many in-betweens the gap around `frame` would get; 0 without a key before or after it.
std::int32_t PreviewInbetweenCount(const Document& doc, const ExposureTrack& track, std::int32_t length,
                                   std::int32_t frame, std::int32_t step);

// The in-between's place after easing (ease kEaseLinear .. kEaseBoth, strength 0..1); the same
// curve as the camera's and the interface's ease previews.
float InbetweenEase(std::int32_t mode, float strength, float t);

}  // namespace velmo
