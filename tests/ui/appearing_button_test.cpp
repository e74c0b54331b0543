// A button that takes the place of the one just clicked does not take the rest of that double
// click: each button the interface replaces in place, double-clicked through a private interface
// context, answers the first click only. A click aimed at the new button afterwards (the pointer
// moved onto it, or a later click once that double click is used up) still works.
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "tests/ui/dialogs/dialog_driver.h"
#include "tests/ui/ui_test_support.h"
#include "ui/appearing_button.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/start_screen.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

bool Inside(const std::string& name, ImVec2 p) {
  UiPoint a, b;
  return LookUpUiRect(name, a, b) && p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
}

ImVec2 Centre(const std::string& name) {
  UiPoint a, b;
  EXPECT_TRUE(LookUpUiRect(name, a, b)) << name;
  return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

// A double click at `at` as a person makes it, one event a frame: press, release, `between`
// frames (the program answers the first click there), press, release. `answer` runs after the
// first release's frame, as the frame's actions would.
void DoubleClick(const std::function<void()>& frame, ImVec2 at, int between, const std::function<void()>& answer) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(at.x, at.y);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  answer();
  for (int i = 0; i < between; ++i) frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  frame();
}

// One click at `at`, the pointer coming from `from` first (a person aiming at it).
void AimedClick(const std::function<void()>& frame, ImVec2 from, ImVec2 at) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(from.x, from.y);
  frame();
  io.AddMousePosEvent(at.x, at.y);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  frame();
}

// Each row: the button double-clicked, what its first click brings in its place, and whether
// the second click was taken. The gap between the clicks runs 1 to 18 frames.
TEST(AppearingButton, TheExportDialogsReplacedButtonsIgnoreTheRestOfTheDoubleClick) {
  struct Row {
    const char* name;
    const char* clicked;
    const char* replacement;
    std::function<void(ExportDialogState&)> answer;  // what the first click's request brings
    std::function<bool(const ExportDialogState&)> taken;
  };
  const Row rows[] = {
      {"Export becomes Cancel once the export runs", "export-dialog.Export", "export-dialog.Cancel",
       [](ExportDialogState& d) {
         d.exportRequested = false;
         d.exportCard.shown = true;
         d.exportCard.total = 24;
       },
       [](const ExportDialogState& d) { return d.exportCard.cancelClicked; }},
      {"Export becomes Overwrite when the target holds frames", "export-dialog.Export", "export-dialog.Overwrite",
       [](ExportDialogState& d) {
         d.exportRequested = false;
         d.exportWarning = "export/ already holds frames";
         d.exportOverwriteOffered = true;
       },
       [](const ExportDialogState& d) { return d.exportRequested || d.exportConfirmed; }},
  };
  for (const Row& row : rows) {
    for (const int between : {1, 2, 9, 18}) {
      SCOPED_TRACE(::testing::Message() << row.name << ", " << between << " frames between the clicks");
      test::ImGuiScope scope;
      ImGui::GetIO().DisplaySize = ImVec2(768.0f, 480.0f);  // the smallest window
      auto app = test::FilmApp();
      ExportDialogState& d = app->requests.exportDialog;
      // Taller than the window, as with an exporter's options: the body scrolls and the footer
      // stands at the window's foot, where the progress card's Cancel comes in Export's place.
      d.exportWholeFilm = false;
      d.exportTitleCard = true;
      d.exportMessage = std::string(40, 'x');
      for (int i = 0; i < 16; ++i) d.exportMessage += " - the frames already written stay on disk, and the rest wait";
      test::DialogDriver driver(*app);
      driver.Open("export-dialog");
      const ImVec2 at = Centre(std::string("dialog.") + row.clicked);
      bool landed = false;
      DoubleClick([&] { driver.Frame(); }, at, between, [&] {
        ASSERT_TRUE(d.exportRequested) << "the first click did not press " << row.clicked;
        row.answer(d);
      });
      landed = Inside(std::string("dialog.") + row.replacement, at);
      ASSERT_TRUE(landed) << row.replacement << " did not come under the pointer: the row shows nothing";
      EXPECT_FALSE(row.taken(d)) << row.replacement << " took the second click of the double click";
      // Used up: a click after it, still without moving, is the user's own.
      driver.Frames(30);
      driver.Click(row.replacement);
      EXPECT_TRUE(row.taken(d)) << "a later click on " << row.replacement << " did nothing";
    }
  }
}

// A button brought by the click of one that stood there (a dialog's answer giving way to a
// progress card's Cancel, Start to Stop): the double click's second press does nothing; the
// pointer moved onto it, the next click works at once.
TEST(AppearingButton, ADialogButtonInThePlaceOfTheOneClicked) {
  test::ImGuiScope scope;
  bool running = false;
  int started = 0, stopped = 0;
  auto frame = [&] {
    test::Frame([&] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("card", nullptr, ImGuiWindowFlags_NoSavedSettings);
      BeginDialogCard("card");
      if (!running) {
        if (DialogButton("Start")) ++started;
      } else if (DialogButton("Stop")) {
        ++stopped;
      }
      EndDialogCard();
      ImGui::End();
    });
  };
  frame();
  frame();
  const ImVec2 at = Centre("dialog.card.Start");
  DoubleClick(frame, at, 2, [&] { running = started == 1; });
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(Inside("dialog.card.Stop", at));
  EXPECT_EQ(stopped, 0) << "Stop took the second half of the double click on Start";
  AimedClick(frame, ImVec2(at.x + 30.0f, at.y + 30.0f), at);
  EXPECT_EQ(stopped, 1) << "a click aimed at Stop did nothing";
  // A button that was already there takes a double click's both clicks as before.
  running = false;
  frame();
  frame();
  const ImVec2 again = Centre("dialog.card.Start");
  AimedClick(frame, ImVec2(again.x + 30.0f, again.y + 30.0f), again);
  EXPECT_EQ(started, 2);
}

// The lesson card's Next becomes Skip on a step that waits for an action; the start screen's
// switch changes sides in its place.
class CardButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::GetIO().DisplaySize = ImVec2(1280.0f, 800.0f);
    app_ = test::FilmApp();
    app_->requests.view.canvasRect = {0, 0, 1000, 700};
    Lesson lesson;
    lesson.name = "Two";
    LessonStep read, act;
    read.say = {"Read this."};
    act.say = {"Pick the eraser."};
    act.until = "tool eraser";
    lesson.steps = {read, act, read};
    Lessons().scanned = true;
    Lessons().lessons = {lesson};
  }
  void TearDown() override {
    app_->requests.startup.startScreenShown = false;
    Frame();
    StopLesson(*app_);
    Lessons() = LessonLibrary{};
  }
  void Frame() {
    test::Frame([&] {
      DrawStartScreen(*app_);
      DrawTutorialOverlay(*app_);
    });
  }

  test::ImGuiScope scope_;
  std::unique_ptr<AppState> app_;
};

TEST_F(CardButtons, NextBecomingSkipIgnoresTheRestOfTheDoubleClick) {
  ASSERT_TRUE(StartLesson(*app_, 0));
  for (int i = 0; i < 3; ++i) Frame();
  const ImVec2 at = Centre(kTutorialNextRect);
  DoubleClick([&] { Frame(); }, at, 2, [] {});
  ASSERT_TRUE(Inside(kTutorialNextRect, at)) << "Skip did not come where Next was: the row shows nothing";
  EXPECT_EQ(app_->requests.lesson.lessonStep, 1) << "Skip took the second click of a double click on Next";
  AimedClick([&] { Frame(); }, ImVec2(at.x + 20.0f, at.y + 20.0f), at);
  EXPECT_EQ(app_->requests.lesson.lessonStep, 2) << "a click aimed at Skip did nothing";
}

TEST_F(CardButtons, TheStartScreensSwitchIgnoresTheRestOfTheDoubleClick) {
  app_->requests.startup.startScreenShown = true;
  for (int i = 0; i < 3; ++i) Frame();
  const ImVec2 at = Centre(kStartSwitchRect);
  DoubleClick([&] { Frame(); }, at, 2, [] {});
  // The lessons' side shows: its one lesson is a row of the list (the recent side has none).
  EXPECT_TRUE(Inside(kStartSwitchRect, at));
  UiPoint a, b;
  EXPECT_TRUE(LookUpUiRect("start.row0", a, b)) << "the switch went back with the second click";
}

}  // namespace
}  // namespace velmo
