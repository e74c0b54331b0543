#pragma once
// The transport (34 pixels high, full width at the bottom): frame counter, lock, onion skin,
// playback buttons, jump size, loop controls and information chips. Its pass also runs the
// playback clock.

#include "editor/app_state.h"

namespace velmo {

void DrawTransport(AppState& app, float x, float y, float width);
// The loop-mode button's cycle: cut -> scene -> marked range (only with a mark set) -> cut.
LoopMode NextLoopMode(LoopMode mode, bool markSet);

}  // namespace velmo
