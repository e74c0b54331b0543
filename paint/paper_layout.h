#pragma once
// Where the camera frame sits on a sheet of animation paper, and the margins and header sizes
// of the sheet, all derived from the sheet's size. The paper overlay, the camera-key overlay,
// the first camera key of a new film and the export checks all place the frame with it.

#include <cstdint>

namespace velmo {

enum class PaperAspect : std::int32_t { k16x9 = 0, k3x2 = 1, k4x3 = 2, kFree = 3 };

struct PaperLayout {
  float cameraX = 0, cameraY = 0, cameraW = 0, cameraH = 0;
  float leftMargin = 0;
  float headerBottom = 0;
  float usableWidth = 0;
  float headerBand = 0;
  float centreX = 0;
  float headerLine = 0;
  float unit = 0;
  float largeText = 0;
  float doubleUnit = 0;
  float labelWidth = 0;
};

// An aspect outside 0..3 counts as 16:9; a sheet taller than wide turns the ratio upright. A
// sheet of no size, or one too small for a frame, leaves the camera rectangle zero.
PaperLayout ComputePaperLayout(std::int32_t width, std::int32_t height, std::int32_t aspect);

}  // namespace velmo
