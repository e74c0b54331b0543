// The Effects menu with the test build's sample invert plug-in loaded, in a private interface
// context: the menu lists it, choosing it opens its dialog with its option form, an edit there
// and Apply reach the effect action, which inverts the drawing under the playhead.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "editor/effect_action.h"
#include "editor/plugin_menus.h"
#include "tests/ui/dialogs/dialog_driver.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialogs/dialogs.h"
#include "ui/menu_bar.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

TEST(EffectsMenu, ListsTheLoadedEffectAndOpensItsOptionForm) {
  test::ImGuiScope scope;
  ApplyTheme(kThemeDark);
  auto app = test::FilmApp();
  app->pluginHostTable = MakePluginHostTable();
  ASSERT_GE(app->pluginRegistry.LoadAll(VELMO_PLUGIN_ROOT, &app->pluginHostTable, false), 1);
  BuildPluginMenus(app->pluginRegistry, app->pluginMenus);
  std::int32_t invert = -1;
  for (std::size_t i = 0; i < app->pluginMenus.effectEntries.size(); ++i)
    if (app->pluginMenus.effectEntries[i].id == "zav.sample_invert") invert = std::int32_t(i);
  ASSERT_GE(invert, 0) << "the sample invert effect is not in " << VELMO_PLUGIN_ROOT;

  ImRect title;
  bool titleKnown = false;
  auto frame = [&](float x, float y, int button = -1, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    if (button >= 0) io.AddMouseButtonEvent(button, down);
    test::Frame([&] {
      if (ImGui::BeginMainMenuBar()) {
        DrawEffectsMenu(*app);
        if (!titleKnown) title = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        titleKnown = true;
        ImGui::EndMainMenuBar();
      }
      DrawDialogs(*app);
    });
  };
  auto click = [&](ImVec2 p) {
    frame(p.x, p.y);
    frame(p.x, p.y, 0, true);
    frame(p.x, p.y, 0, false);
    frame(p.x, p.y);
  };
  frame(400, 400);
  click(title.GetCenter());
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_FALSE(g.OpenPopupStack.empty()) << "the Effects menu did not open";
  const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_NE(menu, nullptr);
  // The items in load order, one text line each below the menu's padding.
  const float line = ImGui::GetTextLineHeightWithSpacing();
  click(ImVec2(menu->Pos.x + 30, menu->Pos.y + menu->WindowPadding.y + line * (float(invert) + 0.5f)));

  EXPECT_EQ(app->requests.effect.effectIndex, invert);
  ASSERT_EQ(app->requests.effect.effectOptionValues.size(), 1u);
  EXPECT_EQ(app->requests.effect.effectOptionValues[0].realValue, 1.0) << "the Amount starts at its default";
  for (int i = 0; i < 3; ++i) frame(400, 400);
  UiPoint a, b;
  ASSERT_TRUE(LookUpUiRect("dialog.effect-dialog.Apply", a, b)) << "the effect dialog did not open";

  // The Amount slider sits above the separator over the buttons; a press near its left end.
  click(ImVec2(a.x + 40, a.y - 5 - 1 - 5 - ImGui::GetFrameHeight() * 0.5f));
  const double amount = app->requests.effect.effectOptionValues[0].realValue;
  EXPECT_GT(amount, 0.0);
  EXPECT_LT(amount, 0.5) << "the option form took no edit";
  click(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f));
  EXPECT_TRUE(app->requests.effect.effectRequested);

  // The action runs the chosen effect with the edited amount on the drawing under the playhead.
  Document& doc = app->editor.document;
  Cel* cel = doc.NewCel("k");
  ASSERT_EQ(cel->raster.Resize(doc.width, doc.height), kOk);
  cel->raster.Fill(0xFFFFFFFFu);
  doc.CutAt(0)->Track(2)->Expose(0, cel->id);
  app->editor.activeLayer = 2;
  ApplyEffectToCel(*app);
  EXPECT_TRUE(app->requests.effect.effectMessage.empty()) << app->requests.effect.effectMessage;
  EXPECT_EQ(app->editor.history.Count(), 1);
  // White mixed with its inverse by the edited amount, rounded half up; alpha kept.
  const std::uint32_t c = std::uint32_t(255.0 - 255.0 * amount + 0.5);
  EXPECT_EQ(doc.CelById(cel->id)->raster.GetPixel(0, 0), 0xFF000000u | c << 16 | c << 8 | c);
}

}  // namespace
}  // namespace velmo
