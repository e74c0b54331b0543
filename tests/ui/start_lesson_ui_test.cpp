// The start screen, What's New, the lesson card and Import Pose driven through a private
// interface context with synthetic mouse and key input.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

#include "editor/canvas_navigation.h"
#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "editor/stock_lessons.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "ui/chrome_layout.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/import_pose_dialog.h"
#include "ui/start_screen.h"
#include "ui/toolbar.h"
#include "ui/tutorial_overlay.h"
#include "ui/ui_rect_registry.h"
#include "tests/ui/ui_test_support.h"
#include "ui/whats_new_dialog.h"

namespace velmo {
namespace {

Lesson OneStepLesson(const char* name, const char* until = "") {
  Lesson lesson;
  lesson.name = name;
  LessonStep step;
  step.say = {"Say something."};
  step.until = until;
  lesson.steps = {step, step};
  return lesson;
}

class StartLessonUi : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::FilmApp();
    LessonLibrary& library = Lessons();
    library.scanned = true;
    library.lessons = {OneStepLesson("First"), OneStepLesson("Broken")};
    library.lessons[1].error = "a [step] with nothing to say";
    StopLesson(*app_);
  }
  void TearDown() override {
    // The screens keep a little state between frames: let them see their flags cleared.
    app_->requests.startup.startScreenShown = false;
    app_->requests.imports.packCardOpen = false;
    Frame();
    StopLesson(*app_);
    Lessons() = LessonLibrary{};
  }

  // One interface frame drawing the start screen, What's New, Import Pose and the lesson card.
  void Frame() {
    test::Frame([&] {
      DrawStartScreen(*app_);
      DrawWhatsNewDialog(*app_);
      DrawImportPoseDialog(*app_);
      DrawTutorialOverlay(*app_);
    });
  }
  // Sets the start-screen flag and gives the card the frames it takes to size and centre itself.
  void ShowStartScreen() {
    app_->requests.startup.startScreenShown = true;
    for (int i = 0; i < 3; ++i) Frame();
  }
  void Move(float x, float y) {
    ImGui::GetIO().AddMousePosEvent(x, y);
    Frame();
  }
  void Click(float x, float y) {
    Move(x, y);
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    Frame();
    Frame();
  }
  void ClickNamed(const std::string& name) {
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect(name, a, b)) << name;
    Click((a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  // Whether the popup is open, asked inside a frame at the level the dialogs open theirs, before
  // the screens are drawn in it as every frame draws them (a modal left undrawn for a frame loses
  // the focus, and the interface closes it).
  bool PopupOpen(const char* name) {
    bool open = false;
    test::Frame([&] {
      open = ImGui::IsPopupOpen(name);
      DrawStartScreen(*app_);
      DrawWhatsNewDialog(*app_);
      DrawImportPoseDialog(*app_);
      DrawTutorialOverlay(*app_);
    });
    return open;
  }
  void Key(ImGuiKey key) {
    ImGui::GetIO().AddKeyEvent(key, true);
    Frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    Frame();
  }

  test::ImGuiScope scope_;
  std::unique_ptr<AppState> app_;
};

TEST_F(StartLessonUi, AClickBesideTheStartScreenClosesItWithoutARequest) {
  ShowStartScreen();
  EXPECT_TRUE(StartScreenShowing());
  Click(5, 5);
  EXPECT_FALSE(app_->requests.startup.startScreenShown);
  EXPECT_FALSE(StartScreenShowing());
  EXPECT_FALSE(app_->requests.newProject.newDialogOpen);
  EXPECT_FALSE(app_->requests.file.openRequested);
  EXPECT_TRUE(app_->requests.file.openPath.empty());
}

// F11 goes through the card: the window it stands in grows or shrinks, and it stays centred.
TEST_F(StartLessonUi, StartScreenStaysCentredWhenTheWindowChangesSize) {
  ShowStartScreen();
  for (const ImVec2 size : {ImVec2(1600, 1000), ImVec2(800, 600)}) {
    ImGui::GetIO().DisplaySize = size;
    Frame();
    Frame();
    std::string id;
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(FrontDialogFrame(id, x, y, w, h));
    EXPECT_EQ(id, "start-screen");
    EXPECT_NEAR(x + w / 2, size.x / 2, 1.0f) << size.x;
    EXPECT_NEAR(y + h / 2, size.y / 2, 1.0f) << size.y;
  }
}

TEST_F(StartLessonUi, StartScreenButtonsRaiseTheirRequestsAndLeave) {
  ShowStartScreen();
  ClickNamed(kStartNewRect);
  EXPECT_TRUE(app_->requests.newProject.newDialogOpen);
  EXPECT_FALSE(app_->requests.startup.startScreenShown);

  ShowStartScreen();
  ClickNamed(kStartOpenRect);
  EXPECT_TRUE(app_->requests.file.openRequested);
  EXPECT_FALSE(app_->requests.startup.startScreenShown);

  app_->recentProjects = {"/films/one.velmo", "/films/two.velmo"};
  ShowStartScreen();
  ClickNamed("start.row1");
  EXPECT_EQ(app_->requests.file.openPath, "/films/two.velmo");
  EXPECT_FALSE(app_->requests.startup.startScreenShown);
}

TEST_F(StartLessonUi, TutorialSideStartsALessonAndSkipsOneWithAnError) {
  ShowStartScreen();
  ClickNamed(kStartSwitchRect);
  Frame();
  ClickNamed("start.row1");  // the broken lesson: nothing happens
  EXPECT_TRUE(app_->requests.startup.startScreenShown);
  EXPECT_EQ(Runner().lesson, -1);
  ClickNamed("start.row0");
  EXPECT_FALSE(app_->requests.startup.startScreenShown);
  EXPECT_EQ(app_->requests.lesson.lessonName, "First");
  EXPECT_EQ(app_->requests.lesson.lessonStep, 0);

  // A later showing starts on the recent list again.
  ShowStartScreen();
  UiPoint a, b;
  EXPECT_FALSE(LookUpUiRect("start.row0", a, b));  // no recent projects, so no rows
}

TEST_F(StartLessonUi, WhatsNewWaitsForTheStartScreen) {
  StartupOffers& s = app_->requests.startup;
  s.whatsNewPending = true;
  s.startScreenShown = true;
  Frame();
  Frame();
  EXPECT_FALSE(s.whatsNewOpen);
  EXPECT_TRUE(s.whatsNewPending);
  Click(5, 5);  // the start screen goes; What's New comes in the next frame
  EXPECT_TRUE(s.whatsNewOpen);
  EXPECT_FALSE(s.whatsNewPending);
  EXPECT_TRUE(PopupOpen("What's New###whatsnew-dialog"));
  Key(ImGuiKey_Escape);
  EXPECT_FALSE(s.whatsNewOpen);
  Frame();
  EXPECT_FALSE(PopupOpen("What's New###whatsnew-dialog"));
}

TEST_F(StartLessonUi, FlagsClearedFromOutsideCloseTheirPopups) {
  ShowStartScreen();
  app_->requests.startup.whatsNewOpen = true;
  Frame();
  Frame();
  ASSERT_TRUE(PopupOpen("What's New###whatsnew-dialog"));
  app_->requests.startup.whatsNewOpen = false;  // as the bridge's "set dialog.whatsnew-dialog 0" does
  Frame();
  EXPECT_FALSE(PopupOpen("What's New###whatsnew-dialog"));  // no invisible modal keeps the mouse

  ShowStartScreen();
  ASSERT_TRUE(PopupOpen("###start-screen"));
  app_->requests.startup.startScreenShown = false;
  Frame();
  EXPECT_FALSE(PopupOpen("###start-screen"));
}

TEST_F(StartLessonUi, LessonCardNextDoneAndEscape) {
  app_->requests.view.canvasRect = {0, 0, 800, 600};
  ASSERT_TRUE(StartLesson(*app_, 0));
  Frame();
  Frame();
  ClickNamed(kTutorialNextRect);
  EXPECT_EQ(app_->requests.lesson.lessonStep, 1);
  ClickNamed(kTutorialBackRect);
  EXPECT_EQ(app_->requests.lesson.lessonStep, 0);
  ClickNamed(kTutorialNextRect);
  ClickNamed(kTutorialNextRect);
  EXPECT_EQ(app_->requests.lesson.lessonStep, 2);
  EXPECT_TRUE(LessonComplete());
  ClickNamed(kTutorialDoneRect);
  EXPECT_EQ(app_->requests.lesson.lessonStep, -1);
  EXPECT_EQ(app_->requests.lesson.lessonName, "");

  ASSERT_TRUE(StartLesson(*app_, 0));
  Frame();
  Key(ImGuiKey_Escape);
  EXPECT_EQ(app_->requests.lesson.lessonStep, -1);
}

TEST_F(StartLessonUi, EscapeWithADialogOpenLeavesTheLessonRunning) {
  app_->requests.view.canvasRect = {0, 0, 800, 600};
  ASSERT_TRUE(StartLesson(*app_, 0));
  app_->requests.startup.whatsNewOpen = true;
  Frame();
  Frame();
  Key(ImGuiKey_Escape);  // closes What's New, not the lesson
  EXPECT_FALSE(app_->requests.startup.whatsNewOpen);
  EXPECT_EQ(app_->requests.lesson.lessonStep, 0);
}

TEST_F(StartLessonUi, EscapeWhileTypingLeavesTheLessonRunning) {
  app_->requests.view.canvasRect = {0, 0, 800, 600};
  ASSERT_TRUE(StartLesson(*app_, 0));
  char text[32] = "";
  bool focus = true;
  auto typing = [&] {
    test::Frame([&] {
      ImGui::Begin("field");
      if (focus) ImGui::SetKeyboardFocusHere();
      focus = false;
      ImGui::InputText("##name", text, sizeof text);
      ImGui::End();
      DrawTutorialOverlay(*app_);
    });
  };
  for (int i = 0; i < 3; ++i) typing();  // focus, activate, then the flag reaches io
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
  typing();
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
  typing();
  EXPECT_EQ(app_->requests.lesson.lessonStep, 0);
}

// Esc with the Text tool's box open (its field not taking keys: the user clicked beside it) goes
// to the box, which closes first; the lesson runs on until the next Esc. So does Esc with pixels
// floating in the transform box, which it puts back.
TEST_F(StartLessonUi, EscapeGoesToTheBoxOverTheCanvasBeforeTheLesson) {
  app_->requests.view.canvasRect = {0, 0, 800, 600};
  for (const Tool tool : {Tool::kText, Tool::kTransform}) {
    SCOPED_TRACE(tool == Tool::kText ? "the Text tool's box" : "a float in the transform box");
    ASSERT_TRUE(StartLesson(*app_, 0));
    app_->requests.tool.activeTool = tool;
    app_->requests.textTool.placing = tool == Tool::kText;
    app_->requests.floating.floatActive = tool == Tool::kTransform;
    Frame();
    Key(ImGuiKey_Escape);
    EXPECT_EQ(app_->requests.lesson.lessonStep, 0) << "Esc ended the lesson past the box in front of it";
    // What the box does with the key (app/gui): it is gone, and the next Esc ends the lesson.
    app_->requests.textTool.placing = false;
    app_->requests.floating.floatActive = false;
    Key(ImGuiKey_Escape);
    EXPECT_EQ(app_->requests.lesson.lessonStep, -1);
  }
  app_->requests.tool.activeTool = Tool::kBrush;
}

// At every window width from 900 to 1500 px (in steps of 10) and three heights, with the chrome
// laid out as the editor lays it out and the paper fitted into the canvas, "Your First Animation"
// keeps its card in one place frame after frame, and the card's buttons lie inside it and inside
// the window.
TEST_F(StartLessonUi, TheLessonCardKeepsOnePlaceWithItsButtonsInside) {
  Lesson first;
  for (const StockLesson& stock : StockLessons())
    if (std::string(stock.fileName) == "00 Your First Animation.ini") ParseLessonText(stock.text, first, nullptr);
  ASSERT_FALSE(first.steps.empty());
  Lessons().lessons = {first};
  FloatRect before[kChromeRectCount];
  GetChromeRects(before);
  auto rectOf = [](const char* name) {
    UiPoint a, b;
    EXPECT_TRUE(LookUpUiRect(name, a, b)) << name;
    return FloatRect{a.x, a.y, b.x - a.x, b.y - a.y};
  };
  for (const float height : {700.0f, 800.0f, 900.0f})
    for (float width = 900.0f; width <= 1500.0f; width += 10.0f) {
      SCOPED_TRACE(::testing::Message() << width << " x " << height);
      ImGui::GetIO().DisplaySize = ImVec2(width, height);
      ChromeInputs chrome;
      chrome.width = width;
      chrome.height = height;
      chrome.menuHeight = 21.0f;
      chrome.leftDock = kDockOpenWidth;
      chrome.rightDock = kDockOpenWidth;
      const ChromeLayout layout = ComputeChromeLayout(chrome);
      SetChromeRects(layout.rects);
      SetSheetRect(layout.rects[kRectTimeline]);
      app_->requests.view.canvasRect = layout.rects[kRectHole];
      static_cast<void>(HandleCanvasNavigation(*app_, NavigationMouse{}));
      ASSERT_TRUE(StartLesson(*app_, 0));
      for (int i = 0; i < 3; ++i) Frame();
      const FloatRect card = rectOf(kTutorialCardRect);
      for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        const FloatRect now = rectOf(kTutorialCardRect);
        ASSERT_TRUE(now.x == card.x && now.y == card.y && now.width == card.width && now.height == card.height)
            << "the card moved from [" << card.x << ", " << card.y << ", " << card.width << ", " << card.height
            << "] to [" << now.x << ", " << now.y << ", " << now.width << ", " << now.height << "] at frame " << frame;
      }
      for (const char* button : {kTutorialBackRect, kTutorialNextRect}) {
        const FloatRect b = rectOf(button);
        EXPECT_TRUE(b.x >= card.x && b.y >= card.y && b.x + b.width <= card.x + card.width &&
                    b.y + b.height <= card.y + card.height)
            << button << " [" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "] lies outside the card ["
            << card.x << ", " << card.y << ", " << card.width << ", " << card.height << "]";
        EXPECT_TRUE(b.y + b.height <= height && b.x + b.width <= width) << button << " runs off the window";
      }
      StopLesson(*app_);
      Frame();
    }
  SetChromeRects(before);  // the other cases lay out no chrome
  SetSheetRect(before[kRectTimeline]);
}

// The card keeps to its place in the layout until the user drags it by its title; from then on
// it stays where it was put, also on the next step.
TEST_F(StartLessonUi, ACardDraggedByItsTitleStaysWhereItWasPut) {
  ASSERT_TRUE(StartLesson(*app_, 0));
  for (int i = 0; i < 3; ++i) Frame();
  UiPoint a, b;
  ASSERT_TRUE(LookUpUiRect(kTutorialCardRect, a, b));
  const float x = a.x + 30, y = a.y + 8;  // on the title bar
  Move(x, y);
  ImGui::GetIO().AddMouseButtonEvent(0, true);
  Frame();
  for (int i = 1; i <= 4; ++i) Move(x + 10.0f * float(i), y + 8.0f * float(i));
  ImGui::GetIO().AddMouseButtonEvent(0, false);
  for (int i = 0; i < 3; ++i) Frame();
  LessonStepNext(*app_);
  for (int i = 0; i < 3; ++i) Frame();
  UiPoint c, d;
  ASSERT_TRUE(LookUpUiRect(kTutorialCardRect, c, d));
  EXPECT_FLOAT_EQ(c.x, a.x + 40.0f);
  EXPECT_FLOAT_EQ(c.y, a.y + 32.0f);
}

// A card dragged past an edge of the window stops at it, as the dialogs do: its title bar (to
// drag it back by), its text and its buttons stay inside, whichever way and however far it went.
TEST_F(StartLessonUi, ACardDraggedPastAnEdgeStaysInsideTheWindow) {
  struct Drag {
    const char* way;
    float x, y;  // where the card's top-left corner would go, in window pixels; -1: where it is
  };
  const Drag drags[] = {{"80 px past the left edge", -80, -1}, {"far off the left", -900, -1},
                        {"off the right", 1500, -1},            {"off the top", -1, -300},
                        {"off the bottom", -1, 1200},          {"off the top left", -700, -500}};
  const ImVec2 window = ImGui::GetIO().DisplaySize;
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.way);
    ASSERT_TRUE(StartLesson(*app_, 0));
    for (int i = 0; i < 3; ++i) Frame();
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect(kTutorialCardRect, a, b));
    const float x = a.x + 30, y = a.y + 8;  // on the title bar
    const float dx = d.x == -1 ? 0.0f : d.x - a.x, dy = d.y == -1 ? 0.0f : d.y - a.y;
    Move(x, y);
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    Frame();
    for (int i = 1; i <= 4; ++i) Move(x + dx * float(i) / 4.0f, y + dy * float(i) / 4.0f);
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    for (int i = 0; i < 3; ++i) Frame();
    UiPoint c, e;
    ASSERT_TRUE(LookUpUiRect(kTutorialCardRect, c, e));
    EXPECT_GE(c.x, 0.0f);
    EXPECT_GE(c.y, 0.0f);
    EXPECT_LE(e.x, window.x);
    EXPECT_LE(e.y, window.y);
    StopLesson(*app_);
    for (int i = 0; i < 2; ++i) Frame();
  }
}

// "The Workspace" at its toolbar step names zoom, fit, dimming and turning the paper. In a window
// so narrow that the toolbar folds those behind its "more" button the card says where they went,
// and a step pointing at a folded item frames the "more" button; where everything shows, the card
// says nothing of it.
TEST_F(StartLessonUi, AToolbarStepSaysWhereTheFoldedControlsWent) {
  Lesson workspace;
  for (const StockLesson& stock : StockLessons())
    if (std::string(stock.fileName) == "01 The Workspace.ini") ParseLessonText(stock.text, workspace, nullptr);
  ASSERT_GE(workspace.steps.size(), 4u);
  ASSERT_EQ(workspace.steps[3].point, "strip.toolbar");
  ASSERT_NE(workspace.steps[3].say.front().find("zoom, fit, dimming and turning the paper"), std::string::npos);
  Lesson pointsAtFit = workspace;
  pointsAtFit.steps[3].point = "toolbar.fit";
  Lessons().lessons = {workspace, pointsAtFit};
  struct Case {
    std::int32_t lesson;
    float window;  // wide; the toolbar runs between two open dock columns
    bool folds;
  };
  const Case cases[] = {{0, 768, true}, {0, 853, true}, {0, 960, true}, {0, 1280, false},
                        {1, 768, true}, {1, 1280, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.lesson ? "pointing at toolbar.fit" : "The Workspace") << ", window "
                                      << c.window << " px wide");
    ImGui::GetIO().DisplaySize = ImVec2(c.window, 800);
    const float x = 225, y = 21, width = c.window - 450;
    ASSERT_TRUE(StartLesson(*app_, c.lesson));
    for (int i = 0; i < 3; ++i) LessonStepNext(*app_);
    ASSERT_EQ(app_->requests.lesson.lessonStep, 3);
    std::string said;
    for (int i = 0; i < 4; ++i)
      test::Frame([&] {
        ImGui::LogToBuffer();
        DrawToolbar(*app_, x, y, width);
        RegisterUiRect("strip.toolbar", UiPoint{x, y}, UiPoint{x + width, y + 30});
        DrawTutorialOverlay(*app_);
        said = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
      });
    UiPoint a, b;
    ASSERT_EQ(LookUpUiRect("toolbar.more", a, b), c.folds);
    EXPECT_EQ(LookUpUiRect(kTutorialFoldedRect, a, b), c.folds);
    EXPECT_EQ(said.find("\"More view controls\" button") != std::string::npos, c.folds) << said;
    if (c.lesson == 1) {
      UiPoint want0, want1;
      ASSERT_TRUE(LookUpUiRect(kTutorialPointerRect, a, b));
      ASSERT_TRUE(LookUpUiRect(c.folds ? "toolbar.more" : "toolbar.fit", want0, want1));
      EXPECT_EQ(a.x, want0.x);
      EXPECT_EQ(b.x, want1.x);
    }
    StopLesson(*app_);
    for (int i = 0; i < 3; ++i) Frame();  // the registry forgets this width's rects
  }
}

TEST_F(StartLessonUi, ImportPosePlacesTheChosenPack) {
  const std::string poses = DataFilePath("poses");
  ASSERT_TRUE(RemoveTree(poses));
  ASSERT_TRUE(MakeFolder(poses));
  ASSERT_TRUE(MakeFolder(poses + PathSeparator() + "walk"));
  std::FILE* f = std::fopen((poses + PathSeparator() + "walk" + PathSeparator() + "1.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);  // counted by its name; reading it is the import's business

  ImportRequests& im = app_->requests.imports;
  im.packCardOpen = true;
  im.packMessage = "an old message";
  Frame();
  Frame();
  ClickNamed("dialog.import-pose.Place on active layer");
  EXPECT_TRUE(im.importSequenceRequested);
  EXPECT_TRUE(im.sequenceFromPack);
  EXPECT_EQ(im.importPath, poses + PathSeparator() + "walk");
  EXPECT_EQ(im.packMessage, "");
  EXPECT_TRUE(im.packCardOpen);

  ClickNamed("dialog.import-pose.Close");
  EXPECT_FALSE(im.packCardOpen);
  EXPECT_TRUE(RemoveTree(poses));
}

}  // namespace
}  // namespace velmo
