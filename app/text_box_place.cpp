#include "app/text_box_place.h"

#include <algorithm>

namespace velmo {
namespace {

// The box with its top left corner at (x, y), moved inside the window as far as it fits.
FloatRect Inside(const TextBoxInputs& in, float x, float y) {
  x = std::max(0.0f, std::min(x, in.windowWidth - in.width));
  y = std::max(in.top, std::min(y, in.windowHeight - in.height));
  return FloatRect{x, y, in.width, in.height};
}

}  // namespace

bool RectsOverlap(const FloatRect& a, const FloatRect& b) {
  return std::min(a.x + a.width, b.x + b.width) > std::max(a.x, b.x) &&
         std::min(a.y + a.height, b.y + b.height) > std::max(a.y, b.y);
}

FloatRect PlaceTextBox(const TextBoxInputs& in) {
  const float g = kTextBoxGap;
  const float leftX = in.anchorX - g - in.width, rightX = in.anchorX + g;
  // At the anchor's line and down, unless that leaves the window: then up from it.
  const bool downFits = in.anchorY + in.height <= in.windowHeight;
  const float firstY = downFits ? in.anchorY : in.anchorY - in.height;
  const float otherY = downFits ? in.anchorY - in.height : in.anchorY;
  const bool leftFits = leftX >= 0.0f;
  const bool hasCard = in.card.width > 0.0f && in.card.height > 0.0f;
  // Beside the anchor: the side where the text is not first, down from the anchor's line where
  // that fits, then up from it; then the other side.
  const float firstX = leftFits ? leftX : rightX, otherX = leftFits ? rightX : leftX;
  const FloatRect byAnchor[4] = {Inside(in, firstX, firstY), Inside(in, firstX, otherY), Inside(in, otherX, firstY),
                                 Inside(in, otherX, otherY)};
  if (!hasCard) return byAnchor[0];
  for (const FloatRect& r : byAnchor)
    if (!RectsOverlap(r, in.card)) return r;
  // Beside the card, as near the anchor's line as the window allows: left of it, right of it,
  // above it, below it.
  const FloatRect& c = in.card;
  const FloatRect byCard[4] = {Inside(in, c.x - g - in.width, firstY), Inside(in, c.x + c.width + g, firstY),
                               Inside(in, firstX, c.y - g - in.height), Inside(in, firstX, c.y + c.height + g)};
  for (const FloatRect& r : byCard)
    if (!RectsOverlap(r, in.card)) return r;
  // A window too small for both: the box stands left of or above the card, off its buttons at
  // the card's bottom as far as the window allows.
  return byCard[2];
}

}  // namespace velmo
