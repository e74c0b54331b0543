#pragma once
// What moves or is due after a frame, gathered for the main loop's rest (app/loop_rest.h) from
// the application state, the interface library and the frame's own memory.

#include "app/frame_context.h"
#include "app/loop_rest.h"

namespace velmo {

LoopMoment GatherLoopMoment(const FrameContext& ctx, const LoopRestTracker& tracker, double now);

}  // namespace velmo
