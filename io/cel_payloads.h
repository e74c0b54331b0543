#pragma once
// The two binary payloads a cel carries beside its PNG: the swatch-index plane as "VIX1"
// (run list of (id u16, length u32), deflated) and the linework as "VGLN" (stroke colour, point
// count, points of x, y, radius as f32). All integers little-endian.
//
// Limits of the decoders: an index plane must have the size the caller expects (the canvas), or
// without one stay within the largest image; the inflated run list may not exceed 6 bytes per
// pixel; strokes and points are counted against the bytes present before anything is allocated;
// non-finite point values are refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/line_stroke.h"
#include "model/status.h"
#include "model/swatch_index_plane.h"

namespace velmo {

// kStatusInvalid for a plane without pixels, kStatusBadFormat when deflating fails; the output is
// cleared first.
Status EncodeIndexedCel(std::vector<std::uint8_t>& out, const SwatchIndexPlane& plane);

// kStatusInvalid for a null pointer or fewer than 12 bytes; kStatusBadFormat for a wrong magic, a size
// other than expectedWidth x expectedHeight, a broken stream or runs that do not cover the plane exactly.
// On any failure the plane is left empty (no storage, 0 x 0).
Status DecodeIndexedCel(const std::uint8_t* data, std::size_t size, SwatchIndexPlane& plane,
                        std::int32_t expectedWidth, std::int32_t expectedHeight);
// The same where the caller has checked the size itself: any plane up to the largest image.
Status DecodeIndexedCel(const std::uint8_t* data, std::size_t size, SwatchIndexPlane& plane);

// kStatusInvalid for an empty list; the output is cleared first.
Status EncodeLinework(std::vector<std::uint8_t>& out, const StrokeList& strokes);

// kStatusBadFormat for a null pointer, a short or wrong header, a version other than 1, counts
// the bytes cannot hold, or a non-finite value; the list is left empty then. Bytes after the
// last stroke are ignored.
Status DecodeLinework(const std::uint8_t* data, std::size_t size, StrokeList& strokes);

}  // namespace velmo
