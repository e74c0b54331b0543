#include "ui/lesson_card_place.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr float kColumnInset = 2.0f;   // a narrow card's gap to its dock column's edges
constexpr float kColumnHeader = 27.0f;  // the column's header row with its fold button stays free
constexpr float kSheetInset = 6.0f;    // from the dope sheet's right and bottom edges

bool Empty(const FloatRect& r) { return !(r.width > 0.0f && r.height > 0.0f); }

float OverlapArea(const FloatRect& a, const FloatRect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

FloatRect Intersect(const FloatRect& a, const FloatRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return FloatRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Contains(const FloatRect& outer, const FloatRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

struct Spot {
  float x, y;
};

}  // namespace

FloatRect PaperOnScreen(const CanvasView& view, float paperWidth, float paperHeight) {
  const ViewPoint corners[4] = {view.CanvasToScreen({0.0f, 0.0f}), view.CanvasToScreen({paperWidth, 0.0f}),
                                view.CanvasToScreen({0.0f, paperHeight}),
                                view.CanvasToScreen({paperWidth, paperHeight})};
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const ViewPoint& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return FloatRect{x0, y0, x1 - x0, y1 - y0};
}

float PaperShareCovered(const FloatRect& card, const FloatRect& paper, const FloatRect& hole) {
  const FloatRect shown = Intersect(paper, hole);
  const float area = shown.width * shown.height;
  return area > 0.0f ? OverlapArea(card, shown) / area : 0.0f;
}

FloatRect PlaceLessonCard(const LessonCardInputs& in) {
  const FloatRect& hole = in.strips[kRectHole];
  const FloatRect& menu = in.strips[kRectMenu];
  const FloatRect& left = in.strips[kRectDockLeft];
  const FloatRect& right = in.strips[kRectDockRight];
  const FloatRect& sheet = in.strips[kRectTimeline];
  // A strip pointed at as a whole that holds the canvas area is the canvas itself: the paper
  // speaks for it.
  const bool avoid = !Empty(in.pointed) && !(Contains(in.pointed, hole) && !Empty(hole));
  const float top = menu.y + menu.height;

  FloatRect best{};
  float bestScore = 0.0f;
  bool haveBest = false;
  for (const bool wide : {true, false}) {
    const float w = wide ? kLessonCardWide : kLessonCardNarrow;
    const float h = std::max(1.0f, wide ? in.wideHeight : in.narrowHeight);
    const float m = kLessonCardMargin;
    const Spot inHole[4] = {{hole.x + hole.width - m - w, hole.y + hole.height - m - h},
                            {hole.x + hole.width - m - w, hole.y + m},
                            {hole.x + m, hole.y + hole.height - m - h},
                            {hole.x + m, hole.y + m}};
    // The canvas's corners first (its bottom right is the card's home); a narrow card then tries
    // the right column, the left one and the dope sheet's far end before the canvas.
    Spot spots[7];
    int count = 0;
    if (!wide) {
      spots[count++] = {right.x + right.width - kColumnInset - w, right.y + kColumnHeader};
      spots[count++] = {left.x + kColumnInset, left.y + kColumnHeader};
      spots[count++] = {sheet.x + sheet.width - kSheetInset - w, sheet.y + sheet.height - kSheetInset - h};
    }
    for (const Spot& s : inHole) spots[count++] = s;
    for (int i = 0; i < count; ++i) {
      // Kept inside the window, below the menu bar, as far as the window can hold it.
      const float x = std::max(0.0f, std::min(spots[i].x, in.windowWidth - w));
      const float y = std::max(top, std::min(spots[i].y, in.windowHeight - h));
      const FloatRect card{x, y, w, h};
      const float share = PaperShareCovered(card, in.paper, hole);
      const float hidden = avoid ? OverlapArea(card, in.pointed) / (in.pointed.width * in.pointed.height) : 0.0f;
      if (share <= kLessonCardPaperShare && hidden <= 0.0f) return card;
      // Nowhere clear of both (a step pointing at the dope sheet in the smallest window): as
      // little of the paper and of the control as the spots allow.
      const float score = share + hidden;
      if (!haveBest || score < bestScore) {
        best = card;
        bestScore = score;
        haveBest = true;
      }
    }
  }
  return best;
}

}  // namespace velmo
