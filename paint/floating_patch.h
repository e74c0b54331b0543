#pragma once
// Pixels lifted off a cel: an image and the canvas position of its top-left pixel.

#include <cstdint>

#include "model/image.h"

namespace velmo {

struct FloatingPatch {
  Image image;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

}  // namespace velmo
