#include "ui/chrome_layout.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

struct Size {
  float w, h, left, right, timeline;
  bool folded;
};

// Every rect inside the window with no negative size, from a minimised window up.
TEST(ChromeLayout, EveryRectInsideTheWindowAndNonNegative) {
  const Size sizes[] = {{0, 0, 225, 225, 225, false},       {1, 1, 225, 225, 225, false},
                        {100, 50, 225, 24, 225, false},     {200, 200, 225, 225, 225, true},
                        {768, 480, 225, 225, 225, false},   {1600, 1000, 225, 225, 225, false},
                        {1600, 1000, 0, 0, 2000, false},    {300, 2000, 225, 225, 100, false},
                        {3840, 2160, 24, 225, 500, false},  {450, 100, 225, 225, 225, true}};
  for (const Size& s : sizes) {
    ChromeInputs in{s.w, s.h, 21.0f, s.left, s.right, s.timeline, s.folded};
    const ChromeLayout out = ComputeChromeLayout(in);
    for (int i = 0; i < kChromeRectCount; ++i) {
      const FloatRect& r = out.rects[i];
      SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " rect " << i);
      EXPECT_GE(r.width, 0.0f);
      EXPECT_GE(r.height, 0.0f);
      EXPECT_GE(r.x, 0.0f);
      EXPECT_GE(r.y, 0.0f);
      EXPECT_LE(r.x + r.width, s.w);
      EXPECT_LE(r.y + r.height, s.h);
    }
  }
}

TEST(ChromeLayout, StripsOfANormalWindow) {
  const ChromeLayout out = ComputeChromeLayout(ChromeInputs{1600, 1000, 21, 225, 225, 225, false});
  const FloatRect* r = out.rects;
  EXPECT_EQ(r[kRectMenu].height, 21);
  EXPECT_EQ(r[kRectToolbar].x, 225);
  EXPECT_EQ(r[kRectToolbar].width, 1600 - 450);
  EXPECT_EQ(r[kRectTransport].y, 1000 - 34);
  EXPECT_EQ(r[kRectTimeline].y, 1000 - 34 - 225);
  EXPECT_EQ(r[kRectHole].x, 225);
  EXPECT_EQ(r[kRectHole].y, 21 + 30);
  EXPECT_EQ(r[kRectHole].width, 1600 - 225 - 17 - 225);
  EXPECT_EQ(r[kRectHole].height, 1000 - 34 - 225 - 17 - 51);
  EXPECT_EQ(r[kRectDockRight].x, 1600 - 225);
}

TEST(ChromeLayout, NoCardsLetTheToolbarSpanTheWidth) {
  EXPECT_EQ(DockWidth(0, false), 0.0f);
  EXPECT_EQ(DockWidth(3, true), kDockCollapsedWidth);
  EXPECT_EQ(DockWidth(1, false), kDockOpenWidth);
  const ChromeLayout out = ComputeChromeLayout(ChromeInputs{1000, 800, 21, 0, 0, 225, false});
  EXPECT_EQ(out.rects[kRectToolbar].x, 0);
  EXPECT_EQ(out.rects[kRectToolbar].width, 1000);
}

TEST(ChromeLayout, TimelineHeightIsClamped) {
  EXPECT_EQ(ClampTimelineHeight(225, 200), 165);  // 0.55 x 200 = 110 < 165
  EXPECT_EQ(ClampTimelineHeight(500, 700), 385);
  EXPECT_EQ(ClampTimelineHeight(100, 1000), 165);
  EXPECT_EQ(ComputeChromeLayout(ChromeInputs{1000, 700, 21, 0, 0, 500, false}).timelineStored, 385);
}

TEST(ChromeLayout, FoldedTimelineKeepsItsStoredHeight) {
  const ChromeLayout out = ComputeChromeLayout(ChromeInputs{1000, 800, 21, 0, 0, 300, true});
  EXPECT_EQ(out.rects[kRectTimeline].height, kTimelineFoldedHeight);
  EXPECT_EQ(out.timelineStored, 300);
}

// Without a window manager nothing holds the window to its minimum: below it the strips keep
// their places of the 768 x 480 layout and the window shows what falls inside it, and the dope
// sheet's height survives the visit, so it is whole again once the window grows.
TEST(ChromeLayout, AWindowBelowItsMinimumKeepsTheMinimumLayout) {
  struct Case {
    float w, h;
  };
  const Case sizes[] = {{600, 300}, {767, 479}, {300, 200}, {1200, 250}, {500, 900}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    const ChromeLayout out = ComputeChromeLayout(ChromeInputs{c.w, c.h, 21, 225, 225, 225, false});
    EXPECT_EQ(out.timelineStored, 225);
    const FloatRect* r = out.rects;
    const float W = std::max(c.w, 768.0f), H = std::max(c.h, 480.0f);
    EXPECT_EQ(r[kRectToolbar].x, 225);
    EXPECT_EQ(r[kRectToolbar].width, std::min(W - 450, c.w - 225));
    EXPECT_EQ(r[kRectTimeline].y, std::min(H - 34 - 225, c.h));
    EXPECT_EQ(r[kRectTimeline].height, std::clamp(c.h - (H - 34 - 225), 0.0f, 225.0f));
    EXPECT_EQ(r[kRectHole].width, std::min(W - 450 - 17, std::max(0.0f, c.w - 225)));
  }
  float stored = 225;
  for (const Case& c : {Case{1200, 800}, Case{700, 200}, Case{1200, 800}}) {
    const ChromeLayout out = ComputeChromeLayout(ChromeInputs{c.w, c.h, 21, 225, 225, stored, false});
    stored = out.timelineStored;
    EXPECT_EQ(out.rects[kRectTimeline].y, std::min(std::max(c.h, 480.0f) - 34 - 225, c.h)) << c.w << "x" << c.h;
  }
  EXPECT_EQ(stored, 225) << "the dope sheet lost its height in the small window";
}

// The strips draw at the minimum layout's places, whole, however small the window.
TEST(ChromeLayout, StripsBelowTheMinimumAreThoseOfTheMinimum) {
  const ChromeLayout least = ComputeChromeLayout(ChromeInputs{768, 480, 21, 225, 24, 300, false});
  for (const float w : {0.0f, 400.0f, 767.0f})
    for (const float h : {0.0f, 250.0f, 479.0f}) {
      const ChromeLayout out = ComputeChromeLayout(ChromeInputs{w, h, 21, 225, 24, 300, false});
      for (int i = 0; i < kChromeRectCount; ++i) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " rect " << i);
        EXPECT_EQ(out.strips[i].x, least.rects[i].x);
        EXPECT_EQ(out.strips[i].y, least.rects[i].y);
        EXPECT_EQ(out.strips[i].width, least.rects[i].width);
        EXPECT_EQ(out.strips[i].height, least.rects[i].height);
      }
    }
}

TEST(UiRectRegistry, ControlIsFoundInItsFrameAndTheNextOnly) {
  RegisterUiRectAt("test.button", UiPoint{1, 2}, UiPoint{3, 4}, 10);
  UiPoint a, b;
  EXPECT_TRUE(LookUpUiRectAt("test.button", 10, a, b));
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(b.y, 4);
  EXPECT_TRUE(LookUpUiRectAt("test.button", 11, a, b));
  EXPECT_FALSE(LookUpUiRectAt("test.button", 12, a, b));
  // Drawn in a later frame of an interface context that has ended since, whose frames counted
  // further than the new one's have yet: not drawn now.
  EXPECT_FALSE(LookUpUiRectAt("test.button", 9, a, b));
  EXPECT_FALSE(LookUpUiRectAt("test.button", 2, a, b));
}

// The bridge's control list: every name LookUpUiRect finds at that frame, and only those.
TEST(UiRectRegistry, TheShownNamesAreThoseFoundInThisFrameOrTheLast) {
  const UiPoint clipMin{0, 0}, clipMax{100, 100};
  RegisterUiRectAt("test.listed.now", UiPoint{1, 1}, UiPoint{5, 5}, 501);
  RegisterUiRectAt("test.listed.last", UiPoint{1, 1}, UiPoint{5, 5}, 500);
  RegisterUiRectAt("test.listed.before", UiPoint{1, 1}, UiPoint{5, 5}, 499);   // gone two frames
  RegisterUiRectAt("test.listed.later", UiPoint{1, 1}, UiPoint{5, 5}, 900);    // an ended context's
  RegisterClippedUiRectAt("test.listed.away", {10, 300}, {30, 320}, clipMin, clipMax, 501);  // scrolled away
  RegisterClippedUiRectAt("test.listed.a", {10, 10}, {30, 30}, clipMin, clipMax, 501);
  std::vector<std::string> listed;
  for (const std::string& name : ShownUiRectNamesAt(501)) {
    if (name.rfind("test.listed.", 0) != 0) continue;  // another test's
    listed.push_back(name);
    UiPoint a, b;
    EXPECT_TRUE(LookUpUiRectAt(name, 501, a, b)) << name;
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"test.listed.a", "test.listed.last", "test.listed.now"}));
}

TEST(UiRectRegistry, NamesAreComparedWholeAndWithCase) {
  RegisterUiRectAt("test.Case", UiPoint{0, 0}, UiPoint{1, 1}, 5);
  UiPoint a, b;
  EXPECT_FALSE(LookUpUiRectAt("test.case", 5, a, b));
  EXPECT_FALSE(LookUpUiRectAt("test.Cas", 5, a, b));
  EXPECT_TRUE(LookUpUiRectAt("test.Case", 5, a, b));
}

// A control in a scrolled dock: only the part that shows is registered, and one mostly out of
// sight is hidden, never pointed at where it would lie (over the timeline below the dock).
TEST(UiRectRegistry, AControlScrolledOutOfItsRegionIsHidden) {
  const UiPoint clipMin{0, 100}, clipMax{200, 300};
  struct Case {
    UiPoint min, max;
    UiRectSight sight;
    float shownTop, shownBottom;
  };
  const Case cases[] = {
      {{10, 110}, {50, 140}, UiRectSight::kShown, 110, 140},   // inside
      {{10, 280}, {50, 310}, UiRectSight::kShown, 280, 300},   // two thirds show: cut at the edge
      {{10, 290}, {50, 320}, UiRectSight::kHidden, 0, 0},      // one third shows
      {{10, 310}, {50, 340}, UiRectSight::kHidden, 0, 0},      // below the region
      {{10, 40}, {50, 70}, UiRectSight::kHidden, 0, 0},        // scrolled off the top
      {{190, 110}, {250, 140}, UiRectSight::kHidden, 0, 0},    // mostly right of it
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "test.clipped" + std::to_string(n++);
    RegisterClippedUiRectAt(name, c.min, c.max, clipMin, clipMax, 20);
    UiPoint a, b;
    EXPECT_EQ(FindUiRectAt(name, 20, a, b), c.sight) << c.min.y;
    EXPECT_EQ(LookUpUiRectAt(name, 20, a, b), c.sight == UiRectSight::kShown) << c.min.y;
    if (c.sight != UiRectSight::kShown) continue;
    EXPECT_EQ(a.y, c.shownTop);
    EXPECT_EQ(b.y, c.shownBottom);
  }
  UiPoint a, b;
  EXPECT_EQ(FindUiRectAt("test.never", 20, a, b), UiRectSight::kAbsent);
}

TEST(UiRectRegistry, AShownRegistrationOutlivesAHiddenOneOfTheSameFrame) {
  const UiPoint clipMin{0, 0}, clipMax{100, 100};
  RegisterClippedUiRectAt("test.twice", {10, 10}, {30, 30}, clipMin, clipMax, 30);    // a mark on screen
  RegisterClippedUiRectAt("test.twice", {10, 400}, {30, 420}, clipMin, clipMax, 30);  // the grid, scrolled away
  UiPoint a, b;
  ASSERT_EQ(FindUiRectAt("test.twice", 30, a, b), UiRectSight::kShown);
  EXPECT_EQ(a.y, 10);
  RegisterClippedUiRectAt("test.twice", {10, 400}, {30, 420}, clipMin, clipMax, 31);  // the mark went away
  EXPECT_EQ(FindUiRectAt("test.twice", 31, a, b), UiRectSight::kHidden);
}

TEST(UiRectRegistry, RevealScrollsJustEnoughToShowTheControl) {
  struct Case {
    float top, bottom, delta;
  };
  const Case cases[] = {
      {200, 230, 0},      // shows already
      {40, 70, -72},      // above: scroll up until its top is 12 px in
      {560, 590, 102},    // below: scroll down until its bottom is 12 px in
      {560, 990, 448},    // taller than the region: its top comes first
  };
  for (const Case& c : cases) EXPECT_EQ(RevealScrollDelta(c.top, c.bottom, 100, 500), c.delta) << c.top;
}

TEST(UiRectRegistry, ARevealIsTakenOnceByTheRegionThatHoldsTheControl) {
  const UiPoint clipMin{0, 0}, clipMax{100, 100};
  test::ImGuiScope scope;
  test::Frame([] {});
  const std::int32_t frame = ImGui::GetFrameCount();
  RegisterClippedUiRectAt("test.reveal", {10, 300}, {30, 320}, clipMin, clipMax, frame);
  RequestUiRectReveal("test.reveal");
  UiPoint a, b;
  EXPECT_FALSE(TakeUiRectReveal(500, 700, a, b));  // the other column: not its control
  ASSERT_TRUE(TakeUiRectReveal(0, 100, a, b));
  EXPECT_EQ(a.y, 300);  // the whole control, where it lies out of sight
  EXPECT_FALSE(TakeUiRectReveal(0, 100, a, b));  // once
  RequestUiRectReveal("test.reveal");
  RegisterClippedUiRectAt("test.reveal", {10, 30}, {30, 50}, clipMin, clipMax, frame);
  EXPECT_FALSE(TakeUiRectReveal(0, 100, a, b));  // shows by now
}

TEST(UiRectRegistry, ChromeRecordKeepsTheSheetRect) {
  SetSheetRect(FloatRect{1, 2, 3, 4});
  FloatRect rects[kChromeRectCount] = {};
  rects[kRectHole] = FloatRect{5, 6, 7, 8};
  SetChromeRects(rects);
  FloatRect out[kChromeRectCount];
  GetChromeRects(out);
  EXPECT_EQ(out[kRectHole].width, 7);
  EXPECT_EQ(out[kRectSheet].height, 4);
}

}  // namespace
}  // namespace velmo
