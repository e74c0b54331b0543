#pragma once
// Which cel a layer shows on each frame of a cut. Holding one id on consecutive frames holds
// the drawing; kNoCel shows nothing. Frames past the end of the track read as empty.

#include <cstdint>
#include <vector>

#include "model/ids.h"

namespace velmo {

class Document;

struct ExposureTrack {
  std::vector<std::uint32_t> cels;  // one per frame from frame 0

  // The cel id at a frame, -1 for an empty frame or one outside the track.
  std::int32_t At(std::int32_t frame) const;
  // Stores the id; a frame past the end grows the track (guarded: it reallocates).
  void Expose(std::int32_t frame, std::uint32_t celId);
  // Drops the frames from `length` on (guarded: readers may be walking them); no-op when shorter.
  void Shorten(std::int32_t length);
  // True where a held drawing starts: a cel that differs from the frame before.
  bool IsKeyFrame(std::int32_t frame) const;
  std::int32_t Length() const { return std::int32_t(cels.size()); }
};

// The next frame after `index` (below `count`) starting a drawing the artist made (its cel
// exists and is not generated); -1 when none. PrevDrawnFrame searches from `index` down.
std::int32_t NextDrawnFrame(const Document& doc, const ExposureTrack& track, std::int32_t index, std::int32_t count);
std::int32_t PrevDrawnFrame(const Document& doc, const ExposureTrack& track, std::int32_t index);

}  // namespace velmo
