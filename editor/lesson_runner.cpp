#include "editor/lesson_runner.h"

#include <array>
#include <cstdlib>

#include "editor/lesson_library.h"
#include "editor/lesson_step_hint.h"
#include "editor/tool_order.h"
#include "io/text_lines.h"

namespace velmo {
namespace {

// Tool names of `until=tool <name>`, by tool number.
constexpr std::array<std::string_view, kToolCount> kLessonToolNames = {
    "brush", "eraser", "fill", "eyedrop", "line", "camera", "marquee",
    "lasso", "wand",   "transform", "pan", "text", "node"};

constexpr std::array<std::string_view, 9> kActionWords = {"tool",      "frame",    "playing", "stopped", "selection",
                                                          "sheetsel",  "clip",     "stroke",  "did"};

std::string_view Argument(std::string_view until) {
  const std::size_t blank = until.find(' ');
  if (blank == std::string_view::npos) return {};
  return TrimBlanks(until.substr(blank + 1));
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < part.size() && Lower(text[i + k]) == Lower(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

// Leading decimal digits; 0 when none. Large numbers saturate rather than overflow.
std::int64_t LeadingNumber(std::string_view s) {
  std::int64_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return INT32_MAX;
  }
  return n;
}

const Lesson* Current() {
  const LessonRunner& r = Runner();
  return LessonAt(r.lesson);
}

// Takes the baseline of the current step.
void Enter(AppState& app) {
  LessonRunner& r = Runner();
  r.baseline = app.editor.history.PushCount();
  r.baseFrame = app.editor.playhead;
  r.entered = true;
}

// Whether the current step's condition holds as it is entered (taking its baseline).
bool DoneOnEntry(AppState& app, const Lesson& lesson) {
  LessonRunner& r = Runner();
  if (r.step < 0 || r.step >= std::int32_t(lesson.steps.size())) return false;
  Enter(app);
  return EvalLessonCondition(app, lesson.steps[std::size_t(r.step)].until);
}

// Moves on from the current step, and on past every step already done as it is entered.
void StepForward(AppState& app, const Lesson& lesson) {
  LessonRunner& r = Runner();
  do ++r.step;
  while (DoneOnEntry(app, lesson));
  r.entered = r.step < std::int32_t(lesson.steps.size());
}

void Publish(AppState& app) {
  const Lesson* lesson = Current();
  app.requests.lesson.lessonName = lesson ? LessonTitle(*lesson) : std::string();
  app.requests.lesson.lessonStep = lesson ? Runner().step : -1;
}

}  // namespace

LessonRunner& Runner() {
  static LessonRunner runner;
  return runner;
}

bool StartLesson(AppState& app, std::int32_t index) {
  const Lesson* lesson = LessonAt(index);
  if (!lesson || !lesson->error.empty()) return false;
  LessonRunner& r = Runner();
  r.lesson = index;
  r.step = -1;
  StepForward(app, *lesson);
  Publish(app);
  return true;
}

void StopLesson(AppState& app) {
  Runner() = LessonRunner{};
  app.requests.lesson.lessonName.clear();
  app.requests.lesson.lessonStep = -1;
}

LessonPreview LessonPreviewText(std::int32_t index) {
  LessonPreview preview;
  const Lesson* lesson = LessonAt(index);
  if (!lesson) return preview;
  preview.name = LessonTitle(*lesson);
  preview.error = lesson->error;
  if (!lesson->steps.empty() && !lesson->steps.front().say.empty()) preview.firstParagraph = lesson->steps.front().say.front();
  return preview;
}

std::string HiddenPointHint(std::string_view point) {
  constexpr std::string_view kTool = "tool.";
  if (point.substr(0, kTool.size()) == kTool) {
    for (std::int32_t t = 0; t < kToolCount; ++t) {
      const ToolInfo& info = ToolInfoFor(t);
      if (point.substr(kTool.size()) == info.rectId)
        return std::string("The ") + info.displayName +
               " tool is scrolled out of sight: scroll the dock until the Tools panel shows it.";
    }
  }
  return "What this step points at is scrolled out of sight: scroll the panel it sits in to bring it back.";
}

bool PointIsOnToolbar(std::string_view point) {
  constexpr std::string_view kItem = "toolbar.";
  return point == "strip.toolbar" || (point.size() > kItem.size() && point.substr(0, kItem.size()) == kItem);
}

bool StepWaitsForAction(std::string_view until) {
  const std::string_view word = LessonStepWord(until);
  for (const std::string_view w : kActionWords)
    if (word == w) return true;
  return false;
}

bool EvalLessonCondition(const AppState& app, std::string_view until) {
  if (!StepWaitsForAction(until)) return false;
  const std::string_view word = LessonStepWord(until);
  const std::string_view arg = Argument(until);
  const ExportSettings& r = app.requests;
  const History& history = app.editor.history;
  if (word == "tool") {
    for (std::size_t i = 0; i < kLessonToolNames.size(); ++i)
      if (arg == kLessonToolNames[i]) return std::int32_t(r.tool.activeTool) == std::int32_t(i);
    return false;
  }
  if (word == "frame") {
    // Either way: at the film's last frame a step forward has nowhere to go, and a step back
    // shows the same thing, a frame of its own to draw on.
    const std::int64_t moved = std::int64_t(app.editor.playhead) - Runner().baseFrame;
    return (moved < 0 ? -moved : moved) == LeadingNumber(arg);
  }
  if (word == "playing") return r.playback.playing;
  if (word == "stopped") return !r.playback.playing;
  if (word == "selection") return r.select.hasSelection;
  if (word == "sheetsel") {
    const SheetBlock& b = r.timeline.sheetBlock;
    return b.layer1 > b.layer0 && b.frame1 > b.frame0;
  }
  if (word == "clip")
    return (app.editor.clipFrames > 0 && app.editor.clipLayers > 0) || r.clipboard.pixelClip.width > 0;
  // The push count never falls on undo, so taking a step back does not finish a step; any new
  // edit does.
  const bool pushed = history.PushCount() > Runner().baseline;
  if (word == "stroke") return pushed;
  if (!pushed) return false;
  const char* label = history.UndoLabel();
  return ContainsIgnoringCase(label ? label : "", arg);
}

bool AdvanceLesson(AppState& app) {
  LessonRunner& r = Runner();
  const Lesson* lesson = Current();
  if (!lesson) {
    if (r.lesson >= 0) StopLesson(app);  // the list changed under it
    return false;
  }
  const std::int32_t count = std::int32_t(lesson->steps.size());
  if (!r.entered && r.step >= 0 && r.step < count && DoneOnEntry(app, *lesson)) StepForward(app, *lesson);
  if (!r.entered) Enter(app);
  if (r.step >= 0 && r.step < count) {
    const std::string& until = lesson->steps[std::size_t(r.step)].until;
    // A stroke on a layer that shows nothing is not the one the step asks for: the count starts
    // again from there, and the card says why (editor/lesson_step_hint.h).
    if (LessonStepWord(until) == "stroke" && LessonStepHint(app, until, r.baseFrame).unseen)
      r.baseline = app.editor.history.PushCount();
    if (EvalLessonCondition(app, until)) StepForward(app, *lesson);
  }
  Publish(app);
  return true;
}

bool EscapeTakenOverCanvas(const AppState& app) {
  const ExportSettings& r = app.requests;
  const Tool tool = r.tool.activeTool;
  return (tool == Tool::kText && r.textTool.placing) || (tool == Tool::kTransform && r.floating.floatActive);
}

bool LessonComplete() {
  const Lesson* lesson = Current();
  return lesson && Runner().step >= std::int32_t(lesson->steps.size());
}

void LessonStepBack(AppState& app) {
  LessonRunner& r = Runner();
  const Lesson* lesson = Current();
  if (!lesson || r.step <= 0) return;
  do --r.step;
  while (r.step > 0 && DoneOnEntry(app, *lesson));
  Enter(app);
  Publish(app);
}

void LessonStepNext(AppState& app) {
  LessonRunner& r = Runner();
  const Lesson* lesson = Current();
  if (!lesson || r.step >= std::int32_t(lesson->steps.size())) return;
  StepForward(app, *lesson);
  Publish(app);
}

std::string_view LessonStepWord(std::string_view until) { return until.substr(0, until.find(' ')); }

}  // namespace velmo
