// Every shortcut of the key map pressed, as real key events through a private interface context,
// while something stands over the editor: the start screen, a menu popup, a modal dialog, the
// lesson card. Each one either does what it does with nothing over the editor, or is refused with
// a line the user sees that names it. Over the start screen, a popup and the lesson card nothing
// is refused.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "ui/dialogs/dialogs.h"
#include "ui/keymap.h"
#include "ui/shortcut_dispatch.h"
#include "ui/shortcut_gate.h"
#include "ui/shortcut_refusal.h"
#include "ui/start_screen.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"
#include "shortcut_effects.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

enum class Over { kStartScreen, kMenu, kDialog, kLessonCard };

struct CoverCase {
  const char* name;
  Over over;
  bool mayRefuse;
};

constexpr const char* kMenuPopup = "##test-menu";

class ShortcutCovers : public ::testing::Test {
 protected:
  void SetUp() override {
    Keymap::ResetAll();
    Keymap::SetSuspended(false);
    for (int c = 0; c < 3; ++c) Keymap::SetConditionEnabled(c, true);
    LessonLibrary& library = Lessons();
    library.scanned = true;
    Lesson lesson;
    lesson.name = "Card";
    LessonStep step;
    step.say = {"Read this."};
    lesson.steps = {step};
    library.lessons = {lesson};
  }
  void TearDown() override {
    Lessons() = LessonLibrary{};
    Keymap::ResetAll();
  }

  // One interface frame in the chrome's order: the shortcuts first, then what stands over the
  // editor, then the refusal line.
  void Frame(AppState& app, Over over, bool shown) {
    test::Frame([&] {
      DispatchShortcuts(app);
      switch (over) {
        case Over::kStartScreen: DrawStartScreen(app); break;
        case Over::kMenu:
          if (shown && !ImGui::IsPopupOpen(kMenuPopup)) ImGui::OpenPopup(kMenuPopup);
          if (ImGui::BeginPopup(kMenuPopup)) {
            ImGui::TextUnformatted("An item");
            if (!shown) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
          }
          break;
        case Over::kDialog: DrawDialogs(app); break;
        case Over::kLessonCard: DrawTutorialOverlay(app); break;
      }
      DrawShortcutRefusal(app);
    });
  }

  void Show(AppState& app, Over over, bool shown) {
    switch (over) {
      case Over::kStartScreen: app.requests.startup.startScreenShown = shown; break;
      case Over::kDialog: app.requests.preferences.aboutDialogOpen = shown; break;
      case Over::kLessonCard:
        if (shown) {
          ASSERT_TRUE(StartLesson(app, 0));
        } else {
          StopLesson(app);
        }
        break;
      case Over::kMenu: break;
    }
    for (int i = 0; i < 3; ++i) Frame(app, over, shown);
  }

  static void Chord(const velmo::Chord& chord, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, down && chord.ctrl);
    io.AddKeyEvent(ImGuiMod_Shift, down && chord.shift);
    io.AddKeyEvent(ImGuiMod_Alt, down && chord.alt);
    io.AddKeyEvent(ImGuiKey(chord.key), down);
  }

  test::ImGuiScope scope_;
};

TEST_F(ShortcutCovers, EveryShortcutIsDoneOrRefusedInSight) {
  const CoverCase covers[] = {
      {"the start screen", Over::kStartScreen, false},
      {"a menu popup", Over::kMenu, false},
      {"a modal dialog", Over::kDialog, true},
      {"the lesson card", Over::kLessonCard, false},
  };
  for (const CoverCase& cover : covers) {
    for (const test::CommandCase& c : test::ShortcutEffects()) {
      const KeyCommandRow& row = Keymap::CommandTable()[std::size_t(c.command)];
      const velmo::Chord chord = Keymap::GetChord(c.command, kSlotPrimary);
      if (!chord.Bound()) continue;  // no key to press
      SCOPED_TRACE(std::string(row.id) + " over " + cover.name);
      auto app = test::ShortcutStartApp();
      ShowShortcutRefusal("", 0.0);
      Show(*app, cover.over, true);
      ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size > 0, cover.over != Over::kLessonCard);
      if (cover.over == Over::kStartScreen) {
        ASSERT_TRUE(StartScreenShowing());
      }

      Chord(chord, true);
      Frame(*app, cover.over, true);
      const bool done = c.check(*app);
      const std::string refusal = ShortcutRefusalShown(ImGui::GetTime());
      UiPoint a, b;
      const bool refusalDrawn = LookUpUiRect(kShortcutRefusalRect, a, b);
      Chord(chord, false);
      Frame(*app, cover.over, true);

      if (cover.mayRefuse && !done) {
        EXPECT_NE(refusal.find(row.label), std::string::npos) << "refused without saying so: '" << refusal << "'";
        EXPECT_TRUE(refusalDrawn) << "the refusal line was not drawn";
      } else {
        EXPECT_TRUE(done) << "the shortcut did nothing" << (refusal.empty() ? "" : ": ") << refusal;
      }
      // A dialog opened over the start screen must not wait unseen behind it.
      if (cover.over == Over::kStartScreen && ShortcutOpensDialog(c.command)) {
        EXPECT_FALSE(app->requests.startup.startScreenShown);
      }

      Show(*app, cover.over, false);
      app->requests.newProject.newDialogOpen = app->requests.preferences.prefsDialogOpen = false;
      app->requests.inbetween.generatePopupOpen = false;
      Frame(*app, cover.over, false);
    }
  }
}

// The refusal line names the last key that did nothing: a view key that then acts under the same
// dialog takes it down, and a refused key after that brings it back.
TEST_F(ShortcutCovers, AKeyThatActsTakesTheRefusalDown) {
  auto app = test::ShortcutStartApp();
  ShowShortcutRefusal("", 0.0);
  Show(*app, Over::kDialog, true);
  auto press = [&](std::int32_t command) {
    const velmo::Chord chord = Keymap::GetChord(command, kSlotPrimary);
    ASSERT_TRUE(chord.Bound()) << command;
    Chord(chord, true);
    Frame(*app, Over::kDialog, true);
    Chord(chord, false);
    Frame(*app, Over::kDialog, true);
  };
  UiPoint a, b;
  press(kCmdEditUndo);
  EXPECT_NE(ShortcutRefusalShown(ImGui::GetTime()).find("Undo"), std::string::npos);
  app->requests.view.viewRequest = ViewRequest::kNone;
  press(kCmdViewFit);
  EXPECT_EQ(app->requests.view.viewRequest, ViewRequest::kFit) << "the view key did not act";
  EXPECT_EQ(ShortcutRefusalShown(ImGui::GetTime()), "");
  EXPECT_FALSE(LookUpUiRect(kShortcutRefusalRect, a, b)) << "the stale line is still drawn";
  press(kCmdEditRedo);
  EXPECT_NE(ShortcutRefusalShown(ImGui::GetTime()).find("Redo"), std::string::npos);
  EXPECT_TRUE(LookUpUiRect(kShortcutRefusalRect, a, b));
}

// A text field that has the keys types them, all but the function keys: F11 still goes through,
// B does not pick the Brush.
TEST_F(ShortcutCovers, ATextFieldKeepsItsKeysButTheFunctionKeys) {
  auto app = test::ShortcutStartApp();
  char text[32] = "";
  bool focus = true;
  auto frame = [&] {
    test::Frame([&] {
      DispatchShortcuts(*app);
      ImGui::Begin("field");
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      ImGui::InputText("##name", text, sizeof text);
      ImGui::End();
    });
  };
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  for (const std::int32_t command : {kCmdToolBrush, kCmdViewFull}) {
    const velmo::Chord chord = Keymap::GetChord(command, kSlotPrimary);
    Chord(chord, true);
    frame();
    Chord(chord, false);
    frame();
  }
  EXPECT_EQ(app->requests.tool.activeTool, Tool::kLine) << "B went past the field";
  EXPECT_TRUE(app->requests.view.fullscreenRequested) << "F11 stopped at the field";
}

// Fullscreen is never held back: the window is not the film.
TEST_F(ShortcutCovers, FullscreenGoesThroughEveryCover) {
  for (const KeyCover cover :
       {KeyCover::kNone, KeyCover::kStartScreen, KeyCover::kPopup, KeyCover::kDialog, KeyCover::kTextField})
    EXPECT_NE(RouteShortcut(kCmdViewFull, cover, true), ShortcutRoute::kRefuse) << int(cover);
  EXPECT_EQ(RouteShortcut(kCmdToolBrush, KeyCover::kTextField, false), ShortcutRoute::kToTextField);
  EXPECT_EQ(RouteShortcut(kCmdFileNew, KeyCover::kStartScreen, false), ShortcutRoute::kDispatchClosingPopups);
}

}  // namespace
}  // namespace velmo
