// Esc goes to the thing in front and closes only that: every menu, popup, list, dialog and box
// that can stand in front of the editor, opened as a user opens it in the whole chrome pass (with
// the transform box and the Text tool's box after it, as the editor's frame runs them), while a
// lesson runs, a frames selection is held and the keymap binds Esc to Deselect. One Esc must close
// the thing in front (or leave a dialog that does not close on Esc standing) and nothing else:
// the lesson stays on its step, the selection is not dropped, the tool stays.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/escape_route.h"
#include "app/gui/run_frame.h"
#include "app/gui/text_tool_dialog.h"
#include "editor/floating_pixels.h"
#include "editor/plugin_menus.h"
#include "editor/layer_grouping.h"
#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "tests/ui/ui_test_support.h"
#include "ui/chrome.h"
#include "ui/chrome_layout.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dock_settings.h"
#include "ui/keymap.h"
#include "ui/menu_bar.h"
#include "ui/menu_titles.h"
#include "ui/timeline_layout.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

constexpr float kWidth = 1280.0f, kHeight = 800.0f;

class EscapeInFront : public ::testing::Test {
 public:
  void SetUp() override {
    GetChromeRects(chromeBefore_);  // the chrome pass lays out the strips for every later test
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
    app_ = test::FilmApp();
    app_->requests.inbetween.inbetweenAvailable = true;
    Lesson lesson;
    lesson.name = "Esc";
    LessonStep step;
    step.say = {"Read this."};
    lesson.steps = {step, step, step};
    Lessons().scanned = true;
    Lessons().lessons = {lesson};
    ASSERT_TRUE(StartLesson(*app_, 0));
    LessonStepNext(*app_);  // on step 1 of 3: a lesson that moved would show
    // A frames selection, and Esc bound to Deselect: an Esc that leaks past the thing in front
    // drops it.
    app_->requests.timeline.sheetBlock = SheetBlock{0, 2, 0, 4};
    Keymap::EnsureLoaded();
    ASSERT_EQ(Keymap::SetChord(kCmdSelNone, kSlotAlternate, Chord{std::int32_t(ImGuiKey_Escape), 0, 0, 0, 0}),
              kCmdCount);
    app_->requests.tool.activeTool = Tool::kBrush;
    Frames(4);
  }
  void TearDown() override {
    Keymap::ResetAll();
    StopLesson(*app_);
    Lessons() = LessonLibrary{};
    Dock().timelineFolded = false;
    SetChromeRects(chromeBefore_);
  }

  // One frame as the editor runs it: the chrome pass, then the transform box and the Text box.
  void Frame() {
    test::Frame([&] {
      static_cast<void>(RouteEscape(*app_));
      DrawChromePass(*app_, kWidth, kHeight);
      DriveTransformBox(*app_);
      TextToolDialog(*app_);
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Move(float x, float y) {
    ImGui::GetIO().AddMousePosEvent(x, y);
    Frame();
  }
  void Click(float x, float y, int button = 0) {
    Move(x, y);
    ImGui::GetIO().AddMouseButtonEvent(button, true);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(button, false);
    Frames(2);
  }
  void ClickNamed(const std::string& name, int button = 0) {
    UiPoint a, b;
    ASSERT_TRUE(LookUpUiRect(name, a, b)) << name;
    Click((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, button);
  }
  void Escape() {
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    Frame();
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    Frames(2);
  }
  // The dope sheet's geometry as the chrome laid it out this frame.
  TimelineLayout Sheet() {
    FloatRect rects[kChromeRectCount];
    GetChromeRects(rects);
    const FloatRect& t = rects[kRectTimeline];
    TimelineView view = TimelineViewState();
    TimelineLayout layout;
    ComputeTimelineLayout(&app_->editor.document, app_->editor.playhead, view, t.x, t.y, t.width, t.height, layout);
    return layout;
  }
  // The window y of the middle of the row of `layer` (or of group `group`'s header).
  float RowMiddle(const TimelineLayout& layout, std::int32_t layer, std::int32_t group = -1) {
    for (std::int32_t i = 0; i < std::int32_t(layout.rows.size()); ++i) {
      const TimelineRow& row = layout.rows[std::size_t(i)];
      if (row.layer == layer && (layer >= 0 || row.group == group)) return RowY(layout, i - layout.firstRow) + 15.0f;
    }
    ADD_FAILURE() << "no row for layer " << layer << " group " << group;
    return 0.0f;
  }

  test::ImGuiScope scope_;
  std::unique_ptr<AppState> app_;
  FloatRect chromeBefore_[kChromeRectCount];
};

// What Esc must leave as it was.
struct Untouched {
  std::string lesson;
  std::int32_t step = 0;
  Tool tool = Tool::kBrush;
};

struct Row {
  const char* name;
  std::function<void(EscapeInFront&, AppState&)> open;
  std::function<bool(AppState&)> shows;  // the thing stands in front
  bool closes = true;                     // Esc closes it (else it keeps the key and stays)
  bool field = false;                     // a field being typed in: Esc leaves it, no popup closes
};

// A popup stands in front, not a dialog; `depth` popups are open.
bool PopupsAre(int depth) {
  const PopupsOpen open = PopupsOpenNow();
  return open.count == depth && !open.modalInFront;
}

class EscapeRows : public EscapeInFront {
 protected:
  void Check(const Row& row) {
    SCOPED_TRACE(row.name);
    row.open(*this, *app_);
    Frames(2);
    ASSERT_TRUE(row.shows(*app_)) << "the row's thing did not open";
    const int popups = PopupsOpenNow().count;
    const Untouched before{app_->requests.lesson.lessonName, app_->requests.lesson.lessonStep,
                           app_->requests.tool.activeTool};
    ASSERT_EQ(before.step, 1);
    Escape();
    EXPECT_EQ(row.shows(*app_), !row.closes) << (row.closes ? "Esc did not close it" : "Esc closed it");
    if (row.closes && !row.field && popups > 0) {
      EXPECT_EQ(PopupsOpenNow().count, popups - 1) << "Esc closed more than the front";
    }
    EXPECT_EQ(app_->requests.lesson.lessonName, before.lesson) << "the lesson ended behind it";
    EXPECT_EQ(app_->requests.lesson.lessonStep, before.step) << "the lesson moved behind it";
    EXPECT_FALSE(app_->requests.select.deselectRequested) << "the selection was dropped behind it";
    EXPECT_EQ(app_->requests.tool.activeTool, before.tool) << "the tool changed behind it";
  }
};

TEST_F(EscapeRows, EachMenuOfTheMenuBar) {
  for (const char* title : kMenuBarTitles) {
    Check(Row{title, [title](EscapeInFront& f, AppState&) { f.ClickNamed(std::string("menu.") + title); },
              [title](AppState&) { return std::string(OpenMenuTitle()) == title && PopupsAre(1); }});
    Frames(2);
  }
}

// A submenu closes alone: its menu stays open behind it.
TEST_F(EscapeRows, ASubmenuClosesAloneInFrontOfItsMenu) {
  app_->recentProjects = {"/films/one.velmo"};
  Check(Row{"File > Open Recent",
            [](EscapeInFront& f, AppState&) {
              f.ClickNamed("menu.File");
              f.ClickNamed("menu.Open Recent");
            },
            [](AppState&) { return PopupsAre(2); }});
  EXPECT_STREQ(OpenMenuTitle(), "File");
  EXPECT_TRUE(PopupsAre(1));
  Escape();  // the next Esc closes the menu itself, and the lesson still runs
  EXPECT_TRUE(PopupsAre(0));
  EXPECT_EQ(app_->requests.lesson.lessonStep, 1);
}

TEST_F(EscapeRows, EachPopupOfTheDopeSheetAndTheToolbar) {
  std::vector<Row> rows;
  rows.push_back(Row{"a layer's right-click menu",
                     [](EscapeInFront& f, AppState& a) {
                       const TimelineLayout s = f.Sheet();
                       f.Click(s.x + 90.0f, f.RowMiddle(s, a.editor.document.LayerCount() - 1), 1);
                     },
                     [](AppState&) { return PopupsAre(1); }});
  rows.push_back(Row{"a cell's menu",
                     [](EscapeInFront& f, AppState&) {
                       const TimelineLayout s = f.Sheet();
                       f.Click(s.cellsLeft + s.cellWidth * 2.5f, f.RowMiddle(s, 1), 1);
                     },
                     [](AppState&) { return PopupsAre(1); }});
  rows.push_back(Row{"the ruler's menu",
                     [](EscapeInFront& f, AppState&) {
                       const TimelineLayout s = f.Sheet();
                       f.Click(s.cellsLeft + s.cellWidth * 3.5f, s.rulerTop + kTlRulerHeight * 0.5f, 1);
                     },
                     [](AppState&) { return PopupsAre(1); }});
  rows.push_back(Row{"a group header's menu",
                     [](EscapeInFront& f, AppState& a) {
                       ASSERT_TRUE(NewGroupFromLayers(a.editor, 0, 1));
                       f.Frames(2);
                       const TimelineLayout s = f.Sheet();
                       f.Click(s.x + 90.0f, f.RowMiddle(s, -1, 0), 1);
                     },
                     [](AppState&) { return PopupsAre(1); }});
  rows.push_back(Row{"the folded sheet's layer picker",
                     [](EscapeInFront& f, AppState&) {
                       Dock().timelineFolded = true;
                       f.Frames(2);
                       f.ClickNamed("timeline.foldlayer");
                     },
                     [](AppState&) { return PopupsAre(1); }});
  rows.push_back(Row{"the stabiliser list", [](EscapeInFront& f, AppState&) { f.ClickNamed("toolbar.stab"); },
                     [](AppState&) { return PopupsAre(1); }});
  for (const Row& row : rows) {
    Check(row);
    Dock().timelineFolded = false;
    Frames(2);
  }
}

TEST_F(EscapeRows, TheToolbarsFoldedItemsAtANarrowWindow) {
  ImGui::GetIO().DisplaySize = ImVec2(640.0f, kHeight);
  test::Frame([&] { DrawChromePass(*app_, 640.0f, kHeight); });
  test::Frame([&] { DrawChromePass(*app_, 640.0f, kHeight); });
  UiPoint a, b;
  ASSERT_TRUE(LookUpUiRect("toolbar.more", a, b));
  const float x = (a.x + b.x) * 0.5f, y = (a.y + b.y) * 0.5f;
  auto frame = [&] { test::Frame([&] { DrawChromePass(*app_, 640.0f, kHeight); }); };
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(x, y);
  frame();
  io.AddMouseButtonEvent(0, true);
  frame();
  io.AddMouseButtonEvent(0, false);
  frame();
  frame();
  ASSERT_TRUE(PopupsAre(1));
  io.AddKeyEvent(ImGuiKey_Escape, true);
  frame();
  io.AddKeyEvent(ImGuiKey_Escape, false);
  frame();
  EXPECT_TRUE(PopupsAre(0));
  EXPECT_EQ(app_->requests.lesson.lessonStep, 1);
  EXPECT_FALSE(app_->requests.select.deselectRequested);
}

// The popups the editor opens by a flag: Esc closes them and clears the flag, so they stay shut.
TEST_F(EscapeRows, TheGeneratePopupAndTheStartScreen) {
  Check(Row{"Generate Inbetweens",
            [](EscapeInFront&, AppState& a) { ASSERT_TRUE(SetDialogOpen(a, "generate-pop", true)); },
            [](AppState& a) { return a.requests.inbetween.generatePopupOpen && PopupsAre(1); }});
  Check(Row{"the start screen",
            [](EscapeInFront&, AppState& a) { a.requests.startup.startScreenShown = true; },
            [](AppState& a) { return a.requests.startup.startScreenShown && PopupsAre(1); }});
}

// Every modal dialog keeps the Esc from everything behind it; those that close on Esc close.
TEST_F(EscapeRows, EachDialog) {
  const std::vector<std::string> closing = {"recover-dialog", "about-dialog",   "whatsnew-dialog", "update-dialog",
                                            "report-dialog",  "import-video",   "import-gif",      "import-pose",
                                            "quit-dialog",    "import-notice",  "changed-on-disk"};
  // The effect dialog needs an effect: the test build's sample plug-ins.
  ASSERT_GE(app_->pluginRegistry.LoadAll(VELMO_PLUGIN_ROOT, &app_->pluginHostTable, false), 1);
  BuildPluginMenus(app_->pluginRegistry, app_->pluginMenus);
  std::int32_t count = 0;
  const std::string* known = DialogIds(count);
  std::vector<std::string> ids(known, known + count);
  ids.push_back("effect-dialog");
  for (const std::string& id : ids) {
    if (id == "start-screen" || id == "generate-pop" || id == "tutorial") continue;  // rows of their own
    const bool closes = std::find(closing.begin(), closing.end(), id) != closing.end();
    Check(Row{id.c_str(),
              [id](EscapeInFront& f, AppState& a) {
                ASSERT_TRUE(SetDialogOpen(a, id, true)) << id;
                f.Frames(2);
              },
              [id](AppState&) {
                const PopupsOpen open = PopupsOpenNow();
                return open.count >= 1 && open.modalInFront;
              },
              closes});
    // Shut it from outside, as the bridge does, before the next row.
    ASSERT_TRUE(SetDialogOpen(*app_, id, false));
    Frames(3);
    ASSERT_EQ(PopupsOpenNow().count, 0) << id << " stayed open";
  }
}

// A list dropped open in a dialog closes alone; the dialog stays.
TEST_F(EscapeRows, AListInADialogClosesAloneInFrontOfIt) {
  ASSERT_TRUE(SetDialogOpen(*app_, "export-dialog", true));
  Frames(3);
  Check(Row{"the Export dialog's Format list",
            [](EscapeInFront& f, AppState&) { f.ClickNamed("dialog.export-dialog.Format"); },
            [](AppState&) { return PopupsOpenNow().count == 2 && !PopupsOpenNow().modalInFront; }});
  EXPECT_TRUE(app_->requests.exportDialog.exportDialogOpen);
  EXPECT_TRUE(PopupsOpenNow().modalInFront);
  // A field of the dialog being typed in takes the next Esc: it leaves the field, the dialog stays.
  Check(Row{"the Export dialog's path field, typed in",
            [](EscapeInFront& f, AppState&) { f.ClickNamed("dialog.export-dialog.path"); },
            [](AppState&) { return ImGui::GetIO().WantTextInput; }, true, true});
  EXPECT_TRUE(app_->requests.exportDialog.exportDialogOpen);
}

// The Text tool's box and a float in the transform box, in front of the canvas.
TEST_F(EscapeRows, TheTextBoxAndAFloat) {
  Check(Row{"the Text tool's box",
            [](EscapeInFront&, AppState& a) {
              a.requests.tool.activeTool = Tool::kText;
              a.requests.textTool.placing = true;
              a.requests.textTool.anchor = {20.0f, 20.0f};
            },
            [](AppState& a) { return a.requests.textTool.placing; }});
  Document& doc = app_->editor.document;
  Cel* cel = doc.NewCel("A1");
  for (std::int32_t y = 10; y < 20; ++y)
    for (std::int32_t x = 10; x < 20; ++x) cel->raster.SetPixel(x, y, PackRgba(200, 10, 10, 255));
  doc.CutAt(0)->Track(2)->Expose(0, cel->id);
  app_->editor.activeLayer = 2;
  app_->editor.playhead = 0;
  Check(Row{"pixels floating in the transform box",
            [](EscapeInFront& f, AppState& a) {
              a.requests.tool.activeTool = Tool::kTransform;
              f.Frames(2);
              if (!a.requests.floating.floatActive) {
                ASSERT_TRUE(LiftFloat(a));
              }
            },
            [](AppState& a) { return a.requests.floating.floatActive; }});
}

// With nothing in front the lesson takes Esc, and without a lesson the keymap's binding does.
TEST_F(EscapeInFront, WithNothingInFrontTheLessonThenTheKeymapTakeEsc) {
  Escape();
  EXPECT_EQ(app_->requests.lesson.lessonStep, -1);
  EXPECT_FALSE(app_->requests.select.deselectRequested);
  Escape();
  EXPECT_TRUE(app_->requests.select.deselectRequested);
}

// A held Esc's repeats go where its press went: holding it over a menu closes the menu, never
// the lesson behind it.
TEST_F(EscapeInFront, AHeldEscStaysWithWhatItClosed) {
  ClickNamed("menu.File");
  ASSERT_STREQ(OpenMenuTitle(), "File");
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
  Frames(60);  // a second held: the key repeats
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
  Frames(2);
  EXPECT_STREQ(OpenMenuTitle(), "");
  EXPECT_EQ(app_->requests.lesson.lessonStep, 1);
  EXPECT_FALSE(app_->requests.select.deselectRequested);
}

}  // namespace
}  // namespace velmo
