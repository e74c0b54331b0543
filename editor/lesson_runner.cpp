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

// Takes the baseline of the current step: what it sees from here on is what the user does in it.
void Enter(AppState& app) {
  LessonRunner& r = Runner();
  r.pushes = app.editor.history.PushCount();
  r.frame = app.editor.playhead;
  r.filmFrames = app.editor.document.FilmFrameCount();
  r.playing = app.requests.playback.playing;
  r.framesStepped = 0;
  r.done = false;
  r.entered = true;
}

// Whether one of the `count` edits pushed last bears `name` in its label (case aside; an empty
// name is any edit). A push appends after dropping the redo tail and undo moves only the cursor,
// so the newest pushes are the last entries, also when one was undone since: an older edit that
// an undo brings back under the cursor is never taken for a new one.
bool PushedEditNamed(const History& history, std::uint32_t count, std::string_view name) {
  const std::int32_t last = history.Count() - 1;
  for (std::int32_t i = last; i >= 0 && std::int64_t(i) > std::int64_t(last) - count; --i) {
    const Command* command = history.At(i);
    const char* label = command != nullptr ? command->Label() : nullptr;
    if (ContainsIgnoringCase(label ? label : "", name)) return true;
  }
  return false;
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

bool StepDrawsOnPaper(std::string_view until) {
  const std::string_view word = LessonStepWord(until);
  return word == "stroke" || word == "selection";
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
  if (word == "tool") {
    for (std::size_t i = 0; i < kLessonToolNames.size(); ++i)
      if (arg == kLessonToolNames[i]) return std::int32_t(r.tool.activeTool) == std::int32_t(i);
    return false;
  }
  if (word == "frame") {
    // Either way: at the film's last frame a step forward has nowhere to go, and a step back
    // shows the same thing, a frame of its own to draw on.
    const std::int64_t stepped = Runner().framesStepped;
    const std::int64_t wanted = LeadingNumber(arg);
    return wanted > 0 && (stepped < 0 ? -stepped : stepped) >= wanted;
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
  // A stroke or a named edit: seen done since the step began (WatchLessonStep).
  return Runner().done;
}

void WatchLessonStep(const AppState& app, std::string_view until) {
  LessonRunner& r = Runner();
  const std::string_view word = LessonStepWord(until);
  // The playhead: a move of one frame made by the user (not by playback, nor by the film changing
  // length under it) adds to a run in its direction; any other move starts the run again.
  const std::int32_t now = app.editor.playhead;
  const std::int32_t length = app.editor.document.FilmFrameCount();
  const bool playing = app.requests.playback.playing;
  const std::int64_t moved = std::int64_t(now) - r.frame;
  if (moved != 0) {
    const bool byUser = !playing && !r.playing && length == r.filmFrames;
    if (!byUser || (moved != 1 && moved != -1)) r.framesStepped = 0;
    else if ((r.framesStepped > 0) == (moved > 0) && r.framesStepped != 0) r.framesStepped += std::int32_t(moved);
    else r.framesStepped = std::int32_t(moved);
  }
  r.frame = now;
  r.filmFrames = length;
  r.playing = playing;
  // Edits: each pushed since the last look, judged as it is seen. Undo never pushes, so taking a
  // step back does not finish a step; any new edit does.
  const History& history = app.editor.history;
  const std::uint32_t count = history.PushCount();
  const std::uint32_t pushed = count >= r.pushes ? count - r.pushes : 0;  // it never falls; safe if it did
  r.pushes = count;
  if (pushed == 0 || (word != "stroke" && word != "did")) return;
  // A stroke on a layer that shows nothing is not the one the step asks for: the card says why
  // (editor/lesson_step_hint.h).
  if (word == "stroke" && LessonStepHint(app, until, r.framesStepped).unseen) return;
  if (PushedEditNamed(history, pushed, word == "did" ? Argument(until) : std::string_view())) r.done = true;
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
    WatchLessonStep(app, until);
    if (EvalLessonCondition(app, until)) StepForward(app, *lesson);
  }
  Publish(app);
  return true;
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
