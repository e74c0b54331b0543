#pragma once
// A drawing: its raster, its swatch-index plane and, on linework layers, the strokes the
// raster is drawn from. A cel's id is its slot in the document's cel table.

#include <cstdint>
#include <string>

#include "model/ids.h"
#include "model/image.h"
#include "model/line_stroke.h"
#include "model/swatch_index_plane.h"

namespace velmo {

struct Cel {
  std::uint32_t id = kNoId;
  Image raster;
  SwatchIndexPlane indexPlane;
  StrokeList strokes;
  std::string name;
  bool generated = false;  // made by the tween or an in-between back end
};

}  // namespace velmo
