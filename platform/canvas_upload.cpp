#include "platform/canvas_upload.h"

#include <algorithm>

namespace velmo {

CanvasUpload PlanCanvasUpload(std::int32_t textureWidth, std::int32_t textureHeight,
                              std::int32_t imageWidth, std::int32_t imageHeight,
                              const PixelRect* dirty) {
  CanvasUpload plan;
  if (imageWidth <= 0 || imageHeight <= 0) return plan;
  if (textureWidth != imageWidth || textureHeight != imageHeight) {
    // A fresh texture holds nothing, so whatever the dirty rectangle says, all of it goes up.
    plan.recreate = true;
    plan.box = {0, 0, imageWidth - 1, imageHeight - 1};
    return plan;
  }
  if (dirty == nullptr) return plan;
  plan.box = {std::max(dirty->x0, 0), std::max(dirty->y0, 0), std::min(dirty->x1, imageWidth - 1),
              std::min(dirty->y1, imageHeight - 1)};
  if (plan.box.Empty()) plan.box = PixelRect{};
  return plan;
}

}  // namespace velmo
