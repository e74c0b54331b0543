#pragma once
// Canvas Size and Crop to Selection: resizing the film's paper as one "Resize Canvas" undo step.
// Per frame on the UI thread; the requests wait while a stroke runs or a job reads the film.

#include <cstdint>

namespace velmo {

struct AppState;

// Where the old top-left corner lands when a canvas grows or shrinks around one cell of the
// 3 x 3 anchor grid (0 top-left, 4 centre, 8 bottom-right, read row by row).
struct CanvasOffset {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
CanvasOffset AnchorOffset(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                          std::int32_t newHeight, std::int32_t anchor);

// False (nothing pushed) for a size below 1, for the current size at offset (0, 0), and when the
// command cannot be applied.
bool ResizeCanvas(AppState& app, std::int32_t width, std::int32_t height, std::int32_t offsetX,
                  std::int32_t offsetY);

void HandleCanvasSizeRequest(AppState& app);

}  // namespace velmo
