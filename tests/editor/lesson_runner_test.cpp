// The lesson runner driven by recorded state changes, as a user's actions would make them: each
// step's condition, its baseline, and moving back and forth.
#include "editor/lesson_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/lesson_library.h"
#include "editor/lesson_step_hint.h"
#include "editor_film.h"
#include "model/command.h"

namespace velmo {
namespace {

// An undoable edit that changes nothing, with the label an action would give it.
class LabelledEdit : public Command {
 public:
  explicit LabelledEdit(const char* label) : label_(label) {}
  Status Apply(Document&) override { return kOk; }
  Status Revert(Document&) override { return kOk; }
  const char* Label() const override { return label_; }
  std::uint64_t Bytes() const override { return 16; }

 private:
  const char* label_;
};

Lesson MakeLesson(const char* name, std::vector<std::pair<const char*, const char*>> steps) {
  Lesson lesson;
  lesson.name = name;
  for (const auto& [say, until] : steps) {
    LessonStep step;
    step.say.push_back(say);
    step.until = until;
    lesson.steps.push_back(step);
  }
  return lesson;
}

class LessonRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<AppState>();
    test::BuildFilm(app_->editor, {"a"}, {12});
    LessonLibrary& library = Lessons();
    library.scanned = true;  // no folder is read
    library.lessons = {MakeLesson("Walk", {{"draw", "stroke"},
                                           {"step", "frame 1"},
                                           {"read", ""},
                                           {"brush", "tool brush"},
                                           {"play", "playing"},
                                           {"stop", "stopped"},
                                           {"erase", "did erase"}}),
                       MakeLesson("Broken", {})};
    library.lessons[1].error = "no [step] in the file";
    StopLesson(*app_);
  }
  void TearDown() override {
    StopLesson(*app_);
    Lessons() = LessonLibrary{};
  }
  void Push(const char* label) { app_->editor.history.Push(std::make_unique<LabelledEdit>(label)); }
  std::int32_t Step() const { return app_->requests.lesson.lessonStep; }

  std::unique_ptr<AppState> app_;
};

TEST_F(LessonRunnerTest, StartAndStopPublishTheLesson) {
  EXPECT_FALSE(StartLesson(*app_, -1));
  EXPECT_FALSE(StartLesson(*app_, 2));
  EXPECT_FALSE(StartLesson(*app_, 1));  // a lesson with an error cannot start
  EXPECT_EQ(app_->requests.lesson.lessonStep, -1);
  ASSERT_TRUE(StartLesson(*app_, 0));
  EXPECT_EQ(app_->requests.lesson.lessonName, "Walk");
  EXPECT_EQ(Step(), 0);
  StopLesson(*app_);
  EXPECT_EQ(app_->requests.lesson.lessonName, "");
  EXPECT_EQ(Step(), -1);
  EXPECT_FALSE(AdvanceLesson(*app_));
}

TEST_F(LessonRunnerTest, Preview) {
  const LessonPreview walk = LessonPreviewText(0);
  EXPECT_EQ(walk.name, "Walk");
  EXPECT_EQ(walk.firstParagraph, "draw");
  EXPECT_EQ(walk.error, "");
  const LessonPreview broken = LessonPreviewText(1);
  EXPECT_EQ(broken.firstParagraph, "");
  EXPECT_EQ(broken.error, "no [step] in the file");
  const LessonPreview none = LessonPreviewText(5);
  EXPECT_TRUE(none.name.empty() && none.firstParagraph.empty() && none.error.empty());
}

TEST(LessonHint, SaysWhereAControlOutOfSightIs) {
  EXPECT_EQ(HiddenPointHint("tool.marquee"),
            "The Marquee tool is scrolled out of sight: scroll the dock until the Tools panel shows it.");
  EXPECT_NE(HiddenPointHint("tool.text").find("The Text tool"), std::string::npos);
  for (const char* other : {"palette.swatch3", "tool.", "tool.nosuch", ""})
    EXPECT_NE(HiddenPointHint(other).find("scroll the panel it sits in"), std::string::npos) << other;
}

TEST_F(LessonRunnerTest, RunsToTheEndOverRecordedStateChanges) {
  AppState& app = *app_;
  app.requests.tool.activeTool = Tool::kEraser;
  Push("Paint Stroke");  // before the lesson: does not count
  ASSERT_TRUE(StartLesson(app, 0));
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 0);
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);  // undo never finishes a stroke step
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 0);
  Push("Fill");  // any new edit does, not only a stroke
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 1);

  AdvanceLesson(app);
  EXPECT_EQ(Step(), 1);
  app.editor.playhead = 1;  // "frame 1" is the second frame
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 2);

  for (int i = 0; i < 3; ++i) AdvanceLesson(app);  // no condition: only Next moves on
  EXPECT_EQ(Step(), 2);
  LessonStepNext(app);
  EXPECT_EQ(Step(), 3);

  AdvanceLesson(app);
  EXPECT_EQ(Step(), 3);
  app.requests.tool.activeTool = Tool::kBrush;
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 4);

  app.requests.playback.playing = true;
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 5);
  app.requests.playback.playing = false;
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 6);

  AdvanceLesson(app);  // takes the baseline
  Push("Paint Stroke");
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 6);  // "did erase" wants an edit labelled with it
  Push("Erase");
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 7);
  EXPECT_TRUE(LessonComplete());
  EXPECT_EQ(app.requests.lesson.lessonName, "Walk");
}

TEST_F(LessonRunnerTest, BackRetakesTheBaseline) {
  AppState& app = *app_;
  ASSERT_TRUE(StartLesson(app, 0));
  AdvanceLesson(app);
  Push("Paint Stroke");
  AdvanceLesson(app);
  ASSERT_EQ(Step(), 1);
  LessonStepBack(app);
  EXPECT_EQ(Step(), 0);
  AdvanceLesson(app);
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 0);  // the earlier stroke does not count again
  Push("Paint Stroke");
  AdvanceLesson(app);
  EXPECT_EQ(Step(), 1);
  LessonStepBack(app);
  LessonStepBack(app);
  EXPECT_EQ(Step(), 0);  // never before the first step
  for (int i = 0; i < 20; ++i) LessonStepNext(app);
  EXPECT_EQ(Step(), 7);  // never past the end
}

// "frame 1" asks for one step, wherever the playhead stood when the step began: forward, or back
// where forward has nowhere to go (the film's last frame).
TEST_F(LessonRunnerTest, AFrameStepCountsFromWhereThePlayheadStood) {
  AppState& app = *app_;
  struct Case {
    std::int32_t from, to;
    bool done;
  };
  const Case cases[] = {{0, 1, true}, {5, 6, true}, {10, 11, true}, {5, 1, false}, {5, 4, true},
                        {11, 10, true}, {5, 7, false}, {5, 3, false}, {5, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    app.editor.playhead = c.from;
    ASSERT_TRUE(StartLesson(app, 0));
    Push("Paint Stroke");
    AdvanceLesson(app);
    ASSERT_EQ(Step(), 1);  // "frame 1", entered where the playhead stands
    AdvanceLesson(app);
    app.editor.playhead = c.to;
    AdvanceLesson(app);
    EXPECT_EQ(Step(), c.done ? 2 : 1);
  }
}

// A step asking for what is already so is never shown: Next, the start of a lesson and a step
// done by hand all pass over it, and Back passes over it to a step there is still to do.
TEST_F(LessonRunnerTest, AStepAlreadyDoneIsPassedOver) {
  AppState& app = *app_;
  Lessons().lessons.push_back(MakeLesson("Drawing", {{"look", ""}, {"brush", "tool brush"}, {"draw", "stroke"},
                                                     {"stop", "stopped"}, {"end", ""}}));
  Lessons().lessons.push_back(MakeLesson("Brush first", {{"brush", "tool brush"}, {"draw", "stroke"}}));
  struct Case {
    const char* name;
    Tool tool;
    std::int32_t afterNext;  // the step shown after Next on the first step
  };
  const Case cases[] = {{"the brush already in hand", Tool::kBrush, 2}, {"the eraser in hand", Tool::kEraser, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.requests.tool.activeTool = c.tool;
    app.requests.playback.playing = false;
    ASSERT_TRUE(StartLesson(app, 2));
    AdvanceLesson(app);
    ASSERT_EQ(Step(), 0);
    LessonStepNext(app);
    EXPECT_EQ(Step(), c.afterNext) << "right after Next, before any frame";
    AdvanceLesson(app);
    EXPECT_EQ(Step(), c.afterNext);
    app.requests.tool.activeTool = Tool::kBrush;
    AdvanceLesson(app);
    EXPECT_EQ(Step(), 2);
    Push("Paint Stroke");  // the stroke done, the "stopped" step after it already holds
    AdvanceLesson(app);
    EXPECT_EQ(Step(), 4);
    LessonStepBack(app);  // over "stopped" and back to the stroke, still to do again
    EXPECT_EQ(Step(), 2);
    LessonStepBack(app);  // over the brush, in hand: the first step
    EXPECT_EQ(Step(), 0);
  }
  app.requests.tool.activeTool = Tool::kBrush;
  ASSERT_TRUE(StartLesson(app, 3));
  EXPECT_EQ(Step(), 1) << "a lesson whose first step holds starts past it";
}

// Every kind of step, fed the state changes a user's actions make, one look (a frame of the
// overlay) after each: whether the step counts what was done. A state the step asks for counts
// whenever it is so; an action counts when it is seen done after the step began, from wherever
// the user stands, never a distance from where the step began nor an older edit brought back.
TEST_F(LessonRunnerTest, EachKindOfStepCountsWhatTheUserDid) {
  using Change = std::function<void(AppState&)>;
  const auto to = [](std::int32_t frame) -> Change { return [frame](AppState& a) { a.editor.playhead = frame; }; };
  const auto push = [](const char* label) -> Change {
    return [label](AppState& a) { a.editor.history.Push(std::make_unique<LabelledEdit>(label)); };
  };
  const auto play = [](bool on) -> Change { return [on](AppState& a) { a.requests.playback.playing = on; }; };
  const auto pick = [](Tool tool) -> Change { return [tool](AppState& a) { a.requests.tool.activeTool = tool; }; };
  const Change undo = [](AppState& a) { ASSERT_EQ(a.editor.history.Undo(a.editor.document), kOk); };
  // The film loses its last frame, as a frame deleted there leaves it: the playhead on it falls back one.
  const Change shorten = [](AppState& a) {
    a.editor.document.CutAt(0)->length -= 1;
    a.editor.document.RecountFrames();
    a.editor.playhead = std::min(a.editor.playhead, a.editor.document.FilmFrameCount() - 1);
  };
  const Change hide = [](AppState& a) { a.editor.document.LayerAt(0)->visible = false; };
  const Change show = [](AppState& a) { a.editor.document.LayerAt(0)->visible = true; };
  struct Row {
    const char* name;
    const char* until;
    std::int32_t from;               // the playhead as the step begins (a 12-frame film)
    std::vector<const char*> before;  // edits pushed before the step began
    std::vector<std::vector<Change>> looks;  // the changes before each look
    bool counts;
    bool playingAtStart = false;
  };
  const std::vector<Row> rows = {
      // frame N: single-frame moves one way, one after another, from wherever the playhead is.
      {"frame: Right from where the step began", "frame 1", 0, {}, {{to(1)}}, true},
      {"frame: a click on frame 5's cell, then Right", "frame 1", 0, {}, {{to(4)}, {to(5)}}, true},
      {"frame: a click on a far cell alone", "frame 1", 0, {}, {{to(4)}}, false},
      {"frame: End, then Left from the last frame", "frame 1", 3, {}, {{to(11)}, {to(10)}}, true},
      {"frame: a click on the next cell", "frame 1", 6, {}, {{to(7)}}, true},
      {"frame: playback passing the next frame", "frame 1", 0, {}, {{play(true)}, {to(1)}, {to(2)}, {play(false)}},
       false},
      {"frame: playback stopping a frame on", "frame 1", 0, {}, {{play(true)}, {to(1), play(false)}}, false},
      {"frame: Right after playback stopped", "frame 1", 0, {}, {{play(true)}, {to(3), play(false)}, {to(4)}}, true},
      {"frame: the film shortened under the playhead", "frame 1", 11, {}, {{shorten}}, false},
      {"frame 2: Right twice", "frame 2", 0, {}, {{to(1)}, {to(2)}}, true},
      {"frame 2: Right once", "frame 2", 0, {}, {{to(1)}}, false},
      {"frame 1st (leading digits): Right", "frame 1st", 0, {}, {{to(1)}}, true},
      {"frame 2: a jump, then Right twice", "frame 2", 0, {}, {{to(5)}, {to(6)}, {to(7)}}, true},
      {"frame 2: Right, then Left", "frame 2", 4, {}, {{to(5)}, {to(4)}}, false},
      {"frame 2: Right, a jump, Right", "frame 2", 0, {}, {{to(1)}, {to(6)}, {to(7)}}, false},
      // stroke: any edit pushed after the step began, seen where it shows.
      {"stroke: an edit", "stroke", 0, {}, {{push("Paint Stroke")}}, true},
      {"stroke: an undo of an earlier edit", "stroke", 0, {"Paint Stroke"}, {{undo}}, false},
      {"stroke: on a hidden layer, then the layer shown", "stroke", 0, {}, {{hide}, {push("Paint Stroke")}, {show}},
       false},
      {"stroke: on a hidden layer, shown, then again", "stroke", 0, {},
       {{hide}, {push("Paint Stroke")}, {show}, {push("Paint Stroke")}}, true},
      // did X: an edit pushed after the step began whose own name holds X.
      {"did: the edit named", "did erase", 0, {}, {{push("Erase")}}, true},
      {"did: another edit", "did erase", 0, {}, {{push("Paint Stroke")}}, false},
      {"did: an undo that brings an earlier Erase back under the cursor", "did erase", 0, {"Erase"},
       {{push("Paint Stroke")}, {undo}}, false},
      {"did: the edit named, then another before the next look", "did erase", 0, {},
       {{push("Erase"), push("Paint Stroke")}}, true},
      {"did: the edit named, undone before the next look", "did erase", 0, {"Paint Stroke"}, {{push("Erase"), undo}},
       true},
      // States: counted whenever they are so.
      {"tool: the tool picked", "tool eraser", 0, {}, {{pick(Tool::kEraser)}}, true},
      {"tool: another tool picked", "tool eraser", 0, {}, {{pick(Tool::kFill)}}, false},
      {"playing: Play", "playing", 0, {}, {{play(true)}}, true},
      {"stopped: Stop", "stopped", 0, {}, {{play(false)}}, true, true},
      {"stopped: still playing", "stopped", 0, {}, {{to(3)}}, false, true},
      {"selection: a marquee", "selection", 0, {}, {{[](AppState& a) { a.requests.select.hasSelection = true; }}},
       true},
      {"sheetsel: a block", "sheetsel", 0, {}, {{[](AppState& a) { a.requests.timeline.sheetBlock = {0, 1, 2, 4}; }}},
       true},
      {"clip: a copy of frames", "clip", 0, {},
       {{[](AppState& a) {
         a.editor.clipLayers = 1;
         a.editor.clipFrames = 2;
       }}},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto fresh = std::make_unique<AppState>();
    app_.swap(fresh);
    AppState& app = *app_;
    test::BuildFilm(app.editor, {"a"}, {12});
    app.requests.tool.activeTool = Tool::kBrush;
    for (const char* label : row.before) Push(label);
    app.editor.playhead = row.from;
    app.requests.playback.playing = row.playingAtStart;
    Lessons().lessons.push_back(MakeLesson("Row", {{"do", row.until}, {"after", ""}}));
    ASSERT_TRUE(StartLesson(app, std::int32_t(Lessons().lessons.size()) - 1));
    AdvanceLesson(app);
    ASSERT_EQ(Step(), 0) << "the step counted before anything was done";
    for (const std::vector<Change>& look : row.looks) {
      for (const Change& change : look) change(app);
      AdvanceLesson(app);
    }
    EXPECT_EQ(Step(), row.counts ? 1 : 0);
    StopLesson(app);
    Lessons().lessons.pop_back();
  }
}

// The card's hint for a frame step looks at where the playhead stands now, not where it stood
// when the step began: the last frame reached after the step began is told, and a playhead
// taken off the last frame since is not told to step back.
TEST_F(LessonRunnerTest, AFrameStepsHintLooksAtThePlayheadAsItStands) {
  struct Row {
    const char* name;
    const char* until;
    std::int32_t from;
    std::vector<std::int32_t> moves;  // the playhead at each look
    LessonHintKind kind;
    const char* says;
  };
  const Row rows[] = {
      {"begun mid-film", "frame 1", 4, {}, LessonHintKind::kNone, ""},
      {"the last frame reached after the step began", "frame 1", 4, {11}, LessonHintKind::kStepBack,
       "step one frame back"},
      {"begun on the last frame, then a click mid-film", "frame 1", 11, {5}, LessonHintKind::kNone, ""},
      {"begun on the last frame", "frame 1", 11, {}, LessonHintKind::kStepBack, "step one frame back"},
      {"two to go, one taken to the last frame", "frame 2", 5, {10, 11}, LessonHintKind::kStepBack,
       "step 2 frames back"},
      {"two to go, one taken back from the last frame", "frame 2", 11, {10}, LessonHintKind::kStepBack,
       "step one frame back"},
      {"two to go, room for both", "frame 2", 11, {5}, LessonHintKind::kNone, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AppState& app = *app_;
    app.editor.playhead = row.from;
    Lessons().lessons.push_back(MakeLesson("Row", {{"do", row.until}, {"after", ""}}));
    ASSERT_TRUE(StartLesson(app, std::int32_t(Lessons().lessons.size()) - 1));
    AdvanceLesson(app);
    for (const std::int32_t frame : row.moves) {
      app.editor.playhead = frame;
      AdvanceLesson(app);
    }
    ASSERT_EQ(Step(), 0);
    const LessonHint hint = LessonStepHint(app, row.until, Runner().framesStepped);
    EXPECT_EQ(hint.kind, row.kind);
    EXPECT_NE(hint.text.find(row.says), std::string::npos) << hint.text;
    StopLesson(app);
    Lessons().lessons.pop_back();
  }
}

TEST_F(LessonRunnerTest, Conditions) {
  AppState& app = *app_;
  ASSERT_TRUE(StartLesson(app, 0));
  AdvanceLesson(app);
  app.requests.tool.activeTool = Tool::kNode;
  app.editor.playhead = 12;
  struct Case {
    const char* until;
    bool waits;
    bool holds;
  };
  const Case cases[] = {
      {"", false, false},
      {"next", false, false},
      {"wave hands", false, false},
      {"tool node", true, true},
      {"tool  node  ", true, true},
      {"tool brush", true, false},
      {"tool Node", true, false},  // tool names are exact
      {"tool hammer", true, false},
      {"tool", true, false},
      {"frame 12", true, false},  // a jump of 12 frames is not 12 steps
      {"frame 12th", true, false},
      {"frame", true, false},      // no digits read as 0
      {"frame 99999999999999", true, false},
      {"selection", true, false},
      {"sheetsel", true, false},
      {"clip", true, false},
      {"stroke", true, false},
      {"did", true, false},
      {"toolbox", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepWaitsForAction(c.until), c.waits) << c.until;
    EXPECT_EQ(EvalLessonCondition(app, c.until), c.holds) << c.until;
  }
  app.requests.select.hasSelection = true;
  app.requests.timeline.sheetBlock = {0, 1, 3, 5};
  app.editor.clipLayers = 1;
  app.editor.clipFrames = 2;
  for (const char* until : {"selection", "sheetsel", "clip"}) EXPECT_TRUE(EvalLessonCondition(app, until)) << until;
  // An edit counts once the runner has looked at it, for the step it was made in.
  for (const char* until : {"stroke", "did", "did MERGE", "did down", "did merge up"}) {
    ASSERT_TRUE(StartLesson(app, 0));
    Push("Merge Down");
    EXPECT_FALSE(EvalLessonCondition(app, until)) << until << ", before the runner looked";
    WatchLessonStep(app, until);
    EXPECT_EQ(EvalLessonCondition(app, until), std::string(until) != "did merge up") << until;
  }
  app.requests.timeline.sheetBlock = {0, 1, 3, 3};  // no frames: no block
  EXPECT_FALSE(EvalLessonCondition(app, "sheetsel"));
  app.editor.clipFrames = 0;
  EXPECT_FALSE(EvalLessonCondition(app, "clip"));
  ASSERT_EQ(app.requests.clipboard.pixelClip.Resize(2, 2), kOk);
  EXPECT_TRUE(EvalLessonCondition(app, "clip"));
}

}  // namespace
}  // namespace velmo
