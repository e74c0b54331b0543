// Every stock lesson played to its end from every starting state a user can be in when they pick
// it: the first or the last frame, a film of one frame, each tool in hand, each kind of layer
// active. The player does what the card says, as a user would: the action the step asks for
// (through the same shortcuts, strokes and menu commands the editor runs), and when the step does
// not move on, what the card's hint says to do first. It presses Next only on a step that waits for
// nothing: a step that waits for an action must be done, never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/stroke_input.h"
#include "editor/canvas_navigation.h"
#include "editor/clipboards.h"
#include "editor/layer_grouping.h"
#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "editor/lesson_step_hint.h"
#include "editor/selection_actions.h"
#include "editor/stock_lessons.h"
#include "editor/tool_order.h"
#include "model/cut.h"
#include "model/layer.h"
#include "ui/dock_settings.h"
#include "ui/menu_commands.h"
#include "ui/shortcut_dispatch.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

// The canvas sits one to one at the window's origin, so window and canvas points agree.
constexpr std::int32_t kCanvasW = 64, kCanvasH = 48;
const StrokeInputArea kWholeCanvas{0.0f, 0.0f, float(kCanvasW), float(kCanvasH), false};

// Layers "bg", "color", "line" over one cut of `frames` frames.
std::unique_ptr<AppState> FilmOf(std::int32_t frames) {
  auto app = std::make_unique<AppState>();
  Document doc(kCanvasW, kCanvasH);
  for (const char* name : {"bg", "color", "line"}) doc.AddLayer(name);
  doc.AddScene("SCENE 1");
  doc.AddCut("01", frames, 0);
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->editor.activeLayer = 1;
  app->pen.radius = 3.0f;
  return app;
}

struct StartCase {
  const char* name;
  std::int32_t frames = 24;
  std::function<void(AppState&)> setUp;
};

void Press(AppState& app, std::int32_t command) {
  PressedCommands p{};
  p[std::size_t(command)] = true;
  ApplyShortcuts(app, p);
}

// A drag across the sheet with whatever tool is in hand.
void DragOnSheet(AppState& app) {
  auto event = [](PointerKind kind, float x, float y, double t) {
    PointerEvent e;
    e.kind = kind;
    e.source = PointerSource::kMouse;
    e.x = x;
    e.y = y;
    e.pressure = 1.0f;
    e.time = t;
    return e;
  };
  HandleStrokeSamples(app, event(PointerKind::kDown, 8, 8, 0.0), kWholeCanvas);
  for (int i = 1; i <= 10; ++i)
    HandleStrokeSamples(app, event(PointerKind::kMove, 8.0f + 4.0f * float(i), 8.0f + 3.0f * float(i), 0.02 * i),
                        kWholeCanvas);
  HandleStrokeSamples(app, event(PointerKind::kUp, 48, 38, 0.25), kWholeCanvas);
}

// A Shift-drag over the cell at the playhead on the active layer.
void SelectCell(AppState& app) {
  const std::int32_t l = app.editor.activeLayer, f = app.editor.playhead;
  app.requests.timeline.sheetBlock = SheetBlock{l, l + 1, f, f + 1};
}

// A marquee round the canvas's top right corner, away from every drag DragOnSheet makes.
void SelectCorner(AppState& app) {
  SelectionMask& mask = app.requests.select.selection;
  mask.Resize(kCanvasW, kCanvasH);
  std::vector<std::uint8_t> shape;
  SelectionMask::FillRect(shape, kCanvasW, kCanvasH, float(kCanvasW - 6), 0.0f, float(kCanvasW), 4.0f);
  mask.Combine(shape.data(), kCanvasW, kCanvasH, kCombineReplace);
  RefreshSelection(app);
}

// The active layer "color" put in a group of its own, and the group hidden.
void HideInGroup(AppState& app) {
  ASSERT_TRUE(NewGroupFromLayers(app.editor, 1, 2));
  ASSERT_TRUE(SetLayerGroupVisible(app.editor, 0, false));
}

std::int32_t Count(std::string_view until) {
  const std::size_t blank = until.find(' ');
  return blank == std::string_view::npos ? 0 : std::atoi(std::string(until.substr(blank + 1)).c_str());
}

// What the step's text asks for.
void DoTheStep(AppState& app, std::string_view until) {
  const std::string_view word = until.substr(0, until.find(' '));
  if (word == "tool") {
    for (std::int32_t t = 0; t < kToolCount; ++t)
      if (until.substr(5) == ToolInfoFor(t).rectId) PickTool(app, t);
  } else if (word == "frame") {
    for (std::int32_t i = 0; i < Count(until); ++i) Press(app, kCmdPlayNext);
  } else if (word == "playing" || word == "stopped") {
    Press(app, kCmdPlayToggle);
  } else if (word == "stroke" || word == "selection") {
    DragOnSheet(app);
  } else if (word == "sheetsel") {
    SelectCell(app);
  } else if (word == "clip") {
    Press(app, kCmdEditCopy);
    ProcessClipboardRequests(app);
  }
}

// What the card's hint asks for.
void FollowHint(AppState& app, LessonHintKind kind, std::string_view until) {
  switch (kind) {
    case LessonHintKind::kStepBack:
      for (std::int32_t i = 0; i < Count(until); ++i) Press(app, kCmdPlayPrev);
      break;
    case LessonHintKind::kAddFrames: ApplyMenuCommand(app, MenuCommand::kNewCut); break;
    case LessonHintKind::kUnlockLayer: Press(app, kCmdLayerLock); break;
    case LessonHintKind::kPickBrush: Press(app, kCmdToolBrush); break;
    case LessonHintKind::kPickPen: app.pen.mode = kBrushPen; break;  // Ink Pen in the Brush card
    case LessonHintKind::kPickSelectTool: Press(app, kCmdToolMarquee); break;
    case LessonHintKind::kShowLayer: Press(app, kCmdLayerVisible); break;
    case LessonHintKind::kShowGroup: {  // the box before the group's name
      const Layer* layer = app.editor.document.LayerAt(app.editor.activeLayer);
      LayerGroup* group = app.editor.document.LayerGroupById(layer->group);
      group->visible = true;
      break;
    }
    case LessonHintKind::kLayerOpacity: app.editor.document.LayerAt(app.editor.activeLayer)->opacity = 1.0f; break;
    case LessonHintKind::kBrushOpacity:  // the Brush card's sliders
      app.pen.opacity = 1.0f;
      app.pen.flow = 1.0f;
      break;
    case LessonHintKind::kDropSelection:
      Press(app, kCmdSelNone);
      ProcessSelectionRequests(app);
      break;
    case LessonHintKind::kFindPaper:
      ApplyMenuCommand(app, MenuCommand::kFit);
      static_cast<void>(HandleCanvasNavigation(app, NavigationMouse{}));
      break;
    case LessonHintKind::kSelectFirst: SelectCell(app); break;
    case LessonHintKind::kNone: break;
  }
}

class LessonStartStates : public ::testing::Test {
 protected:
  test::Scratch scratch;
  void SetUp() override {
    Dock() = DockSettings{};
    SetDockIniPathForTest(scratch.File("dock.ini"));
    LessonLibrary& library = Lessons();
    library = LessonLibrary{};
    library.scanned = true;  // the stock texts themselves, no folder
    for (const StockLesson& stock : StockLessons()) {
      Lesson lesson;
      lesson.name = stock.fileName;
      ParseLessonText(stock.text, lesson, nullptr);
      ASSERT_TRUE(lesson.error.empty()) << stock.fileName;
      library.lessons.push_back(std::move(lesson));
    }
  }
  void TearDown() override {
    Lessons() = LessonLibrary{};
    SetDockIniPathForTest("");
    Dock() = DockSettings{};
  }
};

TEST_F(LessonStartStates, EveryLessonFinishesWithoutSkipFromEveryStart) {
  std::vector<StartCase> starts = {
      {"the first frame", 24, [](AppState&) {}},
      {"the last frame", 24, [](AppState& a) { a.editor.playhead = 23; }},
      {"a film of one frame", 1, [](AppState&) {}},
      {"a film of two frames, at its end", 2, [](AppState& a) { a.editor.playhead = 1; }},
      {"a cel layer active", 24, [](AppState& a) { a.editor.document.LayerAt(1)->kind = kLayerCel; }},
      {"a painterly layer active", 24, [](AppState& a) { a.editor.document.LayerAt(1)->kind = kLayerPainterly; }},
      {"a linework layer active", 24, [](AppState& a) { a.editor.document.LayerAt(1)->kind = kLayerLinework; }},
      {"a linework layer and a marker brush", 24,
       [](AppState& a) {
         a.editor.document.LayerAt(1)->kind = kLayerLinework;
         a.pen.mode = kBrushMarker;
       }},
      {"a linework layer and the Fill in hand", 24,
       [](AppState& a) {
         a.editor.document.LayerAt(1)->kind = kLayerLinework;
         a.requests.tool.activeTool = Tool::kFill;
       }},
      {"a locked layer active", 24, [](AppState& a) { a.editor.document.LayerAt(1)->locked = true; }},
      {"a hidden layer active", 24, [](AppState& a) { a.editor.document.LayerAt(1)->visible = false; }},
      {"a hidden group", 24, [](AppState& a) { HideInGroup(a); }},
      {"a fully transparent layer", 24, [](AppState& a) { a.editor.document.LayerAt(1)->opacity = 0.0f; }},
      {"a brush at no opacity", 24, [](AppState& a) { a.pen.opacity = 0.0f; }},
      {"a brush at no flow", 24, [](AppState& a) { a.pen.flow = 0.0f; }},
      {"a selection away from the stroke", 24, [](AppState& a) { SelectCorner(a); }},
      {"a hidden layer and a selection", 24,
       [](AppState& a) {
         a.editor.document.LayerAt(1)->visible = false;
         SelectCorner(a);
       }},
      {"a locked layer at the last frame", 24,
       [](AppState& a) {
         a.editor.document.LayerAt(1)->locked = true;
         a.editor.playhead = 23;
       }},
  };
  for (std::int32_t t = 0; t < kToolCount; ++t)
    starts.push_back({ToolInfoFor(t).rectId, 24, [t](AppState& a) { a.requests.tool.activeTool = Tool(t); }});
  for (const StartCase& start : starts) {
    for (std::int32_t index = 0; index < std::int32_t(Lessons().lessons.size()); ++index) {
      const Lesson& lesson = Lessons().lessons[std::size_t(index)];
      SCOPED_TRACE(lesson.name + " from " + (start.name[0] >= 'a' ? "" : "the tool ") + start.name);
      auto app = FilmOf(start.frames);
      start.setUp(*app);
      ASSERT_TRUE(StartLesson(*app, index));
      std::int32_t done = 0;
      while (!LessonComplete() && done++ < 64) {
        AdvanceLesson(*app);
        if (LessonComplete()) break;
        const std::int32_t at = Runner().step;
        const std::string until = lesson.steps[std::size_t(at)].until;
        if (!StepWaitsForAction(until)) {
          LessonStepNext(*app);  // "Next", which the card shows on a step that waits for nothing
          continue;
        }
        DoTheStep(*app, until);
        AdvanceLesson(*app);
        // Still there: the card must say what stands in the way, and doing that, then the step
        // again, finishes it. A step may need more than one thing first (a locked linework layer);
        // a try that changed what stands in the way (the eyedropper hands the brush back) is
        // simply tried again.
        for (std::int32_t tries = 0; Runner().step == at && tries < 4; ++tries) {
          const LessonHint hint = LessonStepHint(*app, until, Runner().framesStepped);
          if (hint.kind != LessonHintKind::kNone) {
            EXPECT_FALSE(hint.text.empty());
            FollowHint(*app, hint.kind, until);
            AdvanceLesson(*app);
            if (Runner().step != at) break;
          } else {
            ASSERT_EQ(tries, 0) << "step " << at + 1 << " (" << until
                                << ") cannot be done and the card does not say why";
          }
          DoTheStep(*app, until);
          AdvanceLesson(*app);
        }
        ASSERT_NE(Runner().step, at) << "step " << at + 1 << " (" << until << ") stalls after the card's hint";
      }
      EXPECT_TRUE(LessonComplete());
      StopLesson(*app);
    }
  }
}

// The hint names what to do in words the user can act on, and only while the step is in the way.
TEST_F(LessonStartStates, HintsSayWhatStandsInTheWay) {
  struct Case {
    const char* name;
    std::int32_t frames, at;  // the film's length and the playhead
    const char* until;
    std::function<void(AppState&)> setUp;
    LessonHintKind kind;
    const char* says;
    bool unseen = false;  // a stroke made now would not show
  };
  const Case cases[] = {
      {"a frame to go", 24, 22, "frame 1", {}, LessonHintKind::kNone, ""},
      {"the last frame", 24, 23, "frame 1", {}, LessonHintKind::kStepBack, "Left arrow"},
      {"two frames from the end", 24, 22, "frame 2", {}, LessonHintKind::kStepBack, "step 2 frames back"},
      {"one frame", 1, 0, "frame 1", {}, LessonHintKind::kAddFrames, "Cut > New Cut"},
      {"the brush on a drawing layer", 24, 0, "stroke", {}, LessonHintKind::kNone, ""},
      {"the marquee", 24, 0, "stroke", [](AppState& a) { a.requests.tool.activeTool = Tool::kMarquee; },
       LessonHintKind::kPickBrush, "The Marquee tool"},
      {"a locked layer", 24, 0, "stroke", [](AppState& a) { a.editor.document.LayerAt(1)->locked = true; },
       LessonHintKind::kUnlockLayer, "\"color\" is locked"},
      {"a marker on linework", 24, 0, "stroke",
       [](AppState& a) {
         a.editor.document.LayerAt(1)->kind = kLayerLinework;
         a.pen.mode = kBrushMarker;
       },
       LessonHintKind::kPickPen, "Ink Pen"},
      {"a hidden layer", 24, 0, "stroke", [](AppState& a) { a.editor.document.LayerAt(1)->visible = false; },
       LessonHintKind::kShowLayer, "\"color\" is hidden: show it with the first box before its name", true},
      {"a hidden layer and the Lasso", 24, 0, "stroke",
       [](AppState& a) {
         a.editor.document.LayerAt(1)->visible = false;
         a.requests.tool.activeTool = Tool::kLasso;
       },
       LessonHintKind::kShowLayer, "is hidden", true},
      {"a hidden group", 24, 0, "stroke", [](AppState& a) { HideInGroup(a); }, LessonHintKind::kShowGroup,
       "is in the hidden group", true},
      {"a fully transparent layer", 24, 0, "stroke", [](AppState& a) { a.editor.document.LayerAt(1)->opacity = 0.0f; },
       LessonHintKind::kLayerOpacity, "\"color\" is at 0% opacity", true},
      {"a brush at no opacity", 24, 0, "stroke", [](AppState& a) { a.pen.opacity = 0.0f; },
       LessonHintKind::kBrushOpacity, "Opacity is at 0%"},
      {"a line at no flow", 24, 0, "stroke",
       [](AppState& a) {
         a.pen.flow = 0.0f;
         a.requests.tool.activeTool = Tool::kLine;
       },
       LessonHintKind::kBrushOpacity, "Flow is at 0%"},
      {"a fill at no brush opacity", 24, 0, "stroke",
       [](AppState& a) {
         a.pen.opacity = 0.0f;
         a.requests.tool.activeTool = Tool::kFill;
       },
       LessonHintKind::kNone, ""},
      {"a selection", 24, 0, "stroke", [](AppState& a) { SelectCorner(a); }, LessonHintKind::kDropSelection,
       "Your selection keeps the stroke out beyond its edge: Select > Deselect (Ctrl+D) drops it."},
      {"a selection and the Lasso", 24, 0, "stroke",
       [](AppState& a) {
         SelectCorner(a);
         a.requests.tool.activeTool = Tool::kLasso;
       },
       LessonHintKind::kPickBrush, "The Lasso tool"},
      {"a selection on linework with the pen", 24, 0, "stroke",
       [](AppState& a) {
         SelectCorner(a);
         a.editor.document.LayerAt(1)->kind = kLayerLinework;
         a.pen.mode = kBrushPen;
       },
       LessonHintKind::kNone, ""},
      {"the paper panned out of sight", 24, 0, "stroke",
       [](AppState& a) {
         a.requests.view.canvasRect = {0.0f, 0.0f, 64.0f, 48.0f};
         a.requests.view.setPanRequested = true;
         a.requests.view.setPanX = 500.0f;
         static_cast<void>(HandleCanvasNavigation(a, NavigationMouse{}));
       },
       LessonHintKind::kFindPaper, "View > Fit Canvas (0)"},
      {"the paper in sight", 24, 0, "stroke",
       [](AppState& a) {
         a.requests.view.canvasRect = {0.0f, 0.0f, 64.0f, 48.0f};
         static_cast<void>(HandleCanvasNavigation(a, NavigationMouse{}));
       },
       LessonHintKind::kNone, ""},
      {"the brush for a selection", 24, 0, "selection", {}, LessonHintKind::kPickSelectTool, "Marquee (M)"},
      {"the lasso for a selection", 24, 0, "selection", [](AppState& a) { a.requests.tool.activeTool = Tool::kLasso; },
       LessonHintKind::kNone, ""},
      {"a copy of nothing", 24, 0, "clip", {}, LessonHintKind::kSelectFirst, "Shift"},
      {"a copy of a block", 24, 0, "clip", [](AppState& a) { SelectCell(a); }, LessonHintKind::kNone, ""},
      {"a step waiting for Play", 1, 0, "playing", {}, LessonHintKind::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = FilmOf(c.frames);
    app->editor.playhead = c.at;
    if (c.setUp) c.setUp(*app);
    const LessonHint hint = LessonStepHint(*app, c.until, 0);
    EXPECT_EQ(hint.kind, c.kind);
    EXPECT_NE(hint.text.find(c.says), std::string::npos) << hint.text;
    EXPECT_EQ(hint.text.empty(), c.kind == LessonHintKind::kNone);
    EXPECT_EQ(hint.unseen, c.unseen);
  }
}

// A stroke on a hidden layer lands where nobody sees it: the step does not count it, also once the
// layer shows again, and the card says the layer is hidden. The next stroke, which shows, counts.
TEST_F(LessonStartStates, AStrokeThatDoesNotShowDoesNotFinishTheStep) {
  struct Unseen {
    const char* says;
    void (*setUp)(AppState&);
  };
  const Unseen cases[] = {
      {"is hidden", [](AppState& a) { a.editor.document.LayerAt(1)->visible = false; }},
      {"is in the hidden group", [](AppState& a) { HideInGroup(a); }},
      {"is at 0% opacity", [](AppState& a) { a.editor.document.LayerAt(1)->opacity = 0.0f; }},
  };
  for (const Unseen& c : cases) {
    const char* how = c.says;
    SCOPED_TRACE(how);
    auto app = FilmOf(24);
    Layer* color = app->editor.document.LayerAt(1);
    c.setUp(*app);
    ASSERT_TRUE(StartLesson(*app, 0));  // "Your First Animation": a stroke first
    AdvanceLesson(*app);
    ASSERT_EQ(Runner().step, 0);
    DragOnSheet(*app);
    AdvanceLesson(*app);
    EXPECT_EQ(Runner().step, 0) << "a stroke that does not show finished the step";
    const LessonHint hint = LessonStepHint(*app, "stroke", Runner().framesStepped);
    EXPECT_NE(hint.text.find(how), std::string::npos) << hint.text;
    color->visible = true;
    color->opacity = 1.0f;
    if (LayerGroup* group = app->editor.document.LayerGroupById(color->group)) group->visible = true;
    AdvanceLesson(*app);
    EXPECT_EQ(Runner().step, 0) << "the unseen stroke counted once the layer showed";
    DragOnSheet(*app);
    AdvanceLesson(*app);
    EXPECT_EQ(Runner().step, 1);
    StopLesson(*app);
  }
}

}  // namespace
}  // namespace velmo
