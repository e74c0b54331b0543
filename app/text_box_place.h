#pragma once
// Where the Text tool's box stands: a plain function of the anchor it was opened at, its size,
// the window and the lesson card, so a table can check it at every window size. Beside the
// anchor, left of it where the text (which runs right and down from it) is not, else right of
// it; above the anchor's line where below it would leave the window. Never over the lesson
// card: a box over the card hid its Next, and a card over the box would hide Place. Where no
// place beside the anchor is clear of the card, the box stands beside the card instead.

#include "editor/app_requests.h"

namespace velmo {

inline constexpr float kTextBoxGap = 16.0f;  // between the anchor, or the card, and the box

struct TextBoxInputs {
  float anchorX = 0.0f, anchorY = 0.0f;  // the anchor on screen
  float width = 0.0f, height = 0.0f;     // the box's size
  float windowWidth = 0.0f, windowHeight = 0.0f;
  float top = 0.0f;  // below the menu bar
  FloatRect card;    // the lesson card as drawn; empty when none shows
};

// The box's rect: inside the window as far as it holds it, and clear of the card wherever the
// window has room for both.
FloatRect PlaceTextBox(const TextBoxInputs& in);

// Whether two rects share any area.
bool RectsOverlap(const FloatRect& a, const FloatRect& b);

}  // namespace velmo
