#include "ui/chrome_layout.h"

#include <algorithm>

namespace velmo {
namespace {

// Intersects the rect with the window and keeps both sizes at 0 or more, so a window smaller
// than the strips never yields a negative or outside rect.
FloatRect Fit(float x, float y, float w, float h, float W, float H) {
  const float x0 = std::clamp(x, 0.0f, W), y0 = std::clamp(y, 0.0f, H);
  const float x1 = std::clamp(x + std::max(w, 0.0f), 0.0f, W), y1 = std::clamp(y + std::max(h, 0.0f), 0.0f, H);
  return FloatRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

float DockWidth(std::int32_t shownCards, bool collapsed) {
  if (shownCards <= 0) return 0.0f;
  return collapsed ? kDockCollapsedWidth : kDockOpenWidth;
}

float ClampTimelineHeight(float stored, float windowHeight) {
  const float top = std::max(kTimelineMinHeight, kTimelineMaxShare * windowHeight);
  if (!(stored == stored)) stored = kTimelineMinHeight;  // NaN from a hand-edited file
  return std::clamp(stored, kTimelineMinHeight, top);
}

ChromeLayout ComputeChromeLayout(const ChromeInputs& in) {
  ChromeLayout out;
  // The window's own size cuts the published rects; the strips are laid out at the minimum at least.
  const float cutW = std::max(0.0f, in.width), cutH = std::max(0.0f, in.height);
  const float W = std::max(cutW, kChromeMinWidth), H = std::max(cutH, kChromeMinHeight);
  const float m = std::max(0.0f, in.menuHeight);
  const float left = std::max(0.0f, in.leftDock), right = std::max(0.0f, in.rightDock);
  out.timelineStored = ClampTimelineHeight(in.timelineStored, H);
  const float tl = in.timelineFolded ? kTimelineFoldedHeight : out.timelineStored;
  const float T = H - kTransportHeight - tl;
  out.timelineTop = std::max(0.0f, T);
  const float holeX = left, holeY = m + kToolbarHeight;
  const float holeW = W - right - kScrollBand - left, holeH = T - kScrollBand - holeY;
  out.strips[kRectMenu] = Fit(0, 0, W, m, W, H);
  out.strips[kRectToolbar] = Fit(left, m, W - left - right, kToolbarHeight, W, H);
  out.strips[kRectDockLeft] = Fit(0, m, left, T - m, W, H);
  out.strips[kRectDockRight] = Fit(W - right, m, right, T - m, W, H);
  out.strips[kRectTimeline] = Fit(0, T, W, tl, W, H);
  out.strips[kRectTransport] = Fit(0, H - kTransportHeight, W, kTransportHeight, W, H);
  out.strips[kRectHole] = Fit(holeX, holeY, holeW, holeH, W, H);
  out.strips[kRectSheet] = FloatRect{};
  const FloatRect& hole = out.strips[kRectHole];
  out.scrollV = Fit(hole.x + hole.width, hole.y, kScrollBand, hole.height, cutW, cutH);
  out.scrollH = Fit(hole.x, hole.y + hole.height, hole.width, kScrollBand, cutW, cutH);
  out.corner = Fit(hole.x + hole.width, hole.y + hole.height, kScrollBand, kScrollBand, cutW, cutH);
  out.dimArea = Fit(left, holeY, W - right - left, T - holeY, cutW, cutH);
  for (int i = 0; i < kChromeRectCount; ++i) {
    const FloatRect& r = out.strips[i];
    out.rects[i] = Fit(r.x, r.y, r.width, r.height, cutW, cutH);
  }
  return out;
}

}  // namespace velmo
