#pragma once
// RunFrame: one turn of the main loop. It brings the window's size into the renderer and the
// title, starts the interface frame, feeds queued input to the canvas, lets the chrome set its
// requests, serves them, composites and shows the canvas, plays sound and presents. It answers
// false only after a one-shot screenshot has been taken.

#include "app/frame_context.h"

namespace velmo {

bool RunFrame(FrameContext& ctx);

// The window's pointer callback: every event is queued for the frame; mouse events also reach
// the interface library through the platform back end.
void HandlePointerEvent(FrameContext& ctx, const PointerEvent& event);

// The transform tool's part of the frame: the interface's pointer and keys drive the transform
// box (Esc puts floating pixels back when it reaches them, app/gui/escape_route.h).
void DriveTransformBox(AppState& app);

}  // namespace velmo
