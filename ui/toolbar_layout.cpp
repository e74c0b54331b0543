#include "ui/toolbar_layout.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr float kDividerRoom = 8.0f;  // the extra gap that holds the divider before the sticky keys

// The view group's units: what folds together. The rotation buttons, their angle field and the
// level button mean something only side by side.
struct Unit {
  std::int32_t first, last;
};
constexpr Unit kViewUnits[] = {{kTbZoomOut, kTbZoomOut}, {kTbZoom, kTbZoom},   {kTbZoomIn, kTbZoomIn},
                               {kTbFit, kTbFit},         {kTbDim, kTbDim},     {kTbRotateLeft, kTbRotateRight},
                               {kTbFlip, kTbFlip},       {kTbStabilizer, kTbStabilizer}};

}  // namespace

float ToolbarItemWidth(std::int32_t item) {
  switch (item) {
    case kTbAngle: return 40.0f;
    case kTbLevel: return 20.0f;
    case kTbStabilizer: return 62.0f;
    default: return kToolbarButton;
  }
}

ToolbarLayout LayOutToolbar(float width) {
  ToolbarLayout out;
  float x = kToolbarLeftMargin;
  for (std::int32_t i = kTbUndo; i < kTbFirstViewItem; ++i) {
    if (i == kTbShift) {
      x += kDividerRoom;
      out.dividerX = x - 6.0f;
    }
    out.items[i] = ToolbarSlot{x, ToolbarItemWidth(i), false};
    x += ToolbarItemWidth(i) + kToolbarGap;
  }
  const float leftEnd = out.items[kTbCtrl].x + out.items[kTbCtrl].width;

  // The view group at its natural offsets from its own start.
  float offset[kToolbarItemCount] = {};
  float span = 0.0f;
  for (std::int32_t i = kTbFirstViewItem; i < kToolbarItemCount; ++i) {
    offset[i] = span;
    span += ToolbarItemWidth(i) + kToolbarGap;
  }
  span -= kToolbarGap;
  const float start = std::min(width - kToolbarViewFromRight, width - span - kToolbarRightMargin);
  if (start >= leftEnd + kToolbarGroupGap) {
    for (std::int32_t i = kTbFirstViewItem; i < kToolbarItemCount; ++i)
      out.items[i] = ToolbarSlot{start + offset[i], ToolbarItemWidth(i), false};
    return out;
  }

  // Too narrow: the chevron takes the right end, and the view units that fit before it show,
  // flush against it, in their order.
  out.overflow = true;
  out.chevronX = width - kToolbarRightMargin - kToolbarButton;
  const float room = out.chevronX - kToolbarGap - (leftEnd + kToolbarGroupGap);
  std::int32_t firstFolded = kToolbarItemCount;
  for (const Unit& u : kViewUnits) {
    const float end = offset[u.last] + ToolbarItemWidth(u.last);
    if (end > room) {
      firstFolded = u.first;
      break;
    }
  }
  const float shownSpan = firstFolded == kTbFirstViewItem ? 0.0f : offset[firstFolded - 1] + ToolbarItemWidth(firstFolded - 1);
  const float shownStart = out.chevronX - kToolbarGap - shownSpan;
  for (std::int32_t i = kTbFirstViewItem; i < firstFolded; ++i)
    out.items[i] = ToolbarSlot{shownStart + offset[i], ToolbarItemWidth(i), false};
  if (firstFolded == kToolbarItemCount) {  // everything fitted after all: no chevron
    out.overflow = false;
    return out;
  }
  for (std::int32_t i = firstFolded; i < kToolbarItemCount; ++i)
    out.items[i] = ToolbarSlot{offset[i] - offset[firstFolded], ToolbarItemWidth(i), true};
  out.foldedWidth = span - offset[firstFolded];
  return out;
}

}  // namespace velmo
