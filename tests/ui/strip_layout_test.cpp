// The toolbar and the timeline header keep their items apart at every width from the window's
// minimum up: the layouts as plain functions over tables of widths, and the drawn strips read
// back from the rect registry in a private interface context.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/draw_list_probe.h"
#include "tests/ui/ui_test_support.h"
#include "ui/chrome_layout.h"
#include "ui/dock.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"
#include "ui/timeline.h"
#include "ui/timeline_header_layout.h"
#include "ui/timeline_layout.h"
#include "ui/toolbar.h"
#include "ui/toolbar_layout.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

struct Box {
  std::string name;
  float x0, y0, x1, y1;
};

bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Every box inside [x0, x1] x [y0, y1] and no two of them overlapping.
void ExpectApartAndInside(const std::vector<Box>& boxes, float x0, float y0, float x1, float y1) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_TRUE(a.x0 >= x0 && a.x1 <= x1 && a.y0 >= y0 && a.y1 <= y1)
        << a.name << " [" << a.x0 << ", " << a.x1 << "] x [" << a.y0 << ", " << a.y1 << "] lies outside [" << x0
        << ", " << x1 << "] x [" << y0 << ", " << y1 << "]";
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(Overlap(a, boxes[j])) << a.name << " [" << a.x0 << ", " << a.x1 << "] overlaps " << boxes[j].name
                                         << " [" << boxes[j].x0 << ", " << boxes[j].x1 << "]";
  }
}

// ---- The toolbar as a plain function ----

// Toolbar widths: the window's logical width less the dock columns, from the 768 px minimum up,
// with both columns open (the narrowest), one collapsed, both collapsed and none; 853 is a
// 1280 px screen at scale 1.5.
std::vector<float> ToolbarWidths() {
  std::vector<float> widths;
  for (float window = 768; window <= 1920; window += 1)
    for (const float docks : {450.0f, 249.0f, 48.0f, 0.0f}) widths.push_back(window - docks);
  widths.push_back(1280.0f / 1.5f - 450.0f);
  return widths;
}

TEST(ToolbarLayout, ItemsStayApartInsideTheStripAtEveryWidth) {
  for (const float width : ToolbarWidths()) {
    SCOPED_TRACE(::testing::Message() << "toolbar " << width << " px wide");
    const ToolbarLayout out = LayOutToolbar(width);
    std::vector<Box> strip, folded;
    bool anyFolded = false;
    for (std::int32_t i = 0; i < kToolbarItemCount; ++i) {
      const ToolbarSlot& s = out.items[i];
      EXPECT_EQ(s.width, ToolbarItemWidth(i));
      (s.folded ? folded : strip).push_back(Box{std::to_string(i), s.x, 0, s.x + s.width, 24});
      anyFolded |= s.folded;
    }
    EXPECT_EQ(out.overflow, anyFolded);
    if (out.overflow) strip.push_back(Box{"chevron", out.chevronX, 0, out.chevronX + kToolbarButton, 24});
    ExpectApartAndInside(strip, 0, 0, width, 24);
    ExpectApartAndInside(folded, 0, 0, out.foldedWidth, 24);
    // The edit group and the sticky keys always show, where they always are.
    const float left[] = {14, 41, 68, 95, 130, 157};
    for (std::int32_t i = kTbUndo; i < kTbFirstViewItem; ++i) {
      EXPECT_FALSE(out.items[i].folded) << i;
      EXPECT_EQ(out.items[i].x, left[i]) << i;
    }
    // What shows of the view group keeps its order, and what folds is its tail: the rotation
    // buttons and their field never part.
    for (std::int32_t i = kTbFirstViewItem + 1; i < kToolbarItemCount; ++i) {
      if (out.items[i - 1].folded) {
        EXPECT_TRUE(out.items[i].folded) << i;
      } else if (!out.items[i].folded) {
        EXPECT_GT(out.items[i].x, out.items[i - 1].x) << i;
      }
    }
    EXPECT_EQ(out.items[kTbRotateLeft].folded, out.items[kTbRotateRight].folded);
    EXPECT_EQ(out.items[kTbAngle].folded, out.items[kTbRotateRight].folded);
  }
}

TEST(ToolbarLayout, TheViewGroupFoldsOnlyWhenItCannotStandWhole) {
  struct Case {
    float width;
    bool overflow;
    std::int32_t firstFolded;  // kToolbarItemCount for none
  };
  const Case cases[] = {
      {1470, false, kToolbarItemCount},  // 1920 with both docks: the view group ends 8 px from the right
      {830, false, kToolbarItemCount},   // 1280 with both docks
      {544, false, kToolbarItemCount},   // just room for both groups, 11 px apart
      {543, true, kTbStabilizer},
      {536, true, kTbStabilizer},        // 986 px: the groups would touch
      {450, true, kTbRotateLeft},        // 900 px: the rotation buttons fold as one
      {403, true, kTbRotateLeft},        // 1280 px at scale 1.5: zoom, fit and dim show
      {318, true, kTbFit},               // the 768 px minimum: the three zoom buttons show
  };
  for (const Case& c : cases) {
    const ToolbarLayout out = LayOutToolbar(c.width);
    EXPECT_EQ(out.overflow, c.overflow) << c.width;
    std::int32_t first = kToolbarItemCount;
    for (std::int32_t i = kToolbarItemCount - 1; i >= 0; --i)
      if (out.items[i].folded) first = i;
    EXPECT_EQ(first, c.firstFolded) << c.width;
    if (!c.overflow) {
      EXPECT_EQ(out.items[kTbStabilizer].x + 62, c.width - kToolbarRightMargin) << c.width;
    } else {
      EXPECT_EQ(out.chevronX, c.width - kToolbarRightMargin - kToolbarButton) << c.width;
      EXPECT_EQ(out.items[first].x, 0) << c.width;  // the chevron's strip starts with it
    }
  }
}

// ---- The timeline header as a plain function ----

// Widths of a 47-character cut name's title and the legend in a 7 px font, as the program draws them.
constexpr float kLongTitle = 75 * 7.0f;
constexpr float kLegend = 330.0f;

std::vector<Box> HeaderBoxes(const HeaderInputs& in, const HeaderLayout& at) {
  const float y = 0;
  std::vector<Box> boxes = {{"fold", at.foldX, y, at.foldX + 18, y + 24},
                            {"fold2", at.fold2X, y, at.fold2X + 18, y + 24},
                            {"animatic", at.animaticX, y + 3, at.animaticX + 24, y + 21}};
  if (at.titleWidth > 0) boxes.push_back({"title", at.titleX, y + 5, at.titleX + at.titleWidth, y + 19});
  if (in.generate) boxes.push_back({"generate", at.generateX, y + 3, at.generateX + kHeaderGenerateWidth, y + 21});
  if (at.progressWidth > 0) boxes.push_back({"progress", at.progressX, y + 4, at.progressX + at.progressWidth, y + 18});
  if (at.pickerWidth > 0) boxes.push_back({"picker", at.pickerX, y + 3, at.pickerX + at.pickerWidth, y + 21});
  if (!in.folded) {
    boxes.push_back({"zoomout", at.zoomOutX, y + 3, at.zoomOutX + 18, y + 21});
    boxes.push_back({"zoomin", at.zoomInX, y + 3, at.zoomInX + 18, y + 21});
  }
  if (at.legendShown) boxes.push_back({"legend", at.legendX, y + 3, in.x + in.w - 31, y + 21});
  return boxes;
}

TEST(TimelineHeaderLayout, ItemsStayApartInsideTheHeaderAtEveryWidth) {
  for (float w = 768; w <= 1920; w += 2) {
    for (const bool generate : {false, true})
      for (const float progress : {0.0f, 180.0f})
        for (const bool folded : {false, true}) {
          HeaderInputs in;
          in.x = 0;
          in.w = w;
          in.titleWidth = kLongTitle;
          in.generate = generate;
          in.progressWidth = progress;
          in.folded = folded;
          in.pickerWidth = folded ? 152.0f : 0.0f;
          in.legendWidth = kLegend;
          const HeaderLayout at = LayOutTimelineHeader(in);
          SCOPED_TRACE(::testing::Message() << "header " << w << " generate " << generate << " progress " << progress
                                            << " folded " << folded);
          ExpectApartAndInside(HeaderBoxes(in, at), 0, 0, w, 24);
          EXPECT_LE(at.titleWidth, kLongTitle);
          // At the minimum and up there is room for everything but the whole title and the legend.
          EXPECT_EQ(at.progressWidth, generate ? progress : 0.0f);
          EXPECT_EQ(at.pickerWidth, in.pickerWidth);
          EXPECT_GE(at.titleWidth, 60.0f);
        }
  }
}

TEST(TimelineHeaderLayout, TheTitleShortensFirstThenTheLegendGives) {
  struct Case {
    float w, title;
    bool generate;
    float progress;
    bool wholeTitle, legend;
  };
  const Case cases[] = {
      {1920, kLongTitle, true, 0, true, true},   // room for all
      {1024, kLongTitle, true, 0, false, true},  // the long name is shortened; the legend stays
      {768, 150, true, 0, true, true},           // a short name fits at the minimum
      {768, kLongTitle, true, 0, false, true},   // shortened to no less than 120 px, the legend stays
      {768, kLongTitle, true, 180, false, false},  // generating: the legend makes room
  };
  for (const Case& c : cases) {
    HeaderInputs in;
    in.w = c.w;
    in.titleWidth = c.title;
    in.generate = c.generate;
    in.progressWidth = c.progress;
    in.legendWidth = kLegend;
    const HeaderLayout at = LayOutTimelineHeader(in);
    EXPECT_EQ(at.titleWidth == c.title, c.wholeTitle) << c.w << " " << c.title << " " << at.titleWidth;
    EXPECT_EQ(at.legendShown, c.legend) << c.w << " " << c.progress;
    if (c.legend) {
      EXPECT_GE(at.titleWidth, std::min(c.title, kHeaderTitleMin)) << c.w;
    }
  }
}

// ---- The drawn strips, read back from the rect registry ----

struct DrawnStrips : ::testing::Test {
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app = test::FilmApp();
  DockSettings savedDock = Dock();
  void SetUp() override {
    ApplyTheme(kThemeDark);
    ImGui::GetIO().DisplaySize = ImVec2(2000, 1200);
    TimelineViewState() = TimelineView{};
  }
  void TearDown() override {
    Dock() = savedDock;
    TimelineViewState() = TimelineView{};
  }
  // The registered rects of these names drawn in this frame or the last.
  static std::vector<Box> Found(const std::vector<std::string>& names) {
    std::vector<Box> boxes;
    for (const std::string& name : names) {
      UiPoint a, b;
      if (LookUpUiRect(name, a, b)) boxes.push_back(Box{name, a.x, a.y, b.x, b.y});
    }
    return boxes;
  }
  static bool Has(const std::vector<Box>& boxes, const std::string& name) {
    for (const Box& b : boxes)
      if (b.name == name) return true;
    return false;
  }
};

const std::vector<std::string> kToolbarNames = {
    "toolbar.undo", "toolbar.redo", "toolbar.copy",  "toolbar.paste", "toolbar.shift", "toolbar.ctrl",
    "toolbar.zoomout", "toolbar.zoom", "toolbar.zoomin", "toolbar.fit", "toolbar.dim", "toolbar.rotl",
    "toolbar.angle", "toolbar.level", "toolbar.rotr", "toolbar.flip", "toolbar.stab", "toolbar.more"};

// The toolbar between two open docks at the widths of a 768, 853 (1280 at scale 1.5), 900, 986,
// 1280 and 1920 px window: every item drawn lies inside the strip, apart from the others; what
// does not show waits behind the chevron, whose strip opens below the toolbar with every item
// the toolbar left out.
TEST_F(DrawnStrips, ToolbarItemsStayApartInsideTheStrip) {
  const float x = 225, y = 21;
  for (const float window : {768.0f, 853.0f, 900.0f, 986.0f, 1280.0f, 1920.0f}) {
    const float width = window - 450;
    SCOPED_TRACE(::testing::Message() << "window " << window << " px wide");
    for (int i = 0; i < 2; ++i) test::Frame([&] { DrawToolbar(*app, x, y, width); });
    const std::vector<Box> shown = Found(kToolbarNames);
    ExpectApartAndInside(shown, x, y, x + width, y + 30);
    for (const char* name : {"toolbar.undo", "toolbar.redo", "toolbar.copy", "toolbar.paste", "toolbar.shift",
                             "toolbar.ctrl"})
      EXPECT_TRUE(Has(shown, name)) << name << " is not drawn";
    if (!Has(shown, "toolbar.more")) {
      EXPECT_EQ(shown.size(), kToolbarNames.size() - 1) << "items are missing and there is no chevron";
      continue;
    }
    // Open the chevron's strip.
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect("toolbar.more", a, b));
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent((a.x + b.x) / 2, (a.y + b.y) / 2);
    test::Frame([&] { DrawToolbar(*app, x, y, width); });
    io.AddMouseButtonEvent(0, true);
    test::Frame([&] { DrawToolbar(*app, x, y, width); });
    io.AddMouseButtonEvent(0, false);
    for (int i = 0; i < 3; ++i) test::Frame([&] { DrawToolbar(*app, x, y, width); });
    std::vector<Box> folded;
    for (const Box& box : Found(kToolbarNames))
      if (!Has(shown, box.name)) folded.push_back(box);
    EXPECT_EQ(shown.size() + folded.size(), kToolbarNames.size()) << "items are missing from the chevron's strip";
    ExpectApartAndInside(folded, 0, y + 30, x + width, y + 30 + 40);
    // Closed again with a click beside it.
    io.AddMousePosEvent(10, 600);
    io.AddMouseButtonEvent(0, true);
    test::Frame([&] { DrawToolbar(*app, x, y, width); });
    io.AddMouseButtonEvent(0, false);
    for (int i = 0; i < 3; ++i) test::Frame([&] { DrawToolbar(*app, x, y, width); });
    EXPECT_EQ(Found(kToolbarNames).size(), shown.size()) << "the chevron's strip stayed open";
  }
}

// What a strip button drew as its mark: the shapes in the ink colour inside its rect, as points
// about the rect's centre. Two buttons with the same mark give the same points.
std::vector<std::pair<int, int>> MarkOf(const std::vector<test::DrawnVertex>& drawn, const Box& box) {
  std::vector<std::pair<int, int>> mark;
  const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  for (const test::DrawnVertex& v : drawn)
    if (!v.glyph && v.colour == Theme().text && v.pos.x >= box.x0 && v.pos.x <= box.x1 && v.pos.y >= box.y0 &&
        v.pos.y <= box.y1)
      mark.emplace_back(int(std::lround((v.pos.x - cx) * 10)), int(std::lround((v.pos.y - cy) * 10)));
  std::sort(mark.begin(), mark.end());
  return mark;
}

// The letters of the tooltip showing, as the font atlas places them: the same text gives the
// same sequence. Empty while no tooltip shows.
std::vector<std::pair<float, float>> TooltipLetters() {
  std::vector<std::pair<float, float>> letters;
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  if (tip == nullptr || !tip->Active || tip->DrawList == nullptr) return letters;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (const ImDrawVert& v : tip->DrawList->VtxBuffer)
    if (v.uv.x != white.x || v.uv.y != white.y) letters.emplace_back(v.uv.x, v.uv.y);
  return letters;
}

// From 768 to 960 px (and 853, a 1280 px screen at scale 1.5) the toolbar folds part of its view
// group behind its "more" button at its right end, right beside the right column's fold button:
// the two keep apart, and they differ in their marks and in their tooltips.
TEST_F(DrawnStrips, TheToolbarsMoreButtonAndTheRightColumnsFoldTellApart) {
  std::vector<float> windows = {853};
  for (float window = 768; window <= 960; window += 24) windows.push_back(window);
  ImGuiIO& io = ImGui::GetIO();
  for (const float window : windows) {
    SCOPED_TRACE(::testing::Message() << "window " << window << " px wide");
    const ChromeLayout layout = ComputeChromeLayout(ChromeInputs{window, 800, 21, 225, 225, 225, false});
    const FloatRect& bar = layout.strips[kRectToolbar];
    const FloatRect& column = layout.strips[kRectDockRight];
    const auto frame = [&] {
      test::Frame([&] {
        DrawToolbar(*app, bar.x, bar.y, bar.width);
        DrawDockColumn(*app, column.x, column.y, column.width, column.height, kSideRight);
      });
    };
    io.AddMousePosEvent(10, 790);
    for (int i = 0; i < 2; ++i) frame();
    const std::vector<Box> found = Found({"toolbar.more", kDockFoldRightRect});
    ASSERT_EQ(found.size(), 2u) << "the toolbar's \"more\" button or the column's fold is not drawn";
    const Box& more = found[0];
    const Box& fold = found[1];
    EXPECT_GE(fold.x0 - more.x1, 6.0f) << "the \"more\" button ends at " << more.x1 << ", the fold starts at "
                                       << fold.x0;
    const std::vector<test::DrawnVertex> drawn = test::AllDrawnVertices();
    const auto moreMark = MarkOf(drawn, more), foldMark = MarkOf(drawn, fold);
    EXPECT_FALSE(moreMark.empty());
    EXPECT_FALSE(foldMark.empty());
    EXPECT_NE(moreMark, foldMark) << "the two buttons carry the same mark";

    std::vector<std::pair<float, float>> tips[2];
    for (int k = 0; k < 2; ++k) {
      const Box& b = k == 0 ? more : fold;
      io.AddMousePosEvent((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
      for (int i = 0; i < 90 && tips[k].empty(); ++i) {
        frame();
        tips[k] = TooltipLetters();
      }
      EXPECT_FALSE(tips[k].empty()) << (k == 0 ? "the \"more\" button" : "the fold") << " shows no tooltip";
      io.AddMousePosEvent(10, 790);
      for (int i = 0; i < 3; ++i) frame();
    }
    EXPECT_NE(tips[0], tips[1]) << "the two buttons' tooltips say the same";
  }
}

const std::vector<std::string> kHeaderNames = {
    "timeline.fold",    "timeline.fold2",    "timeline.title",   "timeline.generate", "timeline.progress",
    "timeline.foldlayer", "timeline.animatic", "timeline.zoomout", "timeline.zoomin",  "timeline.legend"};

// A 47-character cut name with the in-between button, idle and generating, the sheet open and
// folded, in a window 768, 1024 and 1280 px wide: the header's items lie inside it, apart, and
// the title is shortened with "..." instead of running under the buttons.
TEST_F(DrawnStrips, TimelineHeaderItemsStayApartWithALongCutName) {
  app->editor.document.CutAt(0)->name = "The long walk home over the frozen lake at dawn";
  ASSERT_EQ(app->editor.document.CutAt(0)->name.size(), 47u);
  InbetweenState& ib = app->requests.inbetween;
  ib.inbetweenAvailable = true;
  const float y = 700;
  for (const float w : {768.0f, 1024.0f, 1280.0f})
    for (const int pending : {0, 12})
      for (const bool folded : {false, true}) {
        SCOPED_TRACE(::testing::Message() << w << " px, " << pending << " pending, folded " << folded);
        ib.inbetweenPendingCount = pending;
        ib.inbetweenProgress = 0.45f;
        Dock().timelineFolded = folded;
        const float h = folded ? kTlHeaderHeight : 225.0f;
        for (int i = 0; i < 2; ++i) test::Frame([&] { DrawTimeline(*app, 0, y, w, h); });
        const std::vector<Box> shown = Found(kHeaderNames);
        ExpectApartAndInside(shown, 0, y, w, y + kTlHeaderHeight);
        for (const char* name : {"timeline.fold", "timeline.fold2", "timeline.title", "timeline.generate",
                                 "timeline.animatic"})
          EXPECT_TRUE(Has(shown, name)) << name << " is not drawn";
        EXPECT_EQ(Has(shown, "timeline.zoomin"), !folded);
        EXPECT_EQ(Has(shown, "timeline.foldlayer"), folded);
        EXPECT_EQ(Has(shown, "timeline.progress"), pending > 0);
      }
}

}  // namespace
}  // namespace velmo
