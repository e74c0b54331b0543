/*
 * Derives a sheet's margins, header sizes and camera rectangle from its size. The header values
 * are filled first because the frame is fitted into the space they leave, so a sheet too small for
 * a frame still gets its header.
 */
#include "paint/paper_layout.h"

#include <algorithm>

namespace velmo {

PaperLayout ComputePaperLayout(std::int32_t width, std::int32_t height, std::int32_t aspect) {
  PaperLayout p;
  if (width <= 0 || height <= 0) return p;
  const float W = float(width), H = float(height);
  const float M = W >= H ? W : std::min(H, 1.2203f * W);  // the measure the header scales with
  const float m = std::min(W, H);
  p.leftMargin = 0.055f * W;
  p.usableWidth = 0.89f * W;
  p.headerBand = 0.052f * m;
  p.centreX = 0.5f * W;
  p.unit = 0.0107f * M;
  p.headerLine = 0.037f * m + 0.0107f * M;
  p.headerBottom = p.headerLine + p.unit + 0.018f * m;
  p.largeText = 0.0535f * M;
  p.doubleUnit = 2.0f * p.unit;
  p.labelWidth = 0.342f * M;

  if (p.usableWidth <= 0.0f) return p;
  const float top = 0.052f * m + p.headerBottom + 0.03f * m;
  const float available = H - 0.06f * m - top;
  if (available <= 0.0f) return p;
  if (aspect == std::int32_t(PaperAspect::kFree)) {
    p.cameraX = p.leftMargin;
    p.cameraY = top;
    p.cameraW = p.usableWidth;
    p.cameraH = available;
    return p;
  }
  float ratio = aspect == std::int32_t(PaperAspect::k3x2) ? 1.5f : aspect == std::int32_t(PaperAspect::k4x3) ? 4.0f / 3.0f : 16.0f / 9.0f;
  if (H > W) ratio = 1.0f / ratio;
  // The frame takes the full usable width unless that makes it too tall. A 1600 x 900 sheet at
  // 16:9 would need a height of 801 but has about 688, so the width shrinks to about 1224 and the
  // frame is centred.
  float w = p.usableWidth, h = p.usableWidth / ratio;
  if (h > available) {
    h = available;
    w = ratio * available;
  }
  p.cameraX = (p.usableWidth - w) / 2.0f + p.leftMargin;
  p.cameraY = (available - h) / 2.0f + top;
  p.cameraW = w;
  p.cameraH = h;
  return p;
}

}  // namespace velmo
