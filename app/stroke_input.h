#pragma once
// Stroke input: mouse and pen samples on the canvas become brush and eraser strokes through the
// Editor, and the work of every other canvas tool (app/tool_input.h). The Editor is asked for the cel to draw on and is handed the finished stroke for the
// undo history; nothing here writes a command. Every up or cancel ends the stroke it belongs to,
// wherever the pointer is, so a stroke can never be left running.

#include <cstdint>

#include "editor/app_state.h"
#include "platform/pointer_event.h"

namespace velmo {

// Where the canvas may be drawn on this frame, in logical window pixels.
struct StrokeInputArea {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool interfaceWantsMouse = false;  // a widget has the mouse: a new stroke does not start
  bool shift = false;                // held modifiers (the interface's, or the toolbar's sticky ones)
  bool alt = false;
};

void HandleStrokeSamples(AppState& app, const PointerEvent& event, const StrokeInputArea& area);

// Ends a running stroke as if the pen had been lifted: on every up and cancel, wherever the
// pointer is (a window that loses the pointer mid-stroke sends a cancel). Nothing without one.
void FinishStroke(AppState& app);

// The stroke so far laid over the drawn cel's picture, refreshed only where dabs landed since the
// last call; the rectangle it refreshed (empty when nothing new). The frame shows the preview in
// the cel's place until the stroke ends.
PixelRect RefreshStrokePreview(AppState& app);

}  // namespace velmo
