#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/ui/draw_list_probe.h"

#include "ui/scrollbar_math.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

TEST(EaseCurve, Cases) {
  struct Case {
    std::int32_t mode;
    float strength, t, want;
  };
  const Case cases[] = {
      {kEaseModeSlowIn, 0.0f, 0.3f, 0.3f},  {kEaseModeSlowIn, 1.0f, 0.5f, 0.0625f}, {kEaseModeBoth, 1.0f, 0.5f, 0.5f},
      {kEaseModeSlowOut, 1.0f, 0.5f, 0.9375f}, {kEaseModeLinear, 1.0f, 0.4f, 0.4f}, {9, 1.0f, 0.4f, 0.4f},
      {kEaseModeBoth, 1.0f, -1.0f, 0.0f},   {kEaseModeSlowIn, 5.0f, 0.5f, 0.0625f},  {kEaseModeSlowIn, 0.5f, 2.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseCurve(c.mode, c.strength, c.t), c.want, 1e-5f);
}

TEST(ThemeColors, DarkAndLightDiffer) {
  EXPECT_EQ(ThemeColorsFor(kThemeDark).panel, 0xFF2F2524u);  // #24252F, red in the low byte
  EXPECT_EQ(ThemeColorsFor(kThemeLight).panel, 0xFFE6E0DEu);
  EXPECT_EQ(ThemeColorsFor(7).panel, ThemeColorsFor(kThemeDark).panel);
}

TEST(ScrollbarMath, ThumbAndSteps) {
  const ScrollbarSpan fits{0, 100, 0, 100};
  EXPECT_FALSE(ComputeScrollThumb(fits, 200).scrolls);
  EXPECT_FALSE(ComputeScrollThumb(ScrollbarSpan{0, 100, 0, 50}, 10).scrolls);  // too short a track
  const ScrollbarSpan s{0, 1000, 250, 350};
  const ScrollThumb t = ComputeScrollThumb(s, 200);
  ASSERT_TRUE(t.scrolls);
  EXPECT_FLOAT_EQ(t.length, 20.0f);
  EXPECT_FLOAT_EQ(t.offset, 250.0f / 900.0f * 180.0f);
  EXPECT_FLOAT_EQ(ComputeScrollThumb(ScrollbarSpan{0, 100000, 0, 10}, 200).length, kScrollThumbMin);
  EXPECT_FLOAT_EQ(ArrowViewStart(s, -1), 240.0f);
  EXPECT_FLOAT_EQ(ArrowViewStart(ScrollbarSpan{0, 1000, 0, 5}, 1), 1.0f);  // at least one unit
  EXPECT_FLOAT_EQ(PageViewStart(s, 1), 330.0f);
  EXPECT_FLOAT_EQ(PageViewStart(ScrollbarSpan{0, 1000, 880, 980}, 1), 900.0f);  // clamped
  EXPECT_FLOAT_EQ(DragViewStart(s, 200, 180.0f, 0.0f), 900.0f);
  EXPECT_FLOAT_EQ(DragViewStart(s, 200, -50.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(DragViewStart(fits, 200, 50.0f, 0.0f), 0.0f);
}

// The drawn scrollbar through a private context: a click on the track pages, a drag moves.
TEST(ScrollbarWidget, ClickPagesAndDragMoves) {
  test::ImGuiScope scope;
  ApplyTheme(kThemeDark);
  ImGuiIO& io = ImGui::GetIO();
  float moved = 0.0f;
  bool changed = false;
  auto draw = [&](float start) {
    test::Frame([&] {
      changed = DrawScrollbar(ImGui::GetForegroundDrawList(), "test", ImVec2(10, 10), ImVec2(27, 244), true, 0, 1000,
                              start, start + 100, moved, true);
    });
  };
  // Track from y 27 to 227 (200 long); thumb 20 long at the top for a view start of 0.
  io.AddMousePosEvent(18, 200);
  draw(0);
  io.AddMouseButtonEvent(0, true);
  draw(0);
  EXPECT_TRUE(changed);
  EXPECT_FLOAT_EQ(moved, 80.0f);
  io.AddMouseButtonEvent(0, false);
  draw(80);
  // Grab the thumb (at 27 + 80/900*180 = 43) and drag it down 90 pixels.
  io.AddMousePosEvent(18, 45);
  draw(80);
  io.AddMouseButtonEvent(0, true);
  draw(80);
  EXPECT_FALSE(changed);
  io.AddMousePosEvent(18, 135);
  draw(80);
  EXPECT_TRUE(changed);
  EXPECT_NEAR(moved, 80.0f + 90.0f / 180.0f * 900.0f, 0.01f);
  io.AddMouseButtonEvent(0, false);
  draw(moved);
  // A bar whose content fits never moves.
  io.AddMousePosEvent(18, 200);
  test::Frame();
  io.AddMouseButtonEvent(0, true);
  test::Frame([&] {
    changed = DrawScrollbar(ImGui::GetForegroundDrawList(), "fits", ImVec2(10, 10), ImVec2(27, 244), true, 0, 100, 0,
                            100, moved, true);
  });
  EXPECT_FALSE(changed);
  io.AddMouseButtonEvent(0, false);
  test::Frame();
}

// A slider's value goes beside its grab where a side has room; where neither has (a long text
// in a narrow slider, the grab in the middle) it is centred on a plate of the frame's colour
// drawn over the grab, so no letter shows on the grab itself.
TEST(SliderBeside, ValueBesideTheGrabOrOnAPlateOverIt) {
  test::ImGuiScope scope;
  ApplyTheme(kThemeDark);
  const struct {
    const char* format;
    float width, value;
    const char* shown;
  } cases[] = {
      {"%.0f%%", 160.0f, 50.0f, "50%"},                       // room on both sides
      {"%.0f%%", 160.0f, 100.0f, "100%"},                     // the grab at the right end
      {"Opacity  %.0f%%", 120.0f, 50.0f, "Opacity  50%"},     // room on neither side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    float value = c.value;
    for (int i = 0; i < 2; ++i)
      test::Frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 100));
        ImGui::Begin("##slider", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetNextItemWidth(c.width);
        static_cast<void>(SliderFloatBeside("##s", &value, 0.0f, 100.0f, c.format));
        ImGui::End();
      });
    const std::vector<test::DrawnVertex> v = test::DrawnVertices("##slider");
    const std::uint32_t grab = ImGui::GetColorU32(ImGuiCol_SliderGrab), frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
    const std::uint32_t text = ImGui::GetColorU32(ImGuiCol_Text);
    ImVec4 grabBox(1e9f, 1e9f, -1e9f, -1e9f);
    std::size_t grabEnd = 0, plateEnd = 0;
    int letters = 0, onGrab = 0;
    float lettersLeft = 1e9f, lettersRight = -1e9f;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const bool same = v[i + 1].colour == v[i].colour && v[i + 2].colour == v[i].colour;
      const bool glyph = v[i].glyph && v[i + 1].glyph && v[i + 2].glyph;
      const ImVec4 b = test::ShownBox(v, i);
      if (same && !glyph && v[i].colour == grab) {
        grabBox = ImVec4(std::min(grabBox.x, b.x), std::min(grabBox.y, b.y), std::max(grabBox.z, b.z), std::max(grabBox.w, b.w));
        grabEnd = i;
      }
      if (same && !glyph && v[i].colour == frame && grabEnd > 0) plateEnd = i;
      if (same && glyph && v[i].colour == text) {
        ++letters;
        onGrab += test::Overlap(b, grabBox, 1.0f) && !(plateEnd > grabEnd && plateEnd < i);
        lettersLeft = std::min(lettersLeft, b.x);
        lettersRight = std::max(lettersRight, b.z);
      }
    }
    EXPECT_GT(grabEnd, 0u) << "no grab";
    EXPECT_GT(letters, 0) << "no value drawn";
    EXPECT_EQ(onGrab, 0) << "letters on the grab";
    // Whole inside the frame, never cut at its ends.
    const float frameLeft = ImGui::GetStyle().WindowPadding.x;
    EXPECT_GE(lettersLeft, frameLeft + 2.0f);
    EXPECT_LE(lettersRight, frameLeft + c.width - 2.0f);
    EXPECT_GE(lettersRight - lettersLeft, ImGui::CalcTextSize(c.shown).x - 4.0f) << "the value is cut short";
  }
}

}  // namespace
}  // namespace velmo
