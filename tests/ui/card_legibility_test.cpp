// Texts of the dock cards in the interface's own font at the dock's card width: none cut short
// or run under a control.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/draw_list_probe.h"
#include "tests/ui/ui_test_support.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/ellipsize_text.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// The font the editor draws with (run_app.cpp), when this machine has it.
constexpr const char* kInterfaceFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct CardLegibility : ::testing::Test {
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app = test::FilmApp();
  void SetUp() override {
    ApplyTheme(kThemeDark);
    if (std::FILE* f = std::fopen(kInterfaceFont, "rb")) {
      std::fclose(f);
      if (ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(kInterfaceFont, 15.0f)) ImGui::GetIO().FontDefault = font;
    }
  }
  // One frame of `body` in a card window whose content is `width` wide.
  void Card(float width, const std::function<void()>& body) {
    test::Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width + 16.0f, 580));
      ImGui::Begin("##legible", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      body();
      ImGui::End();
    });
  }
};

// The dock is 225 px wide; a card's content is narrower by its margins and, when the dock
// scrolls, its scrollbar.
constexpr float kCardWidths[] = {195.0f, 181.0f};

TEST_F(CardLegibility, TheCameraKeyStatusIsNeverCut) {
  CameraPanel& cam = app->requests.camera;
  struct Case {
    std::int32_t count, index;
    const char* text;
  };
  const Case cases[] = {
      {1, -1, "between keys \xC2\xB7 1 in this cut"},
      {12, -1, "between keys \xC2\xB7 12 in this cut"},
      {0, -1, "no keys in this cut"},
      {3, 1, "key 2 of 3"},
  };
  for (const float width : kCardWidths) {
    for (const Case& c : cases) {
      cam.cameraKeyCount = c.count;
      cam.cameraKeyIndex = c.index;
      for (int i = 0; i < 2; ++i) Card(width, [&] { DrawCameraCard(*app); });
      UiPoint a, b;
      ASSERT_TRUE(LookUpUiRect(kCameraKeyStatusRect, a, b)) << c.text;
      // Whole on one line, or wrapped onto more: never cut short.
      const ImVec2 whole = ImGui::CalcTextSize(c.text);
      const bool oneLine = b.x - a.x + 0.5f >= whole.x;
      EXPECT_TRUE(oneLine || b.y - a.y >= 2.0f * whole.y - 0.5f) << c.text << " at " << width;
      EXPECT_LE(b.x, 8.0f + width + 0.5f) << c.text << " at " << width;
    }
  }
}

TEST_F(CardLegibility, SliderLabelsEndBeforeTheirTracks) {
  Card(kCardWidths[0], [&] { DrawFillOptions(*app); });
  for (const char* label : {"Tolerance", "Grow", "Close Gap", "Hardness", "Opacity", "Ceiling"})
    EXPECT_LT(ImGui::CalcTextSize(label).x + 3.0f, LabeledSliderColumn()) << label;
}

// The letters drawn over [a, b], read back from the draw data (text in the text or dim text
// colour, not the outlines drawn with the font atlas's lines): the tops of their lines, and
// whether they all lie inside.
struct ChipText {
  std::vector<float> lineTops;
  bool inside = true;
};

ChipText ReadChipText(UiPoint a, UiPoint b) {
  ChipText out;
  const std::vector<test::DrawnVertex> v = test::AllDrawnVertices();
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    if (!v[i].glyph || !v[i + 1].glyph || !v[i + 2].glyph) continue;
    if (v[i].colour != Theme().text && v[i].colour != Theme().dimText) continue;
    const ImVec4 box = test::ShownBox(v, i);
    if (box.z <= box.x || box.w <= box.y) continue;
    const float cx = (box.x + box.z) * 0.5f, cy = (box.y + box.w) * 0.5f;
    if (cx < a.x || cx > b.x || cy < a.y || cy > b.y) continue;
    out.inside = out.inside && box.x >= a.x - 0.5f && box.z <= b.x + 0.5f;
    bool known = false;
    for (const float top : out.lineTops) known = known || std::fabs(top - box.y) < 6.0f;
    if (!known) out.lineTops.push_back(box.y);
  }
  return out;
}

// A chip's name breaks only between words: one long word stays on one line (ending in "..."
// when it does not fit) and never continues on the next.
TEST_F(CardLegibility, BrushChipNamesBreakBetweenWords) {
  const struct {
    const char* name;
    std::size_t lines;
  } cases[] = {
      {"Watercolor", 1},
      {"Watercolorwashes", 1},
      {"Ink", 1},
  };
  for (const float width : kCardWidths) {
    for (const auto& c : cases) {
      app->brushes.presets.clear();
      BrushPreset preset;
      preset.name = c.name;
      app->brushes.presets.push_back(preset);
      for (int i = 0; i < 2; ++i) Card(width, [&] { DrawBrushCard(*app); });
      UiPoint a, b;
      ASSERT_TRUE(LookUpUiRect("brush.chip0", a, b)) << c.name;
      const ChipText text = ReadChipText(a, b);
      EXPECT_EQ(text.lineTops.size(), c.lines) << c.name << " at " << width;
      EXPECT_TRUE(text.inside) << c.name << " at " << width;
    }
  }
}

TEST(WrapWords, BreaksBetweenWordsOrEndsInAnEllipsis) {
  const TextMeasure measure = [](const std::string& s) { return float(s.size()) * 10.0f; };  // 10 px a byte
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    float width;
    std::int32_t maxLines;
    Lines lines;
  } cases[] = {
      {"Watercolor", 60.0f, 3, {"Wat..."}},
      {"Soft Round", 60.0f, 3, {"Soft", "Round"}},
      {"Soft Round", 100.0f, 3, {"Soft Round"}},
      {"a b c d e f", 30.0f, 2, {"a b", "..."}},
      {"Dry Brush Big Wet", 90.0f, 2, {"Dry Brush", "Big Wet"}},
      {"Dry Brush Big Wet Pen", 90.0f, 2, {"Dry Brush", "Big We..."}},
      {"  two  spaces ", 80.0f, 3, {"two", "spaces"}},
      {"", 60.0f, 3, {}},
      {"Ink", 60.0f, 0, {}},
  };
  for (const auto& c : cases) {
    const Lines lines = WrapWords(c.text, c.width, c.maxLines, measure);
    EXPECT_EQ(lines, c.lines) << c.text;
    for (const std::string& line : lines) EXPECT_LE(measure(line), c.width) << c.text;
  }
}

// A cut card's name and its length line end in "..." inside the card, never past its edge; the
// whole name shows in the tooltip.
TEST_F(CardLegibility, CutCardTextStaysInItsCard) {
  Document& doc = app->editor.document;
  doc.CutAt(0)->name = "A cut name far too long for any card in the dock";
  doc.CutAt(0)->length = 99999;
  doc.RecountFrames();
  for (const float width : kCardWidths) {
    for (int i = 0; i < 2; ++i) Card(width, [&] { DrawScenesCard(*app); });
    // The card reaches the content's right edge (the window's padding is 8 px).
    const std::vector<test::DrawnVertex> v = test::AllDrawnVertices();
    float right = 0.0f;  // of any letter in the text colours
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      if (v[i].glyph && v[i + 1].glyph && v[i + 2].glyph && (v[i].colour == Theme().text || v[i].colour == Theme().dimText))
        right = std::max(right, test::ShownBox(v, i).z);
    EXPECT_GT(right, 8.0f + width * 0.5f) << "the cut's text was not drawn";
    EXPECT_LE(right, 8.0f + width - 6.0f + 0.5f) << "text runs past the card at " << width;

  }
}

}  // namespace
}  // namespace velmo
