#pragma once
// Where the lesson card stands and how big it is: a plain function of the window's strips, the
// paper as it shows, the control the step points at, the card's content and where it stood the
// frame before, so a table can check it at every window size and scale. The card keeps to the
// canvas's bottom right while it leaves most of the paper free to draw on. Where the canvas is
// too small for that (a small window, a large interface scale: the paper then fills the canvas)
// it narrows to a dock column's width and stands over the right column, the left one or the dope
// sheet, whichever covers neither the paper nor the control the step points at; a step that asks
// for a stroke can then be done without moving it.
//
// While a step asks for a stroke or a drag on the paper, the card covers none of the paper.
//
// A card that still fits where it stood, covering no more of the paper than allowed and nothing
// the step points at, stays there: its place never depends on anything it changes itself, so it
// cannot swing between two places from one frame to the next. Its height is its content's, cut
// to the room below the menu bar (its texts then scroll), so its buttons always show inside it.

#include <cstdint>

#include "editor/app_requests.h"
#include "paint/canvas_view.h"
#include "ui/chrome_layout.h"

namespace velmo {

inline constexpr float kLessonCardWide = 344.0f;
inline constexpr float kLessonCardNarrow = 221.0f;  // an open dock column less 2 px each side
inline constexpr float kLessonCardMargin = 16.0f;   // from the canvas area's edges
// The most of the shown paper the card may cover where it chooses to stand.
inline constexpr float kLessonCardPaperShare = 0.2f;
// The places the card may stand on: the canvas's four corners wide, then the right column, the
// left column, the dope sheet's far end and the canvas's four corners narrow.
inline constexpr std::int32_t kLessonCardSpots = 11;
inline constexpr std::int32_t kLessonCardNoSpot = -1;

struct LessonCardInputs {
  float windowWidth = 0.0f;  // the display, logical pixels
  float windowHeight = 0.0f;
  FloatRect strips[kChromeRectCount];  // the chrome's rects as shown (ComputeChromeLayout's `rects`)
  FloatRect paper;                     // the paper's bounding box on screen (PaperOnScreen)
  FloatRect pointed;                   // the control the step points at; empty for none
  // The step asks for a stroke or a drag on the paper (StepDrawsOnPaper): the card then covers
  // none of the paper wherever a spot allows, not even the share it may cover otherwise.
  bool keepOffPaper = false;
  float wideHeight = 0.0f;             // the whole card's height at kLessonCardWide, as its content asks
  float narrowHeight = 0.0f;           // and at kLessonCardNarrow
  float footHeight = 0.0f;             // its row of buttons with the frame below it: always shown whole
  std::int32_t previousSpot = kLessonCardNoSpot;  // where it stood the frame before
};

struct LessonCardPlace {
  FloatRect card;  // width kLessonCardWide or kLessonCardNarrow
  FloatRect foot;  // the row of buttons at the card's bottom edge
  std::int32_t spot = kLessonCardNoSpot;
};

// The paper's bounding box on screen under the view (turned or mirrored), window pixels.
FloatRect PaperOnScreen(const CanvasView& view, float paperWidth, float paperHeight);

// The share of the paper's part inside the canvas area that `card` covers, 0 to 1 (0 when no
// paper shows).
float PaperShareCovered(const FloatRect& card, const FloatRect& paper, const FloatRect& hole);

// The card's place: inside the window wherever the window can hold its foot, the previous spot
// kept while it is still good.
LessonCardPlace PlaceLessonCard(const LessonCardInputs& in);

}  // namespace velmo
