#pragma once
// exif_orientation: which way up a photograph's pixels are meant to be seen. A camera held on its
// side stores the sensor's rows as they came and writes the turn into the EXIF block (APP1
// "Exif\0\0", a TIFF header in either byte order, IFD0 tag 0x0112); viewers turn the picture
// before showing it, and so must an import.
//
// Limits: reads only the bytes given and allocates nothing; walks the JPEG's markers up to the
// first scan or the end of the bytes, reads the first EXIF block only, and looks at most at
// kExifIfdEntriesMax entries of its first directory.

#include <cstddef>
#include <cstdint>

#include "model/status.h"

namespace velmo {

inline constexpr std::uint32_t kExifIfdEntriesMax = 1024;

// The eight EXIF orientations: where the stored picture's first row and first column are seen.
enum class ExifOrientation : std::uint8_t {
  kUpright = 1,         // row 0 at the top, column 0 on the left
  kMirrored = 2,        // mirrored left to right
  kUpsideDown = 3,      // turned half way
  kFlipped = 4,         // mirrored top to bottom
  kTransposed = 5,      // row 0 on the left, column 0 at the top
  kTurnedRight = 6,     // to be turned a quarter clockwise
  kTransverse = 7,      // row 0 on the right, column 0 at the bottom
  kTurnedLeft = 8,      // to be turned a quarter anticlockwise
};

// kOk with the orientation the bytes give; kOk and kUpright when they are no JPEG or carry no
// EXIF orientation (most pictures); kStatusBadFormat and kUpright when the EXIF block or the
// markers before it are damaged, or the orientation is none of the eight: the picture is then
// shown as stored.
[[nodiscard]] Status ReadExifOrientation(const std::uint8_t* bytes, std::size_t count, ExifOrientation& orientation);

}  // namespace velmo
