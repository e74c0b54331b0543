#pragma once
// What the lesson card adds to a step that cannot be done as its text says from where the user
// stands: Next Frame at the film's last frame; a stroke with a tool that does not draw, on a
// locked, hidden or fully transparent layer, with a brush at no opacity, outside a selection or
// with the paper out of sight; a copy with nothing selected. Each hint names the one thing to do
// first; the step's condition is then reachable. A plain function of the application state, so
// a test can follow the hints as a user would.

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/app_state.h"

namespace velmo {

enum class LessonHintKind {
  kNone,
  kStepBack,        // at the film's end: step the other way
  kAddFrames,       // the film is too short to step at all: make it longer
  kUnlockLayer,     // the active layer is locked
  kShowLayer,       // the active layer is hidden: a stroke on it would not show
  kShowGroup,       // the active layer's group is hidden
  kLayerOpacity,    // the active layer is fully transparent
  kPickBrush,       // the tool in hand makes no stroke
  kPickPen,         // a linework layer takes only the pen
  kBrushOpacity,    // the brush lays nothing: its opacity or flow is 0
  kDropSelection,   // a selection keeps the stroke out beyond its edge
  kFindPaper,       // the paper is panned out of the canvas area
  kPickSelectTool,  // the tool in hand makes no selection
  kSelectFirst,     // nothing is selected to copy
};

struct LessonHint {
  LessonHintKind kind = LessonHintKind::kNone;
  std::string text;  // one sentence for the card; empty for kNone
  // A stroke made now would land where nobody sees it (a hidden or fully transparent layer): the
  // step does not count it, so it moves on only once a stroke shows.
  bool unseen = false;
};

// The hint for a step waiting on `until`, from where the user stands now: for "frame N",
// `framesStepped` single-frame steps already taken in a run (+ forward, - back;
// LessonRunner::framesStepped), so the card tells what is still to do from the playhead as it is.
LessonHint LessonStepHint(const AppState& app, std::string_view until, std::int32_t framesStepped);

}  // namespace velmo
