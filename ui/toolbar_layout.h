#pragma once
// Where the toolbar's items go in a strip of a given width. The edit group (undo, redo, copy,
// paste) and the sticky keys take their room first, from the left; the view group (zoom, fit,
// dim, rotation, flip, stabilizer) sits at the right end. When the strip is too narrow for both,
// the view group shows what fits from its start, beside a chevron at the right end, and the rest
// folds into the chevron's strip; the rotation buttons and their angle field fold as one.
// Strip pixels throughout: x from the strip's left edge.

#include <cstdint>

namespace velmo {

enum ToolbarItem : std::int32_t {
  kTbUndo, kTbRedo, kTbCopy, kTbPaste, kTbShift, kTbCtrl,
  kTbZoomOut, kTbZoom, kTbZoomIn, kTbFit, kTbDim, kTbRotateLeft, kTbAngle, kTbLevel, kTbRotateRight, kTbFlip,
  kTbStabilizer,
  kToolbarItemCount
};
inline constexpr std::int32_t kTbFirstViewItem = kTbZoomOut;

inline constexpr float kToolbarButton = 24.0f;
inline constexpr float kToolbarGap = 3.0f;          // between two items of a group
inline constexpr float kToolbarLeftMargin = 14.0f;  // before undo
inline constexpr float kToolbarRightMargin = 8.0f;  // after the last item
inline constexpr float kToolbarGroupGap = 11.0f;    // at least, between the sticky keys and the view group
inline constexpr float kToolbarViewFromRight = 270.0f;  // the view group's start, when it fits there

// The item's width in the strip: 24 for a button, 40 for the angle field, 20 for the level button,
// 62 for the stabilizer combo.
float ToolbarItemWidth(std::int32_t item);

struct ToolbarSlot {
  float x = 0.0f;       // in the strip, or in the chevron's strip when folded
  float width = 0.0f;
  bool folded = false;  // shown only in the chevron's strip
};

struct ToolbarLayout {
  ToolbarSlot items[kToolbarItemCount];
  float dividerX = 0.0f;       // the etched line between paste and the sticky keys
  bool overflow = false;       // some view items folded: the chevron shows
  float chevronX = 0.0f;       // the chevron button (24 wide) when `overflow`
  float foldedWidth = 0.0f;    // the chevron's strip: from the first folded item's left to the last one's right
};

ToolbarLayout LayOutToolbar(float width);

}  // namespace velmo
