// Preferences > Keyboard heads each command with the menu that shows it: the menu bar drawn in a
// private interface context, every menu of it opened in turn and every submenu in it, and each
// keyed command found there checked against its heading.
#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <set>
#include <string>

#include "tests/ui/ui_test_support.h"
#include "ui/dialogs/settings_dialog_logic.h"
#include "ui/keymap.h"
#include "ui/menu_bar.h"
#include "ui/menu_titles.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// The submenus a menu may hold; each that a menu draws is opened to see its items.
const char* const kSubmenus[] = {"Open Recent", "Import", "Modify", "Sheet Frame", "Expose On",
                                 "Camera",      "Onion Skin", "Frame Rate"};

std::string Joined(const std::set<std::string>& menus) {
  std::string text;
  for (const std::string& m : menus) text += (text.empty() ? "" : ", ") + m;
  return text;
}

TEST(MenuHeadings, EveryKeyedCommandIsHeadedByAMenuThatShowsIt) {
  test::ImGuiScope scope;
  ApplyTheme(kThemeDark);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1280, 800);
  auto app = test::FilmApp();
  app->requests.inbetween.inbetweenAvailable = true;  // Generate Inbetweens shows only then
  auto frame = [&] { test::Frame([&] { DrawMenuBar(*app); }); };
  auto press = [&](float x, float y) {
    io.AddMousePosEvent(x, y);
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    io.AddMouseButtonEvent(0, false);
    frame();
    frame();
  };
  auto click = [&](const std::string& name) {
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect(name, a, b)) << name;
    press((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
  };
  std::map<std::string, std::set<std::string>> shownIn;  // command id -> the menus that show it
  auto collect = [&](const char* menu) {
    for (const KeyCommandRow& row : Keymap::CommandTable()) {
      UiPoint a, b;
      if (LookUpUiRect(std::string("menu.") + row.id, a, b)) shownIn[row.id].insert(menu);
    }
  };
  frame();
  frame();
  for (const char* menu : kMenuBarTitles) {
    // A press far from the bar shuts the last menu; two frames more and nothing of it is found.
    press(640.0f, 700.0f);
    frame();
    click(std::string("menu.") + menu);
    collect(menu);
    for (const char* sub : kSubmenus) {
      UiPoint a, b;
      if (!LookUpUiRect(std::string("menu.") + sub, a, b)) continue;  // not in this menu
      click(std::string("menu.") + sub);
      collect(menu);
    }
  }
  EXPECT_GE(shownIn.size(), 30u) << "the menus were not walked";
  for (const KeyCommandRow& row : Keymap::CommandTable()) {
    const auto it = shownIn.find(row.id);
    if (it == shownIn.end()) continue;  // only its key reaches it
    EXPECT_EQ(it->second.count(row.group), 1u)
        << row.label << " is under " << KeyRowHeading(row) << " in Preferences > Keyboard but shown in "
        << Joined(it->second);
  }
  const std::set<std::string> edit = {kMenuEdit};
  EXPECT_EQ(shownIn["file.prefs"], edit);
  EXPECT_EQ(KeyRowHeading(Keymap::CommandTable()[std::size_t(kCmdFilePrefs)]), "EDIT");
}

}  // namespace
}  // namespace velmo
