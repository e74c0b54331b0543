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

namespace {

// The card on spot `spot`, kept inside the window below the menu bar as far as the window can
// hold it; its height is its content's, cut to the room there is.
FloatRect CardOnSpot(const LessonCardInputs& in, std::int32_t spot) {
  const FloatRect& hole = in.strips[kRectHole];
  const FloatRect& menu = in.strips[kRectMenu];
  const FloatRect& left = in.strips[kRectDockLeft];
  const FloatRect& right = in.strips[kRectDockRight];
  const FloatRect& sheet = in.strips[kRectTimeline];
  const float top = menu.y + menu.height;
  const bool wide = spot < 4;
  const float w = wide ? kLessonCardWide : kLessonCardNarrow;
  const float room = std::max(in.footHeight, in.windowHeight - top);
  const float h = std::min(std::max(1.0f, wide ? in.wideHeight : in.narrowHeight), room);
  const float m = kLessonCardMargin;
  Spot at{};
  if (spot == 4) {
    at = {right.x + right.width - kColumnInset - w, right.y + kColumnHeader};
  } else if (spot == 5) {
    at = {left.x + kColumnInset, left.y + kColumnHeader};
  } else if (spot == 6) {
    at = {sheet.x + sheet.width - kSheetInset - w, sheet.y + sheet.height - kSheetInset - h};
  } else {
    const std::int32_t corner = wide ? spot : spot - 7;  // bottom right, top right, bottom left, top left
    const bool atRight = corner < 2, atBottom = corner % 2 == 0;
    at = {atRight ? hole.x + hole.width - m - w : hole.x + m, atBottom ? hole.y + hole.height - m - h : hole.y + m};
  }
  const float x = std::max(0.0f, std::min(at.x, in.windowWidth - w));
  const float y = std::max(top, std::min(at.y, in.windowHeight - h));
  return FloatRect{x, y, w, h};
}

// How much the card would be in the way there: 0 where it covers no more of the paper than it
// may (none while the step asks for a stroke on it) and nothing of the control the step points
// at, else the shares of both it covers.
float CardInTheWay(const LessonCardInputs& in, const FloatRect& card, bool avoidPointed) {
  const float share = PaperShareCovered(card, in.paper, in.strips[kRectHole]);
  const float hidden = avoidPointed ? OverlapArea(card, in.pointed) / (in.pointed.width * in.pointed.height) : 0.0f;
  const float allowed = in.keepOffPaper ? 0.0f : kLessonCardPaperShare;
  return share <= allowed && hidden <= 0.0f ? 0.0f : share + hidden;
}

}  // namespace

LessonCardPlace PlaceLessonCard(const LessonCardInputs& in) {
  const FloatRect& hole = in.strips[kRectHole];
  // A strip pointed at as a whole that holds the canvas area is the canvas itself: the paper
  // speaks for it.
  const bool avoid = !Empty(in.pointed) && !(Contains(in.pointed, hole) && !Empty(hole));
  auto placed = [&](std::int32_t spot) {
    LessonCardPlace p;
    p.card = CardOnSpot(in, spot);
    const float foot = std::min(in.footHeight, p.card.height);
    p.foot = FloatRect{p.card.x, p.card.y + p.card.height - foot, p.card.width, foot};
    p.spot = spot;
    return p;
  };
  // Where it stood, while that is still a good place: nothing it changes itself moves it.
  if (in.previousSpot >= 0 && in.previousSpot < kLessonCardSpots) {
    const LessonCardPlace kept = placed(in.previousSpot);
    if (CardInTheWay(in, kept.card, avoid) <= 0.0f) return kept;
  }
  // Else the first good spot in order; nowhere clear of both (a step pointing at the dope sheet
  // in the smallest window): as little of the paper and of the control as the spots allow.
  LessonCardPlace best;
  float bestScore = 0.0f;
  for (std::int32_t spot = 0; spot < kLessonCardSpots; ++spot) {
    const LessonCardPlace p = placed(spot);
    const float score = CardInTheWay(in, p.card, avoid);
    if (score <= 0.0f) return p;
    if (best.spot < 0 || score < bestScore) {
      best = p;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace velmo
