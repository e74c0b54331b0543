/*
 * Turns pointer heights and this frame's card rectangles into edits of the single card order that
 * both columns share. DockDragStep picks a direction, which StepCardInOrder applies as a swap;
 * DockDropBefore picks a card number, which MoveCardToSide inserts before. The drag itself is one
 * process-wide value, and setting it back to its defaults ends it.
 */
#include "ui/dock_drag.h"

#include <algorithm>

namespace velmo {

DockDrag& DockDragState() {
  static DockDrag drag;
  return drag;
}

void DropDockDrag(std::int32_t card) {
  if (card < 0 || DockDragState().card == card) DockDragState() = DockDrag{};
}

std::int32_t DockDragStep(const std::vector<CardSpan>& spans, std::int32_t card, float pointerY) {
  const auto at = std::find_if(spans.begin(), spans.end(), [&](const CardSpan& s) { return s.card == card; });
  if (at == spans.end()) return 0;
  // A next card spanning 100 to 140 gives +1 only once the pointer is past 120; at exactly 120 the
  // result is 0.
  if (at + 1 != spans.end() && pointerY > ((at + 1)->top + (at + 1)->bottom) * 0.5f) return 1;
  if (at != spans.begin() && pointerY < ((at - 1)->top + (at - 1)->bottom) * 0.5f) return -1;
  return 0;
}

bool StepCardInOrder(DockSettings& dock, std::int32_t card, std::int32_t step) {
  if (card < 0 || card >= kDockCardCount || step == 0) return false;
  auto& order = dock.order;
  const auto from = std::find(order.begin(), order.end(), card);
  if (from == order.end()) return false;
  const std::int32_t side = dock.side[std::size_t(card)];
  auto sameSide = [&](std::int32_t c) { return dock.shown[std::size_t(c)] && dock.side[std::size_t(c)] == side; };
  std::ptrdiff_t i = from - order.begin();
  // Hidden cards and those of the other side are passed over and keep their places in the order.
  for (i += step; i >= 0 && i < std::ptrdiff_t(order.size()); i += step) {
    if (!sameSide(order[std::size_t(i)])) continue;
    std::swap(*from, order[std::size_t(i)]);
    return true;
  }
  return false;
}

std::int32_t DockDropBefore(const std::vector<CardSpan>& spans, float pointerY) {
  for (const CardSpan& s : spans)
    if ((s.top + s.bottom) * 0.5f > pointerY) return s.card;
  return -1;
}

void MoveCardToSide(DockSettings& dock, std::int32_t card, std::int32_t side, std::int32_t before) {
  // `rest` leaves the card out, so a search for the card itself would miss and send it to the end.
  if (card < 0 || card >= kDockCardCount || before == card) return;
  auto& order = dock.order;
  std::vector<std::int32_t> rest;
  for (const std::int32_t c : order)
    if (c != card) rest.push_back(c);
  auto at = std::find(rest.begin(), rest.end(), before);  // the end for -1
  rest.insert(at, card);
  std::copy(rest.begin(), rest.end(), order.begin());
  dock.side[std::size_t(card)] = side;
}

}  // namespace velmo
