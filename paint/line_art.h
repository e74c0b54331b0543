#pragma once
// Line art from a drawing on paper (a scan or a photo): find the paper's colour, then turn
// everything darker than it into premultiplied ink with real transparency.

#include <cstdint>

#include "model/image.h"
#include "model/status.h"
#include "paint/selection_mask.h"

namespace velmo {

struct LineArtParams {
  std::uint32_t paper = 0xFFFFFFFFu;  // packed RGBA; this bright or brighter goes clear
  std::int32_t threshold = 64;        // luminance at or below which ink is fully solid
};

// (77 R + 150 G + 29 B) >> 8 on bytes.
inline std::int32_t Luma(std::int32_t r, std::int32_t g, std::int32_t b) { return (77 * r + 150 * g + 29 * b) >> 8; }

// The paper colour of a scan from its luminance histogram, scaled to the brightness where the
// paper's peak fades out. False for an image without pixels or without a light peak.
bool AutoLineThreshold(const Image& image, std::uint32_t& paper);

// Ink over paper: pure paper turns clear, anything at or below the threshold fully opaque.
// A selection in use and of the source's size scales the result by its coverage. kStatusInvalid
// for an empty source or a paper no brighter than the threshold; a resize status of `out` as is.
Status ExtractLineArt(const Image& source, const LineArtParams& params, Image& out,
                      const SelectionMask* selection = nullptr);

}  // namespace velmo
