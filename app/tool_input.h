#pragma once
// Canvas input of the tools other than brush and eraser: bucket fill, eyedropper, straight
// lines with angle snap, marquee, lasso, magic wand and text placement, plus the layer notice
// that says why a tool refused a layer. Plain functions over the application state so a table
// test drives them without a window; the modifier keys come in as flags.

#include "editor/app_state.h"
#include "platform/pointer_event.h"

namespace velmo {

struct ToolKeys {
  bool shift = false;  // snaps lines; adds to (or with alt intersects) the selection
  bool alt = false;    // subtracts from the selection
};

// Arms the notice (icon "other") when the active layer holds linework; true when armed.
bool ArmPendingLayerAction(AppState& app, float x, float y);
// The swatch the ink of `preset` belongs to (the selected one when it matches), -1 for an eraser
// or a brush whose colour is no swatch's: what a stroke or line stamps into the swatch-id plane.
std::int32_t InkSwatchOf(const AppState& app, const BrushPreset& preset);

// Arms the notice that says the selection does not cut linework (the line is kept whole) when
// the active layer holds linework and something is selected; true when armed.
bool ArmLineworkSelectionNotice(AppState& app, float x, float y);
// What that notice says beside its mark.
inline constexpr const char* kLineworkSelectionNotice = "Selection doesn't limit linework";
// Arms the notice (padlock) when the active layer is locked; true when armed.
bool ArmLockedLayerNotice(AppState& app, float x, float y);
// Ages the notice by `seconds` of interface time; it is shown while younger than its lifetime.
void AgeLayerNotice(AppState& app, float seconds);
// The notice's opacity at its age: rises over the first 0.12 s, falls after 0.55 s, 0 when gone.
float LayerNoticeOpacity(float age);

// With shift held and the point at least half a pixel from the anchor: the point moved onto the
// nearest multiple of 45 degrees around the anchor at the same distance. Otherwise unchanged.
CanvasPoint SnapLineAngle(CanvasPoint anchor, CanvasPoint point, bool shift);

// One pointer event for the active tool at canvas point `at` (already inside the canvas hole for
// a down). Answers true when the tool took the event.
bool ToolPointerDown(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys);
void ToolPointerMove(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys);
// A line drag on a raster layer shows its line in the stroke preview, laid exactly as the
// release will lay it (clipped to the selection); on a linework layer the overlay draws it.
// Up finishes the line or selection drag wherever the pointer is.
void ToolPointerUp(AppState& app, const PointerEvent& e, CanvasPoint at, const ToolKeys& keys);
// Cancel abandons them: the system took the pointer away, so nothing half-dragged is applied.
void AbandonToolDrags(AppState& app);

}  // namespace velmo
