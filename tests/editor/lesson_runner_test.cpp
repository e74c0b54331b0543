// The lesson runner driven by recorded state changes, as a user's actions would make them: each
// step's condition, its baseline, and moving back and forth.
#include "editor/lesson_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/lesson_library.h"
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
      {"frame 12", true, true},
      {"frame 12th", true, true},  // leading digits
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
  Push("Merge Down");
  for (const char* until : {"selection", "sheetsel", "clip", "stroke", "did", "did MERGE", "did down"})
    EXPECT_TRUE(EvalLessonCondition(app, until)) << until;
  EXPECT_FALSE(EvalLessonCondition(app, "did merge up"));
  app.requests.timeline.sheetBlock = {0, 1, 3, 3};  // no frames: no block
  EXPECT_FALSE(EvalLessonCondition(app, "sheetsel"));
  app.editor.clipFrames = 0;
  EXPECT_FALSE(EvalLessonCondition(app, "clip"));
  ASSERT_EQ(app.requests.clipboard.pixelClip.Resize(2, 2), kOk);
  EXPECT_TRUE(EvalLessonCondition(app, "clip"));
}

}  // namespace
}  // namespace velmo
