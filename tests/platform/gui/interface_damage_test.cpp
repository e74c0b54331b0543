// Which parts of the window a frame changes, from the interface's draw data alone: frames drawn
// in a private interface context with no window, their textures marked as uploaded the way a
// back end marks them.
#include "platform/gui/interface_damage.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace velmo {
namespace {

// Each test gets its own ImGui context, created in SetUp and destroyed in TearDown, so fonts,
// textures and display settings do not leak between tests. The draw data Frame returns belongs to
// that context and holds only until the next NewFrame, so each test passes it to Next before
// drawing another frame.
class InterfaceDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 300);
    // At this scale logical and physical coordinates differ, so the 400 by 300 window is 600 by
    // 450 pixels and logical x 10 is pixel 15.
    io.DisplayFramebufferScale = ImVec2(1.5f, 1.5f);
    io.DeltaTime = 1.0f / 60.0f;
    // Without a file name ImGui neither loads nor saves window settings, so nothing on disk can
    // alter a frame.
    io.IniFilename = nullptr;
    // No back end is attached to set this flag. It makes ImGui hand texture requests out through
    // the platform list, which Frame then answers.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // One frame: `draw` paints into the foreground list; the textures count as uploaded, unless
  // `pending` asks for an update of the font atlas (as new glyphs do).
  const ImDrawData& Frame(const std::function<void(ImDrawList&)>& draw, bool pending = false) {
    ImGui::NewFrame();
    // This rectangle is the same in every frame and comes ahead of whatever `draw` adds. In pixels
    // it spans 450 to 570 by 300 to 420.
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(300, 200), ImVec2(380, 280), IM_COL32(0, 90, 200, 255));
    draw(*ImGui::GetForegroundDrawList());
    ImGui::Render();
    // A back end would do this after Render. A new texture needs a nonzero id before it can count
    // as uploaded, and as nothing is really drawn, any such id will do.
    for (ImTextureData* t : ImGui::GetPlatformIO().Textures) {
      if (t->Status == ImTextureStatus_WantCreate) t->SetTexID(ImTextureID(1));
      t->SetStatus(pending ? ImTextureStatus_WantUpdates : ImTextureStatus_OK);
    }
    return *ImGui::GetDrawData();
  }

  static void Line(ImDrawList& dl, float x) { dl.AddLine(ImVec2(x, 20), ImVec2(x + 40, 20), IM_COL32_WHITE, 2.0f); }
};

// Physical pixels at the test's scale, 1.5.
bool Covers(const std::vector<PixelRect>& rects, std::int32_t x, std::int32_t y) {
  // Both bounds are inclusive: {0, 0, 9, 3} holds pixel (9, 3) but not (10, 3).
  for (const PixelRect& r : rects)
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
  return false;
}

// Two inclusive spans share a pixel when the later start is not past the earlier end. Columns 0 to
// 9 and 10 to 19 only touch, as 10 > 9, while 0 to 9 and 9 to 19 overlap.
bool AnyOverlap(const std::vector<PixelRect>& rects) {
  for (std::size_t a = 0; a < rects.size(); ++a)
    for (std::size_t b = a + 1; b < rects.size(); ++b)
      if (std::max(rects[a].x0, rects[b].x0) <= std::min(rects[a].x1, rects[b].x1) &&
          std::max(rects[a].y0, rects[b].y0) <= std::min(rects[a].y1, rects[b].y1))
        return true;
  return false;
}

TEST_F(InterfaceDamageTest, TheFirstFrameIsWholeAndTheSameFrameAgainChangesNothing) {
  InterfaceDamage damage;
  EXPECT_TRUE(damage.Next(Frame([](ImDrawList& dl) { Line(dl, 10); }), false).whole);
  const FrameDamage again = damage.Next(Frame([](ImDrawList& dl) { Line(dl, 10); }), false);
  EXPECT_TRUE(again.Nothing());
}

TEST_F(InterfaceDamageTest, AMovedLineDamagesWhereItWasAndWhereItIsAndNothingElse) {
  InterfaceDamage damage;
  static_cast<void>(damage.Next(Frame([](ImDrawList& dl) { Line(dl, 10); }), false));
  const FrameDamage moved = damage.Next(Frame([](ImDrawList& dl) { Line(dl, 100); }), false);
  ASSERT_FALSE(moved.whole);
  ASSERT_FALSE(moved.rects.empty());
  // Old line 10..50, new 100..140 logical at y 20: times 1.5.
  for (const float x : {12.0f, 48.0f, 102.0f, 138.0f}) EXPECT_TRUE(Covers(moved.rects, std::int32_t(x * 1.5f), 30)) << x;
  EXPECT_FALSE(Covers(moved.rects, std::int32_t(340 * 1.5f), std::int32_t(240 * 1.5f))) << "the still rectangle";
  EXPECT_FALSE(Covers(moved.rects, 30, 150)) << "far below the lines";
  EXPECT_FALSE(AnyOverlap(moved.rects));
}

// The new rectangle goes between two unchanged lines, so the second line's vertices and indices
// move along in the buffers though its pixels stay the same. Comparing the buffers position by
// position would report that line too. The rectangle covers pixels 300 to 330 by 150 to 180, with
// the first probe at its centre.
TEST_F(InterfaceDamageTest, TrianglesAddedAmidTheListDamageThemAloneNotWhatComesBeforeOrAfter) {
  InterfaceDamage damage;
  const auto distant = [](ImDrawList& dl) { dl.AddLine(ImVec2(20, 250), ImVec2(120, 250), IM_COL32_WHITE, 2.0f); };
  static_cast<void>(damage.Next(Frame([&](ImDrawList& dl) {
                                  Line(dl, 10);
                                  distant(dl);
                                }),
                                false));
  const FrameDamage more = damage.Next(Frame([&](ImDrawList& dl) {
                                         Line(dl, 10);
                                         dl.AddRectFilled(ImVec2(200, 100), ImVec2(220, 120), IM_COL32(255, 0, 0, 255));
                                         distant(dl);
                                       }),
                                       false);
  ASSERT_FALSE(more.whole);
  EXPECT_TRUE(Covers(more.rects, 315, 165));
  EXPECT_FALSE(Covers(more.rects, 45, 30)) << "the unchanged line before the new rectangle";
  EXPECT_FALSE(Covers(more.rects, 100, 375)) << "the unchanged line after it";
}

// A selection outline crawling: each edge a dark line under dashes that move along it. The
// damage is the four edges' strips, not the box they enclose.
TEST_F(InterfaceDamageTest, ACrawlingOutlineDamagesItsEdgesNotTheBoxInside) {
  const auto outline = [](ImDrawList& dl, float phase) {
    const ImVec2 corners[] = {{60, 40}, {340, 40}, {340, 190}, {60, 190}};
    for (int e = 0; e < 4; ++e) {
      const ImVec2 a = corners[e], b = corners[(e + 1) % 4];
      dl.AddLine(a, b, IM_COL32(0, 0, 0, 200), 1.0f);
      const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
      // Starting at -phase lets a dash enter at the corner cut short: at phase 2.8 the first runs
      // from 0 to 2.2. At 6.3 it would end at -1.3, so the check below drops it. The number of
      // dashes can therefore differ between frames: a 280 long edge has 28 at phase 0 and 29 at
      // 2.8.
      for (float t = -phase; t < length; t += 10.0f) {
        const float from = std::max(t, 0.0f), to = std::min(t + 5.0f, length);
        if (to > from)
          dl.AddLine(ImVec2(a.x + dx / length * from, a.y + dy / length * from),
                     ImVec2(a.x + dx / length * to, a.y + dy / length * to), IM_COL32_WHITE, 1.0f);
      }
    }
  };
  for (const float step : {0.7f, 1.4f, 2.8f, 4.2f, 6.3f}) {
    // A fresh tracker makes phase 0 the baseline for each step, so steps do not build on one
    // another.
    InterfaceDamage damage;
    static_cast<void>(damage.Next(Frame([&](ImDrawList& dl) { outline(dl, 0.0f); }), false));
    const FrameDamage crawled = damage.Next(Frame([&](ImDrawList& dl) { outline(dl, step); }), false);
    ASSERT_FALSE(crawled.whole) << step;
    // Inclusive bounds need the + 1. The limit below comes to 10320 pixels, whereas a single box
    // around the outline would take about 420 * 225 = 94500.
    std::int64_t area = 0;
    for (const PixelRect& r : crawled.rects) area += std::int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
    // Edges of 280 and 150 logical pixels at scale 1.5, strips a few pixels wide.
    EXPECT_LE(area, 2 * (420 + 225) * 8) << "step " << step << ": " << crawled.rects.size() << " rectangles";
    EXPECT_FALSE(Covers(crawled.rects, 300, 170)) << "the middle of the box, step " << step;
    EXPECT_TRUE(Covers(crawled.rects, 150, 60)) << step;
    EXPECT_FALSE(AnyOverlap(crawled.rects));
  }
}

// The same line is drawn in both frames, so the drawing itself gives no cause for damage and a
// whole frame can only come from the case's own change.
TEST_F(InterfaceDamageTest, WhatTheDrawDataCannotShowMakesTheFrameWhole) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool whole;
    bool pending;
  };
  const Case cases[] = {
      {"the caller says so", [] {}, true, false},
      {"a new window size", [] { ImGui::GetIO().DisplaySize = ImVec2(500, 300); }, false, false},
      {"a new scale", [] { ImGui::GetIO().DisplayFramebufferScale = ImVec2(2.0f, 2.0f); }, false, false},
      {"a texture still to upload", [] {}, false, true},
  };
  for (const Case& c : cases) {
    InterfaceDamage damage;
    static_cast<void>(damage.Next(Frame([](ImDrawList& dl) { Line(dl, 10); }), false));
    // The change must come before the second Frame, which reads the display settings. They stay
    // changed for later cases, which is harmless to the comparison because each case draws its own
    // baseline with a new tracker.
    c.change();
    EXPECT_TRUE(damage.Next(Frame([](ImDrawList& dl) { Line(dl, 10); }, c.pending), c.whole).whole) << c.what;
  }
}

// The added rectangle covers 390 * 250 = 97500 of the window's 120000 logical pixels, about 81
// percent.
TEST_F(InterfaceDamageTest, ChangesOverHalfTheWindowDrawItWhole) {
  InterfaceDamage damage;
  static_cast<void>(damage.Next(Frame([](ImDrawList&) {}), false));
  const FrameDamage big = damage.Next(
      Frame([](ImDrawList& dl) { dl.AddRectFilled(ImVec2(0, 0), ImVec2(390, 250), IM_COL32(9, 9, 9, 255)); }), false);
  EXPECT_TRUE(big.whole);
}

TEST(DamageRects, MergedRectanglesCoverEveryInputNeverOverlapAndStayFew) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, 1900), size(1, 60);
  for (int round = 0; round < 50; ++round) {
    std::vector<PixelRect> inputs, rects;
    for (int i = 0; i < 200; ++i) {
      const int x = at(random), y = at(random) / 2;
      // With inclusive ends, a size of 1 to 60 gives sides of 2 to 61 pixels.
      inputs.push_back({x, y, x + size(random), y + size(random)});
      // The inputs are kept apart because merging rewrites `rects`, and the coverage check below
      // needs them as they were added.
      AddDamageRect(rects, inputs.back());
    }
    EXPECT_LE(rects.size(), kMaxDamageRects);
    EXPECT_FALSE(AnyOverlap(rects));
    for (const PixelRect& r : inputs)
      for (const auto& [x, y] : {std::pair{r.x0, r.y0}, std::pair{r.x1, r.y1}, std::pair{r.x0, r.y1}})
        ASSERT_TRUE(Covers(rects, x, y)) << "round " << round;
  }
}

// Neighbouring edges share a 4 by 4 corner, so they overlap as given. The four strips cover 12736
// pixels together, within the limit of 16000, while their enclosing box would cover 600000.
TEST(DamageRects, TheFourEdgesOfAnOutlineStayFourStrips) {
  std::vector<PixelRect> rects;
  for (const PixelRect& edge : {PixelRect{0, 0, 999, 3}, PixelRect{0, 0, 3, 599}, PixelRect{996, 0, 999, 599},
                                PixelRect{0, 596, 999, 599}})
    AddDamageRect(rects, edge);
  std::int64_t area = 0;
  for (const PixelRect& r : rects) area += std::int64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  EXPECT_LE(area, 4 * 1000 * 4) << "the corners merged the edges into the box they enclose";
  EXPECT_FALSE(AnyOverlap(rects));
  for (const auto& [x, y] : {std::pair{500, 2}, std::pair{2, 300}, std::pair{998, 300}, std::pair{500, 598}})
    EXPECT_TRUE(Covers(rects, x, y));
}

TEST(DamageRects, NeighboursMergeAndDistantOnesStayApart) {
  std::vector<PixelRect> rects;
  AddDamageRect(rects, {0, 0, 9, 3});
  // Columns 10 to 13 lie between the two dashes. Joining them into 0 to 23 adds just 16 unchanged
  // pixels.
  AddDamageRect(rects, {14, 0, 23, 3});  // a dash further along the same edge
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x1, 23);
  AddDamageRect(rects, {0, 900, 9, 903});  // the opposite edge of an outline
  EXPECT_EQ(rects.size(), 2u);
  // Its ends lie before its starts, so it holds no pixel and must leave the list as it was.
  AddDamageRect(rects, {-5, -5, -10, -10});  // empty
  EXPECT_EQ(rects.size(), 2u);
}

}  // namespace
}  // namespace velmo
