// Texts of the dock cards in the interface's own font at the dock's card width: none cut short
// or run under a control.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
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

}  // namespace
}  // namespace velmo
