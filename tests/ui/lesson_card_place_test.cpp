// Where the lesson card stands, as a plain function of the window's strips and the paper fitted
// into the canvas: at every window size from the 768 x 480 minimum to 1920 x 1080, at scale 1
// and 1.5, it covers at most a small part of the paper and leaves a large free piece of it for
// the stroke a step asks for, and it keeps off the control a step points at. Frame after frame
// it keeps one place, with its buttons inside it and inside the window.
#include "ui/lesson_card_place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/text_box_place.h"
#include "editor/canvas_navigation.h"
#include "editor/default_film.h"
#include "tests/ui/ui_test_support.h"

namespace velmo {
namespace {

struct Paper {
  std::int32_t w, h;
};

// The window a screen of `physical` pixels holds at `scale`, laid out as the chrome lays it out,
// with the paper fitted into its canvas as a new film is.
struct Window {
  float width = 0.0f, height = 0.0f;
  ChromeLayout layout;
  FloatRect paper;
};

Window Laid(float physicalW, float physicalH, float scale, Paper paper) {
  Window w;
  w.width = physicalW / scale;
  w.height = physicalH / scale;
  ChromeInputs in;
  in.width = w.width;
  in.height = w.height;
  in.menuHeight = 21.0f;
  in.leftDock = kDockOpenWidth;
  in.rightDock = kDockOpenWidth;
  w.layout = ComputeChromeLayout(in);
  AppState app;
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, paper.w, paper.h, 24.0f), kOk);
  app.editor.AdoptDoc(std::move(doc));
  app.requests.view.canvasRect = w.layout.rects[kRectHole];
  static_cast<void>(HandleCanvasNavigation(app, NavigationMouse{}));
  w.paper = PaperOnScreen(app.View(), float(paper.w), float(paper.h));
  return w;
}

// The card's row of buttons with the frame's padding below it, at scale 1.
constexpr float kCardFootAtScale1 = 42.0f;

LessonCardInputs Inputs(const Window& w, float wideHeight, float narrowHeight, FloatRect pointed = {}) {
  LessonCardInputs in;
  in.windowWidth = w.width;
  in.windowHeight = w.height;
  for (int i = 0; i < kChromeRectCount; ++i) in.strips[i] = w.layout.rects[i];
  in.paper = w.paper;
  in.pointed = pointed;
  in.wideHeight = wideHeight;
  in.narrowHeight = narrowHeight;
  in.footHeight = kCardFootAtScale1;
  return in;
}

FloatRect RectAnd(const FloatRect& a, const FloatRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return FloatRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool RectsMeet(const FloatRect& a, const FloatRect& b) {
  const FloatRect c = RectAnd(a, b);
  return c.width > 0.0f && c.height > 0.0f;
}

// The largest piece of `paper` beside the card: left of it, right of it, above or below it.
FloatRect FreePiece(const FloatRect& paper, const FloatRect& card) {
  if (!RectsMeet(paper, card)) return paper;
  const FloatRect pieces[4] = {
      {paper.x, paper.y, card.x - paper.x, paper.height},
      {card.x + card.width, paper.y, paper.x + paper.width - card.x - card.width, paper.height},
      {paper.x, paper.y, paper.width, card.y - paper.y},
      {paper.x, card.y + card.height, paper.width, paper.y + paper.height - card.y - card.height}};
  FloatRect best{};
  for (const FloatRect& p : pieces)
    if (p.width > 0.0f && p.height > 0.0f && p.width * p.height > best.width * best.height) best = p;
  return best;
}

// Screens from the smallest a window of the minimum size fits on up to 1920 x 1080; at scale 1.5
// the smaller ones give windows below the minimum, laid out at it and cut by the window.
constexpr float kScreens[][2] = {{768, 480},  {800, 600},  {1024, 600}, {1024, 768}, {1152, 720},
                                 {1280, 720}, {1280, 800}, {1366, 768}, {1440, 900}, {1600, 900},
                                 {1600, 1000}, {1920, 1080}};
// The card's heights at its wide and narrow widths: a step of two short paragraphs, and one of
// three long ones (the longest of the stock lessons, with the card's title bar and buttons).
constexpr float kCardHeights[][2] = {{150, 215}, {250, 370}};

TEST(LessonCardPlace, LeavesMostOfThePaperFreeAtEverySizeAndScale) {
  for (const Paper paper : {Paper{1754, 1240}, Paper{1920, 1080}})
    for (const float scale : {1.0f, 1.5f})
      for (const auto& screen : kScreens)
        for (const auto& heights : kCardHeights) {
          const Window w = Laid(screen[0], screen[1], scale, paper);
          SCOPED_TRACE(::testing::Message() << screen[0] << "x" << screen[1] << " at scale " << scale << ", paper "
                                            << paper.w << "x" << paper.h << ", card " << heights[0] << "/"
                                            << heights[1] << " high");
          const FloatRect& hole = w.layout.rects[kRectHole];
          const FloatRect shown = RectAnd(w.paper, hole);
          ASSERT_GT(shown.width * shown.height, 0.0f);
          // The step points at the canvas itself, as "Your First Animation" does when it asks for a pose.
          for (const FloatRect pointed : {FloatRect{}, hole}) {
            const FloatRect card = PlaceLessonCard(Inputs(w, heights[0], heights[1], pointed)).card;
            EXPECT_TRUE(card.width == kLessonCardWide || card.width == kLessonCardNarrow) << card.width;
            // Its content's height, cut to the room below the menu bar in a window too short for it.
            const float content = card.width == kLessonCardWide ? heights[0] : heights[1];
            EXPECT_EQ(card.height, std::min(content, w.height - 21.0f));
            EXPECT_GE(card.x, 0.0f);
            EXPECT_GE(card.y, 0.0f);
            EXPECT_LE(card.x + card.width, w.width);
            EXPECT_LE(card.y + card.height, w.height);
            const float covered = PaperShareCovered(card, w.paper, hole);
            EXPECT_LE(covered, kLessonCardPaperShare)
                << "the card [" << card.x << ", " << card.y << ", " << card.width << ", " << card.height
                << "] covers " << covered * 100.0f << "% of the paper [" << shown.x << ", " << shown.y << ", "
                << shown.width << ", " << shown.height << "]";
            const FloatRect free = FreePiece(shown, card);
            EXPECT_GE(free.width * free.height, 0.5f * shown.width * shown.height)
                << "the largest free piece of the paper is " << free.width << " x " << free.height;
          }
        }
}

// While a step asks for a stroke or a drag on the paper the card covers none of it, at every
// window size from the minimum to 1600 x 1000 and a few between, for a short and a long step, and
// it still keeps one place frame after frame there. (At 1600 x 1000 it once covered the paper's
// bottom right corner, 270 x 220 px of it.)
TEST(LessonCardPlace, CoversNoneOfThePaperWhileAStepAsksForAStroke) {
  constexpr float kSizes[][2] = {{768, 480}, {800, 600}, {1024, 640}, {1024, 768}, {1280, 720},
                                 {1280, 800}, {1366, 768}, {1440, 900}, {1600, 900}, {1600, 1000}};
  for (const auto& size : kSizes)
    for (const auto& heights : kCardHeights)
      for (const FloatRect pointed : {FloatRect{}, FloatRect{-1, -1, -1, -1}}) {
        const Window w = Laid(size[0], size[1], 1.0f, Paper{1754, 1240});
        const FloatRect& hole = w.layout.rects[kRectHole];
        // Pointing at nothing, or at the canvas itself as the pose steps do.
        LessonCardInputs in = Inputs(w, heights[0], heights[1], pointed.width < 0.0f ? hole : FloatRect{});
        in.keepOffPaper = true;
        const LessonCardPlace place = PlaceLessonCard(in);
        const FloatRect& c = place.card;
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1] << ", card " << heights[0] << " high at ["
                                          << c.x << ", " << c.y << ", " << c.width << ", " << c.height << "]");
        const FloatRect over = RectAnd(c, RectAnd(w.paper, hole));
        EXPECT_EQ(over.width * over.height, 0.0f) << "it covers " << over.width << " x " << over.height
                                                  << " px of the paper";
        EXPECT_TRUE(c.x >= 0.0f && c.y >= 21.0f && c.x + c.width <= w.width && c.y + c.height <= w.height);
        in.previousSpot = place.spot;
        const LessonCardPlace again = PlaceLessonCard(in);
        EXPECT_EQ(again.spot, place.spot);
        EXPECT_TRUE(again.card.x == c.x && again.card.y == c.y && again.card.height == c.height);
        // The step after it, which asks for no stroke, finds the card where it stood.
        in.keepOffPaper = false;
        EXPECT_EQ(PlaceLessonCard(in).spot, place.spot);
      }
}

// The Text tool's box, opened anywhere on the paper during a lesson step, and the lesson card
// never cover each other: the box leaves the card's Back and Next in reach, and the card the box's
// Place and Cancel. At every window size from the minimum to 1600 x 1000, for anchors across the
// whole canvas area. (At 768 x 480 the box once opened over the card and hid Next.)
TEST(LessonCardPlace, TheTextBoxKeepsOffTheCard) {
  constexpr float kSizes[][2] = {{768, 480}, {800, 600}, {1024, 640}, {1280, 800}, {1600, 1000}};
  // The box as it draws at scale 1 with its slider and buttons, and a taller one (a line saying
  // no font was found).
  constexpr float kBoxes[][2] = {{280, 170}, {296, 194}};
  constexpr float kBoxButtons = 27.0f;  // its row of buttons with the padding below
  int checked = 0;
  for (const auto& size : kSizes)
    for (const auto& heights : kCardHeights)
      for (const bool drawing : {false, true}) {
        const Window w = Laid(size[0], size[1], 1.0f, Paper{1754, 1240});
        LessonCardInputs cardIn = Inputs(w, heights[0], heights[1]);
        cardIn.keepOffPaper = drawing;
        const LessonCardPlace card = PlaceLessonCard(cardIn);
        const FloatRect& hole = w.layout.rects[kRectHole];
        for (const auto& box : kBoxes)
          for (float ax = hole.x; ax <= hole.x + hole.width; ax += 24.0f)
            for (float ay = hole.y; ay <= hole.y + hole.height; ay += 24.0f) {
              TextBoxInputs in;
              in.anchorX = ax;
              in.anchorY = ay;
              in.width = box[0];
              in.height = box[1];
              in.windowWidth = w.width;
              in.windowHeight = w.height;
              in.top = 21.0f;
              in.card = card.card;
              const FloatRect b = PlaceTextBox(in);
              const FloatRect boxButtons{b.x, b.y + b.height - kBoxButtons, b.width, kBoxButtons};
              ASSERT_FALSE(RectsOverlap(b, card.foot) || RectsOverlap(card.card, boxButtons))
                  << size[0] << "x" << size[1] << ", anchor " << ax << ", " << ay << ": the box [" << b.x << ", "
                  << b.y << ", " << b.width << ", " << b.height << "] and the card [" << card.card.x << ", "
                  << card.card.y << ", " << card.card.width << ", " << card.card.height
                  << "] cover each other's buttons";
              ASSERT_FALSE(RectsOverlap(b, card.card)) << size[0] << "x" << size[1] << ", anchor " << ax << ", " << ay;
              ASSERT_TRUE(b.x >= 0.0f && b.y >= 21.0f && b.x + b.width <= w.width && b.y + b.height <= w.height)
                  << size[0] << "x" << size[1] << ", anchor " << ax << ", " << ay << ": the box leaves the window";
              ++checked;
            }
      }
  EXPECT_GT(checked, 1000);
}

// Without a card the box stands where it always did: left of the anchor, at its line, where the
// text it previews (running right and down from the anchor) is not; right of it near the left
// edge; above the line near the bottom.
TEST(LessonCardPlace, TheTextBoxStandsBesideItsAnchor) {
  TextBoxInputs in;
  in.width = 280;
  in.height = 170;
  in.windowWidth = 1600;
  in.windowHeight = 1000;
  in.top = 21;
  in.anchorX = 800;
  in.anchorY = 400;
  FloatRect b = PlaceTextBox(in);
  EXPECT_EQ(b.x + b.width, 800 - kTextBoxGap);
  EXPECT_EQ(b.y, 400);
  in.anchorX = 100;
  b = PlaceTextBox(in);
  EXPECT_EQ(b.x, 100 + kTextBoxGap);
  in.anchorY = 950;
  b = PlaceTextBox(in);
  EXPECT_EQ(b.y + b.height, 950);
}

// Where the canvas has room the card keeps its home at the canvas's bottom right, wide.
TEST(LessonCardPlace, StandsAtTheCanvasBottomRightWhereThatLeavesThePaperFree) {
  const Window w = Laid(1600, 1000, 1.0f, Paper{1754, 1240});
  const FloatRect card = PlaceLessonCard(Inputs(w, 150, 215)).card;
  const FloatRect& hole = w.layout.rects[kRectHole];
  EXPECT_EQ(card.width, kLessonCardWide);
  EXPECT_EQ(card.x + card.width, hole.x + hole.width - kLessonCardMargin);
  EXPECT_EQ(card.y + card.height, hole.y + hole.height - kLessonCardMargin);
}

// A step pointing at a strip or a control outside the canvas finds the card elsewhere, also at
// the sizes where the card must leave the canvas, still clear of the paper: in every window from
// the minimum up.
TEST(LessonCardPlace, KeepsOffTheControlTheStepPointsAt) {
  for (const float scale : {1.0f, 1.5f})
    for (const auto& screen : {std::array<float, 2>{768, 480}, std::array<float, 2>{1280, 800},
                               std::array<float, 2>{1920, 1080}}) {
      const Window w = Laid(screen[0], screen[1], scale, Paper{1754, 1240});
      // Below the minimum nothing but the paper and the pointed strip may show: no room for both.
      if (w.width < kChromeMinWidth || w.height < kChromeMinHeight) continue;
      const FloatRect* r = w.layout.rects;
      const FloatRect& transport = r[kRectTransport];
      const FloatRect nextButton{transport.x + transport.width / 2, transport.y + 5, 24, 24};
      for (const FloatRect pointed : {r[kRectDockRight], r[kRectDockLeft], r[kRectTimeline], nextButton}) {
        SCOPED_TRACE(::testing::Message() << screen[0] << "x" << screen[1] << " at scale " << scale << ", pointing at ["
                                          << pointed.x << ", " << pointed.y << ", " << pointed.width << ", "
                                          << pointed.height << "]");
        const FloatRect card = PlaceLessonCard(Inputs(w, 150, 215, pointed)).card;
        const FloatRect hidden = RectAnd(card, pointed);
        // Only a window too short for a card between the menu bar and the dope sheet leaves the
        // card a corner of the sheet to stand on.
        const float allowed = w.height < 600.0f ? 0.25f : 0.0f;
        EXPECT_LE(hidden.width * hidden.height, allowed * pointed.width * pointed.height)
            << "the card [" << card.x << ", " << card.y << ", " << card.width << ", " << card.height << "] hides it";
        EXPECT_LE(PaperShareCovered(card, w.paper, r[kRectHole]), kLessonCardPaperShare);
      }
    }
}

// Over window sizes from 768 x 480 to 1920 x 1200 in steps of 16 px, at four interface scales,
// for a short and a long step pointing at nothing, at the canvas or at the right column: the card
// placed frame after frame from where it stood keeps one place, and its row of buttons lies
// inside it and inside the window. A card whose content is taller than the room there is keeps
// its buttons in sight and lets its texts scroll.
TEST(LessonCardPlace, KeepsOnePlaceFrameAfterFrameWithItsButtonsInside) {
  AppState app;
  Document doc;
  ASSERT_EQ(BuildDefaultDocument(doc, 1754, 1240, 24.0f), kOk);
  app.editor.AdoptDoc(std::move(doc));
  constexpr float kContents[][2] = {{150, 215}, {250, 370}, {520, 760}};
  int checked = 0;
  for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f})
    for (float physicalW = 768; physicalW <= 1920; physicalW += 16)
      for (float physicalH = 480; physicalH <= 1200; physicalH += 16) {
        Window w;
        w.width = physicalW / scale;
        w.height = physicalH / scale;
        ChromeInputs chrome;
        chrome.width = w.width;
        chrome.height = w.height;
        chrome.menuHeight = 21.0f;
        chrome.leftDock = kDockOpenWidth;
        chrome.rightDock = kDockOpenWidth;
        w.layout = ComputeChromeLayout(chrome);
        app.requests.view.canvasRect = w.layout.rects[kRectHole];
        static_cast<void>(HandleCanvasNavigation(app, NavigationMouse{}));
        w.paper = PaperOnScreen(app.View(), 1754.0f, 1240.0f);
        for (const auto& content : kContents)
          for (const FloatRect pointed : {FloatRect{}, w.layout.rects[kRectHole], w.layout.rects[kRectDockRight]})
          for (const bool drawing : {false, true}) {
            LessonCardInputs in = Inputs(w, content[0], content[1], pointed);
            in.keepOffPaper = drawing;
            const LessonCardPlace first = PlaceLessonCard(in);
            for (int frame = 1; frame <= 3; ++frame) {
              in.previousSpot = first.spot;
              const LessonCardPlace next = PlaceLessonCard(in);
              const FloatRect &a = first.card, &b = next.card;
              ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                  << physicalW << "x" << physicalH << " at scale " << scale << ", content " << content[0]
                  << ": the card moved from [" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                  << "] to [" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "] at frame " << frame;
            }
            const FloatRect& c = first.card;
            const FloatRect& f = first.foot;
            ASSERT_TRUE(f.height == kCardFootAtScale1 && f.x >= c.x && f.y >= c.y && f.x + f.width <= c.x + c.width &&
                        f.y + f.height <= c.y + c.height)
                << physicalW << "x" << physicalH << " at scale " << scale << ": the buttons [" << f.x << ", " << f.y
                << ", " << f.width << ", " << f.height << "] leave the card";
            ASSERT_TRUE(f.x >= 0.0f && f.y >= 21.0f && f.x + f.width <= w.width && f.y + f.height <= w.height)
                << physicalW << "x" << physicalH << " at scale " << scale << ", content " << content[0]
                << ": the buttons [" << f.x << ", " << f.y << ", " << f.width << ", " << f.height
                << "] leave the window " << w.width << "x" << w.height;
            ++checked;
          }
      }
  EXPECT_GT(checked, 10000);
}

// The card stays where it stood while that is still a good place, also off its home (a step
// that pointed at the canvas's bottom right sent it to the top right); it leaves a place that
// now covers what the step points at.
TEST(LessonCardPlace, StaysWhereItStoodUntilItCoversThePointedControl) {
  const Window w = Laid(1600, 1000, 1.0f, Paper{1754, 1240});
  const FloatRect& hole = w.layout.rects[kRectHole];
  const FloatRect homeCorner{hole.x + hole.width - 100, hole.y + hole.height - 100, 80, 80};
  LessonCardInputs in = Inputs(w, 150, 215, homeCorner);
  const LessonCardPlace away = PlaceLessonCard(in);
  ASSERT_GT(away.spot, 0) << "the card stayed on the control at the canvas's bottom right";
  in.pointed = FloatRect{};  // the next step points at nothing
  in.previousSpot = away.spot;
  const LessonCardPlace kept = PlaceLessonCard(in);
  EXPECT_EQ(kept.spot, away.spot);
  EXPECT_EQ(kept.card.x, away.card.x);
  EXPECT_EQ(kept.card.y, away.card.y);
  // A step pointing where it now stands sends it on.
  in.pointed = FloatRect{away.card.x + 10, away.card.y + 10, 40, 20};
  const LessonCardPlace moved = PlaceLessonCard(in);
  EXPECT_NE(moved.spot, away.spot);
  EXPECT_LE(PaperShareCovered(moved.card, w.paper, hole), kLessonCardPaperShare);
}

TEST(LessonCardPlace, PaperOnScreenBoundsATurnedPaper) {
  CanvasView view;
  view.zoom = 0.5f;
  view.panX = -100.0f;  // the canvas's origin 50 px right of and 20 px below the window's
  view.panY = -40.0f;
  const FloatRect flat = PaperOnScreen(view, 200, 100);
  EXPECT_FLOAT_EQ(flat.x, 50.0f);
  EXPECT_FLOAT_EQ(flat.y, 20.0f);
  EXPECT_FLOAT_EQ(flat.width, 100.0f);
  EXPECT_FLOAT_EQ(flat.height, 50.0f);
  view.rotation = 3.14159265f / 2.0f;  // a quarter turn: the box stands on end
  const FloatRect turned = PaperOnScreen(view, 200, 100);
  EXPECT_NEAR(turned.width, 50.0f, 0.01f);
  EXPECT_NEAR(turned.height, 100.0f, 0.01f);
}

}  // namespace
}  // namespace velmo
