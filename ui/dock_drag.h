#pragma once
// Dragging a dock card by its header: live reordering within its column and moving it to the
// other column. The geometry and the order edits are plain functions over DockSettings and the
// card rectangles the columns drew this frame; ui/dock.cpp only feeds them the pointer.

#include <cstdint>
#include <vector>

#include "ui/dock_settings.h"

namespace velmo {

// Not stored: gone with the process, and ended whenever the button is up.
struct DockDrag {
  std::int32_t card = -1;        // the dragged card; -1 none
  std::int32_t step = 0;         // pending step within its column: -1 up, +1 down
  std::int32_t dropColumn = -1;  // the other column while the pointer is over it; -1 none
  std::int32_t dropBefore = -1;  // the card it would land before there; -1 the end
};
DockDrag& DockDragState();
// Ends a drag of `card` (any card for -1) without a write; for a card being hidden.
void DropDockDrag(std::int32_t card);

// A shown card's vertical extent on screen this frame, in the column's order.
struct CardSpan {
  std::int32_t card = -1;
  float top = 0.0f;
  float bottom = 0.0f;
};

// +1 while the pointer is below the middle of the next card after `card` in `spans`, -1 while it
// is above the middle of the previous one, else 0.
std::int32_t DockDragStep(const std::vector<CardSpan>& spans, std::int32_t card, float pointerY);
// Swaps `card` in the order with the nearest shown card of its side in the step's direction;
// false when there is none.
bool StepCardInOrder(DockSettings& dock, std::int32_t card, std::int32_t step);
// The first card of `spans` whose middle lies below the pointer; -1 (the end) when none does.
std::int32_t DockDropBefore(const std::vector<CardSpan>& spans, float pointerY);
// Takes `card` out of the order, puts it before `before` (-1 the end) and gives it `side`.
void MoveCardToSide(DockSettings& dock, std::int32_t card, std::int32_t side, std::int32_t before);

}  // namespace velmo
