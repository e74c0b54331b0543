#pragma once
// The floating selection: pixels (or a linework cel's strokes) lifted off the cel at the
// playhead, shown moved, scaled and rotated as a live preview in the cel, then baked in as one
// undo step or put back. Paste Pixels and imports drop their pixels in as such a float. The
// swatch ids of the cel follow the pixels in the preview, and the commit records both together.
// UI thread only. The box's geometry and drag are plain functions; the interface only draws.

#include <array>
#include <cstdint>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "paint/canvas_view.h"
#include "paint/free_transform.h"

namespace velmo {

struct AppState;
struct Cel;
struct FloatRect;

// What lifting a whole cel copies of its raster, made ahead on a job from the pixels the cel is
// about to get: a lift of a large canvas writes several canvases of fresh memory, which would
// hold the interface for the frame that lands an import. Taken by the lift only where it lifts
// the whole cel (no selection, or all of it selected at full coverage) and the cel's raster is
// the one these were made from (its size and bytes); otherwise ignored.
struct PreparedLift {
  Image before;    // the cel as it was, for the undo step
  Image original;  // the same, for putting the cel back
  Image pixels;    // the lifted pixels: the whole cel
  Image base;      // the cel with them erased: transparent
};
// The copies for a whole-cel lift of `raster`, each written through so the lift pays no page
// faults for them; false (and `out` empty) when the memory could not be had.
bool PrepareWholeLift(const Image& raster, PreparedLift& out);

// Lifts the selection (or the whole cel) at the playhead; false when there is nothing to lift.
// `prepared`, when given, holds copies of the cel's raster made ahead (PrepareWholeLift): the
// lift takes them instead of copying, with the same result.
bool LiftFloat(AppState& app, PreparedLift* prepared = nullptr);
// After an import: makes the drawing at (cut, layer, frame in cut) current, selects the imported
// block of `count` frames and lifts it (with `prepared`, as LiftFloat).
bool FloatCelForTransform(AppState& app, std::int32_t cutIndex, std::int32_t layer, std::int32_t frameInCut,
                          std::int32_t count, PreparedLift* prepared = nullptr);
// Renders the float under its transform into the cel.
void ApplyFloatPreview(AppState& app);
// Bakes the float in as one undo step ("Transform" or "Paste Pixels"); an unmoved lift pushes
// nothing and undoes the lift's exposure change.
void CommitFloat(AppState& app);
// Puts the cel back as it was and ends the float; pushes nothing.
void CancelFloat(AppState& app);
// Forgets the float without touching the cel.
void DropFloat(AppState& app);
// The float's cel when it is still a cel of the film, else null (the film may have been replaced).
Cel* FloatCel(AppState& app);

// Offsets 0, scales 1, rotation 0; the pivot is not compared.
bool IsIdentityTransform(const FreeTransform& t);
// Bounds of the float cel's strokes clamped to the canvas; (0, 0, -1, -1) when none.
PixelRect LineworkFloatBounds(AppState& app);
// Makes the pixel clipboard a float on the cel at the playhead.
void PastePixels(AppState& app);

// Before an operation that reshapes the film (canvas size, crop, the layer stack, the cels or
// exposures at the playhead, a save): an active float is baked in as its own step first, as
// leaving its frame would, and the box stays down until the next click on the canvas, so no box
// is lifted by itself from the film the operation leaves. Nothing without a float.
void CommitFloatBeforeFilmChange(AppState& app);

// The per-frame commit of a float whose frame the playhead left (not while playing); a float
// lifted without a selection leaves none behind.
void CommitFloatLeftBehind(AppState& app);

// ---- The transform box ----

// Screen pixels the handles reach on both axes, and the rotation knob's distance from the top edge.
inline constexpr float kHandleReach = 9.0f;
inline constexpr float kKnobDistance = 30.0f;
inline constexpr float kRotateSnap = 0.2617994f;  // 15 degrees

struct TransformBox {
  std::array<ViewPoint, 4> corners;  // screen: top-left, top-right, bottom-right, bottom-left
  ViewPoint knob;                    // the rotation knob, screen
};

// The knob is kept inside the canvas hole (when the hole is set), also where the box is not.
TransformBox TransformBoxOnScreen(const AppState& app);
// The handle under a screen point: the knob (kHandleRotate) first, then the corners 0 to 3,
// then the inside (kHandleMove); kHandleNone elsewhere.
std::int32_t PickTransformHandle(const TransformBox& box, ViewPoint screen);
// Starts a drag of `handle` at a canvas point.
void BeginTransformDrag(AppState& app, std::int32_t handle, float canvasX, float canvasY);
// The transform a drag with the pointer at canvas point (mx, my) gives, from the drag's start;
// Shift snaps rotation to 15 degrees and frees the scale ratio.
FreeTransform DraggedTransform(const AppState& app, float mx, float my, bool shift);

// The round commit and cancel buttons under the box: centres kFloatButtonSpread left (commit)
// and right (cancel) of the box's middle, kFloatButtonGap below its lowest point, or as far above
// its highest point when they would leave `bounds` (the canvas hole, where clicks reach the
// tool), and above the knob when that is where it stands; a box taller than the hole keeps them
// on the hole's bottom edge, stepped aside when the knob is there. They never leave the hole
// sideways either, and never cover the knob's reach.
inline constexpr float kFloatButtonRadius = 13.0f;
inline constexpr float kFloatButtonSpread = 16.0f;
inline constexpr float kFloatButtonGap = 29.0f;

struct FloatButtons {
  ViewPoint commit;
  ViewPoint cancel;
};

FloatButtons PlaceFloatButtons(const TransformBox& box, const FloatRect& bounds);
// Within the button's radius: hovered, and a click there presses it.
bool OverFloatButton(ViewPoint centre, ViewPoint pointer);

// What the transform tool reads of the pointer and keys in one frame.
struct TransformBoxInputs {
  bool enter = false;
  bool escape = false;
  bool freshClick = false;  // a primary click on the canvas that the interface did not capture
  bool primaryDown = false;
  bool shift = false;
  ViewPoint pointer;        // screen
};

// The transform tool's per-frame handler: leaving the frame commits, Enter or a click on the
// commit button commits, Escape or the cancel button cancels, a click picks a handle, a drag
// moves it. The buttons sit in the canvas hole (`canvasRect`); the interface only draws them.
void TransformBoxInput(AppState& app, const TransformBoxInputs& in);

}  // namespace velmo
