#pragma once
// What the lesson card adds to a step that cannot be done as its text says from where the user
// stands: Next Frame at the film's last frame, a stroke with a tool that does not draw or on a
// locked layer, a copy with nothing selected. Each hint names the one thing to do first; the
// step's condition is then reachable. A plain function of the application state, so a test can
// follow the hints as a user would.

#include <string>
#include <string_view>

#include "editor/app_state.h"

namespace velmo {

enum class LessonHintKind {
  kNone,
  kStepBack,        // at the film's end: step the other way
  kAddFrames,       // the film is too short to step at all: make it longer
  kUnlockLayer,     // the active layer is locked
  kPickBrush,       // the tool in hand makes no stroke
  kPickPen,         // a linework layer takes only the pen
  kPickSelectTool,  // the tool in hand makes no selection
  kSelectFirst,     // nothing is selected to copy
};

struct LessonHint {
  LessonHintKind kind = LessonHintKind::kNone;
  std::string text;  // one sentence for the card; empty for kNone
};

// The hint for a step waiting on `until`, entered with the playhead at `baseFrame`.
LessonHint LessonStepHint(const AppState& app, std::string_view until, std::int32_t baseFrame);

}  // namespace velmo
