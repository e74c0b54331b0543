#pragma once
// What moves or is due after a frame, gathered for the main loop's rest (app/loop_rest.h) from
// the application state, the interface library and the frame's own memory.

#include "app/frame_context.h"
#include "app/loop_rest.h"

namespace velmo {

LoopMoment GatherLoopMoment(const FrameContext& ctx, const LoopRestTracker& tracker, double now);

// The input the loop counts for its frames after an event: the window's events and the bridge's
// hand steps played, each a key, click or move the interface acts on as on one from the user.
std::uint64_t InputsTaken(const FrameContext& ctx);

}  // namespace velmo
