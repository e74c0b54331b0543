#pragma once
// The running lesson: which lesson and step are shown, when a step counts as done, and moving
// between steps. The overlay (ui/) draws it; everything it decides is here, as plain functions
// over the application state, so a test can run a lesson by changing the state as a user would.
//
// A step ends by itself when its `until` condition becomes true; only conditions that wait for
// an action do (their first word is tool, frame, playing, stopped, selection, sheetsel, clip,
// stroke or did). Any other step, "next" and an empty condition included, waits for Next.
//
// Two kinds of condition. A state the step asks the user to reach (tool, playing, stopped,
// selection, sheetsel, clip) holds whenever it is so, and a step entered with it already so is
// passed over. An action the step asks for (frame, stroke, did) counts only when it is seen done
// after the step began, wherever the user then stands: the runner looks once a frame at what
// changed since its last look (the playhead's move, the edits pushed), so a playhead moved
// elsewhere first, or an older edit an undo brings back under the cursor, never counts for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/app_state.h"

namespace velmo {

struct LessonRunner {
  std::int32_t lesson = -1;      // index into Lessons(); -1 none
  std::int32_t step = -1;        // -1 none; the step count once the lesson is complete
  bool entered = false;          // the step's baseline was taken
  // What the step has seen since it began, as of the last look (WatchLessonStep).
  std::uint32_t pushes = 0;      // the history's push count
  std::int32_t frame = 0;        // the playhead
  std::int32_t filmFrames = 0;   // the film's length
  bool playing = false;
  // Single-frame moves of the playhead in one direction, one after another: + forward, - back.
  // Any other move (a jump, a click on a far cell, playback, the film changing length under it)
  // starts the count again.
  std::int32_t framesStepped = 0;
  bool done = false;  // the edit the step asks for was seen (stroke, did)
};

// The process-wide runner (UI thread only).
LessonRunner& Runner();

// What a step waits for, as its first word ("frame" of "frame 1", "tool" of "tool brush").
std::string_view LessonStepWord(std::string_view until);

// False for an index outside the list or a lesson with an error; else the lesson starts at its
// first step (replacing any running lesson).
bool StartLesson(AppState& app, std::int32_t index);
void StopLesson(AppState& app);

struct LessonPreview {
  std::string name;
  std::string firstParagraph;  // of the first step; empty when there is none
  std::string error;
};
// All empty for an index outside the list.
LessonPreview LessonPreviewText(std::int32_t index);

// What the lesson card says when the control a step points at was drawn but is scrolled out of
// sight, so there is no frame to show: where to find it.
std::string HiddenPointHint(std::string_view point);

// Where a narrow window keeps what a step about the toolbar names: past the width the toolbar
// needs, the end of its view group folds behind a button at its right end. Whether the card says
// so is the overlay's to decide (the toolbar folds and the step points at the toolbar strip, or
// at one of its items that is folded).
inline constexpr std::string_view kToolbarFoldHint =
    "At this window size some of the toolbar's controls are folded away: the \"More view controls\" "
    "button, the three dots at the toolbar's right end, shows them.";
// Whether the card may say kToolbarFoldHint for a step pointing at `point`: the toolbar strip or
// one of its items.
bool PointIsOnToolbar(std::string_view point);

bool StepWaitsForAction(std::string_view until);
// Whether the step asks for a stroke or a drag on the paper ("stroke", "selection"): the card then
// keeps off the paper.
bool StepDrawsOnPaper(std::string_view until);

// One look at what the user did since the last look, for the current step waiting on `until`:
// notes the playhead's move (a single frame either way adds to the run, any other move starts it
// again), and for "stroke" and "did" each edit pushed since ("did X": one whose label holds X; a
// stroke whose card says it would not show, editor/lesson_step_hint.h, is not counted).
void WatchLessonStep(const AppState& app, std::string_view until);
// Whether `until` holds now: a state is read from the application state; an action from what
// WatchLessonStep saw. "frame N" holds once N single-frame steps one way were seen one after
// another ("frame 1": one step, from wherever the user is; at the film's last frame the card
// says to step back, editor/lesson_step_hint.h).
bool EvalLessonCondition(const AppState& app, std::string_view until);

// The overlay's work each frame before it draws: takes the baseline of a step just entered,
// moves on when the step's condition holds, and publishes the lesson and step in the state.
// False when no lesson runs. A step whose condition already holds as it is entered (it asks
// for the brush, and the brush is the tool) is passed over at once, by every way of moving:
// the card never shows it. A stroke step does not count a stroke made where it does not show (a
// hidden or fully transparent layer): its card says why instead.
bool AdvanceLesson(AppState& app);
// True when the running lesson has no step left to show ("Lesson complete.").
bool LessonComplete();
// Back (never before the first step) and Next/Skip; each re-takes the new step's baseline. Back
// passes over the steps already done in the same way, so it reaches one there is still to do.
void LessonStepBack(AppState& app);
void LessonStepNext(AppState& app);

}  // namespace velmo
