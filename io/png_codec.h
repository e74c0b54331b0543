#pragma once
// The PNG layout the program writes, both ways: 8-bit RGBA, not interlaced, the row filters of
// png_rows and one zlib stream at level 8 in IDAT chunks. png_io decides which images take this
// path; everything else goes to the general decoder.
//
// Limits of the reader: at most kMaxImageBytes of pixels; every chunk must lie inside the data
// and carry its right CRC; the image data must inflate to exactly the size its header implies.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/png_rows.h"
#include "io/zlib_codec.h"
#include "model/image.h"
#include "model/status.h"

namespace velmo {

// Straight RGBA (stride width x 4) into a whole PNG file in `out` (replaced). False when the
// compressor fails or the image is larger than a PNG can say.
[[nodiscard]] bool WriteRgbaPng(const std::uint8_t* straightRgba, std::int32_t width, std::int32_t height,
                                PngRowFilters filters, std::vector<std::uint8_t>& out,
                                DeflateEffort effort = DeflateEffort::kSmallest);

// True when the bytes start like a PNG whose header says 8-bit RGBA, not interlaced: the layout
// ReadRgbaPng decodes.
bool IsRgba8Png(const std::uint8_t* data, std::size_t size);

// Decodes such a PNG into premultiplied pixels; `out` is replaced only on success. kStatusBadFormat
// with the reason in `why` for a broken file (a bad CRC or length, a missing chunk, image data of
// the wrong size, an unknown critical chunk).
Status ReadRgbaPng(const std::uint8_t* data, std::size_t size, Image& out, const char** why);

}  // namespace velmo
