#pragma once
// png_io: the one place where images become PNG bytes and PNG bytes become images. Files hold
// straight-alpha 8-bit RGBA; an Image holds premultiplied RGBA. The layout the program writes
// (8-bit RGBA, not interlaced) is read by png_codec, with every chunk's CRC checked; any other
// PNG, and the other image formats, by the general decoder.
//
// Limits: a PNG file above 1 GiB is not read, and a PNG whose header promises more than
// kMaxImageBytes of pixels is refused before any pixel is decoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/exif_orientation.h"
#include "io/zlib_codec.h"
#include "model/image.h"
#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

// kOk; kStatusNotFound when the file cannot be read or decoded ("[png_io] load failed: %s (%s)").
Status LoadPng(const std::string& path, Image& out);
// LoadPng, and the EXIF orientation the same bytes give (kUpright for all but photographs turned
// by their camera; a damaged EXIF block is named on the console and counts as kUpright).
Status LoadPicture(const std::string& path, Image& out, ExifOrientation& orientation);
// kOk; kStatusInvalid for a null pointer or zero count (silent); kStatusBadFormat when decoding fails
// ("[png_io] decode failed").
Status DecodePng(const std::uint8_t* data, std::size_t size, Image& out);
// How many cores one encode may take. A lone encode (a screenshot, one exported frame) runs the
// two smaller-files encodes of a large image side by side; callers that already keep every core
// busy with one encode per thread (the project writer) ask for one core, or each of their
// threads would start a second one and the machine would be oversubscribed twice over.
enum class PngEncodeCores { kUpToTwo, kOne };

// Straight-alpha RGBA, stride width * 4, into PNG bytes (old contents replaced): 8-bit RGBA,
// deflated at level 8. kOk; kStatusBadFormat on failure. The rows get the automatic per-row
// filter choice; with the smaller-files flag on they are also encoded with filter 0 and the
// shorter result kept (the automatic one on a tie). Thread-safe without a lock: every encode has
// its own buffers and its thread's own compressor. The bytes do not depend on `cores`.
// DeflateEffort::kQuick (a recovery snapshot) encodes once, with the automatic filters, at the
// quick level, whatever the smaller-files flag says.
Status EncodePngBytes(const std::uint8_t* straightRgba, std::int32_t width, std::int32_t height,
                      std::vector<std::uint8_t>& out, PngEncodeCores cores = PngEncodeCores::kUpToTwo,
                      DeflateEffort effort = DeflateEffort::kSmallest);
// kOk; kStatusInvalid for an image without pixels; else EncodePngBytes' status (with a message when not kOk).
Status EncodePng(const Image& image, std::vector<std::uint8_t>& out, PngEncodeCores cores = PngEncodeCores::kUpToTwo,
                 DeflateEffort effort = DeflateEffort::kSmallest);
// kOk; kStatusInvalid for an image without pixels; kStatusBadFormat when encoding fails or the file
// cannot be created or put in place; kStatusWriteFailed on a short write or a failing close (the
// earlier file stays as it was, and nothing is left beside it).
Status SavePng(const std::string& path, const Image& image, SaveFault* fault = nullptr);
// Writes encoded PNG bytes to a file through the writer (io/staged_file.h): statuses as SavePng's
// ("[png_io] write failed: %s"); `fault`, when given, says why a failed write failed.
Status WritePngFile(const std::string& path, const std::vector<std::uint8_t>& png, SaveFault* fault = nullptr);
// The "smallerfiles" preference; initially on. Takes effect from the next encode.
void SetSmallerPngFiles(bool on);
bool SmallerPngFiles();

// Premultiplied to straight alpha: c' = (c * 255 + a / 2) / a for alpha 1..254, clamped to 255
// for colour bytes above their alpha; alpha 0 and 255 copy the pixel unchanged.
void ToStraightRgba(const Image& image, std::vector<std::uint8_t>& out);

}  // namespace velmo
