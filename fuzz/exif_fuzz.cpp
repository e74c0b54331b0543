// EXIF orientation: any bytes give one of the eight orientations, and a damaged block the picture
// as stored, without reading outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "io/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::ExifOrientation orientation = velmo::ExifOrientation::kTurnedLeft;
  const velmo::Status status = velmo::ReadExifOrientation(data, size, orientation);
  const int o = int(orientation);
  if (o < 1 || o > 8) std::abort();
  if (status != velmo::kOk && (status != velmo::kStatusBadFormat || o != 1)) std::abort();
  return 0;
}
