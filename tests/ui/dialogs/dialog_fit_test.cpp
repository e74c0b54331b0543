// Every dialog in a window at its smallest size (and at scale 1.5, and at an ordinary size): its
// frame, title bar to footer, lies inside the window, its answering buttons lie inside the frame
// and answer a click, and a control deep in a body that does not fit is reached by scrolling it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "platform/window.h"
#include "tests/ui/dialogs/dialog_driver.h"
#include "ui/dialogs/dialog_fit.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/settings_dialog_logic.h"
#include "ui/import_pose_dialog.h"
#include "ui/keymap.h"
#include "ui/start_screen.h"
#include "ui/theme.h"
#include "ui/whats_new_dialog.h"

namespace velmo {
namespace {

// ---- The geometry ----

TEST(DialogFit, SizesAreCutToTheAreaLessTheMargins) {
  EXPECT_EQ(FitDialogWidth(540.0f, 1280.0f), 540.0f);
  EXPECT_EQ(FitDialogWidth(600.0f, 500.0f), 500.0f - 2.0f * kDialogMargin);
  EXPECT_EQ(FitDialogMaxHeight(620.0f, 800.0f), 620.0f);
  EXPECT_EQ(FitDialogMaxHeight(620.0f, 480.0f), 480.0f - 2.0f * kDialogMargin);
  EXPECT_EQ(FitDialogMaxHeight(0.0f, 480.0f), 480.0f - 2.0f * kDialogMargin);  // no limit of its own
  EXPECT_EQ(FitDialogMaxHeight(0.0f, 4.0f), 1.0f);
  EXPECT_EQ(DialogBodyMaxHeight(464.0f, 80.0f, 20.0f), 384.0f);
  EXPECT_EQ(DialogBodyMaxHeight(64.0f, 80.0f, 20.0f), 20.0f);  // at least a line
}

TEST(DialogFit, AFrameIsMovedJustInside) {
  struct Case {
    DialogRect frame;
    float x, y;  // where it ends up in a 768 x 480 display
  } cases[] = {
      {{114, 100, 540, 300}, 114, 100},   // inside: left where it is
      {{114, -70, 540, 620}, 114, 0},     // taller than the display: its title bar comes in
      {{114, 300, 540, 300}, 114, 172},   // off the bottom: up to the margin
      {{700, 50, 540, 300}, 220, 50},     // off the right
      {{-40, -40, 300, 200}, 8, 8},       // off the top left
      {{0, 0, 760, 470}, 4, 5},           // nearly as large as the display: centred
  };
  for (const Case& c : cases) {
    const DialogRect at = KeepDialogInside(c.frame, DialogRect{0.0f, 0.0f, 768.0f, 480.0f});
    EXPECT_EQ(at.x, c.x) << c.frame.x << "," << c.frame.y;
    EXPECT_EQ(at.y, c.y) << c.frame.x << "," << c.frame.y;
    EXPECT_EQ(at.width, c.frame.width);
    EXPECT_EQ(at.height, c.frame.height);
  }
  // Below a menu bar 21 px high.
  const DialogRect below = KeepDialogInside(DialogRect{114, 5, 540, 300}, DialogRect{0.0f, 21.0f, 768.0f, 459.0f});
  EXPECT_EQ(below.y, 29.0f);
}

// ---- Every dialog in the window ----

struct WindowAtScale {
  float width, height, scale;
};
// The window at its smallest, the same at scale 1.5 (the interface works in logical pixels, so
// the logical size is the same), and an ordinary window.
const WindowAtScale kSizes[] = {{float(kMinWindowWidth), float(kMinWindowHeight), 1.0f},
                       {float(kMinWindowWidth), float(kMinWindowHeight), 1.5f},
                       {1280.0f, 800.0f, 1.0f}};

struct DialogCase {
  const char* id;
  std::vector<const char*> buttons;  // the answering buttons, in the footer
  const char* deep;                  // a control far down a body that may not fit; null: none
};

const DialogCase kDialogs[] = {
    {"recover-dialog", {"Restore", "Discard", "Not Now"}, nullptr},
    {"new-dialog", {"Create", "Cancel"}, nullptr},
    {"prefs-dialog", {"Save", "Cancel"}, "Reset all keys"},
    {"about-dialog", {"Close"}, nullptr},
    {"whatsnew-dialog", {"Close"}, nullptr},
    {"update-dialog", {"Close"}, "Open the beta page"},
    {"report-dialog", {"Create Report...", "Cancel"}, "project"},
    {"effect-dialog", {"Apply", "Cancel"}, nullptr},
    {"import-video", {"Close"}, nullptr},
    {"import-gif", {"Close"}, nullptr},
    {"import-pose", {"Open the poses folder", "Rescan", "Close"}, nullptr},
    {"import-notice", {"OK"}, nullptr},
    {"export-dialog", {"Overwrite", "Close"}, "Whole film"},
    {"xsheet-dialog", {"Export...", "Close"}, nullptr},
    {"trace-dialog", {"Trace", "Close"}, nullptr},
    {"modify-sel", {"apply", "Cancel"}, nullptr},
    {"canvas-size", {"Resize", "Cancel"}, "anchor8"},
    {"purge-dialog", {"Purge", "Cancel"}, nullptr},
    {"quit-dialog", {"Save", "Don't Save", "Cancel"}, nullptr},
    {"changed-on-disk", {"Overwrite", "Save As...", "Cancel"}, nullptr},
    {"save-progress", {"Cancel"}, nullptr},
    {"load-progress", {"Cancel"}, nullptr},
    {"import-progress", {"Cancel"}, nullptr},
};

class DialogFitInWindow : public ::testing::TestWithParam<WindowAtScale> {
 protected:
  void SetUp() override {
    app = test::FilmApp();
    ApplyTheme(kThemeDark);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(GetParam().width, GetParam().height);
    io.DisplayFramebufferScale = ImVec2(GetParam().scale, GetParam().scale);
    // Each dialog as full as it gets: long texts, a warning and a message, a plug-in effect.
    ExportSettings& r = app->requests;
    PluginMenuEntry effect;
    effect.name = "Blur";
    app->pluginMenus.effectEntries.push_back(effect);
    r.exportDialog.exportWarning = "export already exists - Overwrite replaces it.";
    r.exportDialog.exportOverwriteOffered = true;
    r.exportDialog.exportMessage = "The last export wrote 24 frames.";
    r.exportDialog.exportWholeFilm = false;
    r.exportDialog.exportTitleCard = true;
    r.bugReport.reportMessage = "Your last report is in the folder that just opened.";
    r.trace.traceMessage = "traced 1 cel";
    r.trace.traceThreshold = 96;
    r.purge.purgeCount = 3;
    r.purge.purgeBytes = 1 << 20;
    r.imports.importNoticeTitle = "Import";
    r.imports.importNotice = "There are no pictures in that folder.";
    r.startup.recoveryName = "walk cycle";
  }
  void TearDown() override {
    Keymap::ResetAll();
    Keymap::DropSnapshot();
    Keymap::SetSuspended(false);
    PrefsDialogSession() = PrefsSession{};
  }
  // The frame of the editor that draws dialogs: its menu bar (the dialogs stand below it), the
  // screens drawn beside the pass, then the pass.
  void Frame() {
    test::Frame([&] {
      if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("File")) ImGui::EndMenu();
        ImGui::EndMainMenuBar();
      }
      DrawStartScreen(*app);
      DrawWhatsNewDialog(*app);
      DrawImportPoseDialog(*app);
      DrawDialogs(*app);
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool Control(const DialogCase& c, const char* name, UiPoint& a, UiPoint& b) {
    return LookUpUiRect(std::string("dialog.") + c.id + "." + name, a, b);
  }
  // Wheel steps over the frame until the control lies inside it.
  void ScrollTo(const DialogCase& c, const char* name, const DialogRect& frame) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(frame.x + frame.width * 0.5f, frame.y + frame.height * 0.5f);
    for (int i = 0; i < 200; ++i) {
      UiPoint a, b;
      if (Control(c, name, a, b) && Inside(a, b, frame)) return;
      io.AddMouseWheelEvent(0.0f, -1.0f);
      Frame();
    }
  }
  // A left click in the middle of a control, one event a frame.
  void Click(const DialogCase& c, const char* name) {
    UiPoint a, b;
    ASSERT_TRUE(Control(c, name, a, b)) << name;
    ImGuiIO& io = ImGui::GetIO();
    // Aimed at from beside it, as a person's click comes: a button standing where the last click
    // was, under a pointer that has not moved, waits for it to move (ui/appearing_button.h).
    io.AddMousePosEvent((a.x + b.x) * 0.5f, a.y - 12.0f);
    Frame();
    io.AddMousePosEvent((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    Frame();
    io.AddMouseButtonEvent(0, true);
    Frame();
    io.AddMouseButtonEvent(0, false);
    Frames(2);
  }
  static bool Inside(UiPoint a, UiPoint b, const DialogRect& f) {
    return a.x >= f.x && a.y >= f.y && b.x <= f.x + f.width && b.y <= f.y + f.height;
  }
  test::ImGuiScope scope;
  std::unique_ptr<AppState> app;
};

TEST_P(DialogFitInWindow, EveryDialogAndItsButtonsLieInsideTheWindow) {
  const WindowAtScale size = GetParam();
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(SetDialogOpen(*app, c.id, true));
    if (std::string(c.id).find("progress") != std::string::npos) {
      // The job cards show while their job runs.
      app->requests.file.saveCard.shown = std::string(c.id) == "save-progress";
      app->requests.file.openCard.shown = std::string(c.id) == "load-progress";
      app->requests.imports.sequenceCard.shown = std::string(c.id) == "import-progress";
    }
    Frames(4);
    std::string front;
    DialogRect frame;
    ASSERT_TRUE(FrontDialogFrame(front, frame.x, frame.y, frame.width, frame.height));
    EXPECT_EQ(front, c.id);
    EXPECT_GE(frame.x, 0.0f);
    const float menuBar = ImGui::GetMainViewport()->WorkPos.y;
    ASSERT_GT(menuBar, 0.0f);
    EXPECT_GE(frame.y, menuBar) << "over the menu bar";
    EXPECT_LE(frame.x + frame.width, size.width);
    EXPECT_LE(frame.y + frame.height, size.height);
    for (const char* button : c.buttons) {
      UiPoint a, b;
      ASSERT_TRUE(Control(c, button, a, b)) << button;
      EXPECT_TRUE(Inside(a, b, frame)) << button << " at " << a.y << "-" << b.y << ", the frame " << frame.y << "-"
                                       << frame.y + frame.height;
    }
    if (c.deep != nullptr) {
      ScrollTo(c, c.deep, frame);
      UiPoint a, b;
      ASSERT_TRUE(Control(c, c.deep, a, b)) << c.deep;
      EXPECT_TRUE(Inside(a, b, frame)) << c.deep << " never scrolled into the frame";
    }
    // The last button answers a click where it stands (Cancel, Close, Not Now...): the dialog goes.
    Click(c, c.buttons.back());
    if (std::string(c.id).find("progress") == std::string::npos) {
      Frames(2);
      std::string still;
      DialogRect at;
      EXPECT_FALSE(FrontDialogFrame(still, at.x, at.y, at.width, at.height) && still == c.id) << "still open";
    }
    app->requests.file.saveCard.shown = app->requests.file.openCard.shown = false;
    app->requests.imports.sequenceCard.shown = false;
    ASSERT_TRUE(SetDialogOpen(*app, c.id, false));
    Frames(2);
  }
}

// The start screen and the Generate Inbetweens popup are cards of their own rather than modal
// dialogs; each is named as the dialog in front all the same while it shows, with the frame it
// shows in (which holds its buttons), and is no longer named once it is shut.
TEST_P(DialogFitInWindow, TheStartScreenAndTheGeneratePopupAreNamedAsTheDialogInFront) {
  struct Card {
    const char* id;
    const char* control;  // a control the card publishes
  };
  const Card cards[] = {{"start-screen", kStartNewRect}, {"generate-pop", "dialog.generate-pop.Close"}};
  const WindowAtScale size = GetParam();
  for (const Card& c : cards) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(SetDialogOpen(*app, c.id, true));
    Frames(4);
    std::string front;
    DialogRect frame;
    ASSERT_TRUE(FrontDialogFrame(front, frame.x, frame.y, frame.width, frame.height)) << "no dialog named";
    EXPECT_EQ(front, c.id);
    EXPECT_GE(frame.x, 0.0f);
    EXPECT_GE(frame.y, 0.0f);
    EXPECT_LE(frame.x + frame.width, size.width);
    EXPECT_LE(frame.y + frame.height, size.height);
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect(c.control, a, b)) << c.control;
    EXPECT_TRUE(Inside(a, b, frame)) << c.control;
    ASSERT_TRUE(SetDialogOpen(*app, c.id, false));
    Frames(3);
    EXPECT_FALSE(FrontDialogFrame(front, frame.x, frame.y, frame.width, frame.height)) << front << " still named";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DialogFitInWindow, ::testing::ValuesIn(kSizes), [](const auto& info) {
  return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height)) + "at" +
         std::to_string(int(info.param.scale * 10.0f));
});

}  // namespace
}  // namespace velmo
