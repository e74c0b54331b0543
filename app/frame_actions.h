#pragma once
// The frame's requested actions, in their fixed order, and the small per-frame services around
// them: the playhead clamp, the pending cut removal and frame rate from the chrome, the file
// requests (save, save as, quit and its unsaved-changes question), preferences, undo and redo.
// Plain functions over the application state, so a test drives them without a window.

#include "editor/app_state.h"

namespace velmo {

// `owner` is the window the file dialogs belong to.
void ServeFrameActions(AppState& app, void* owner);

// The pending cut removal and frame-rate change, each applied and pushed as one command.
void ServePendingFilmChanges(AppState& app);

// A resting airbrush keeps depositing: the last sample is added again at the current time.
void ServeAirbrushDeposit(AppState& app, double now);

}  // namespace velmo
