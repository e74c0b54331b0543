#pragma once
// The canvas selection's actions: finishing a marquee or lasso drag, the magic wand, the Select
// menu's per-frame requests, and the outline the overlay crawls along. The selection is one
// SelectionMask kept at the canvas size in the application state; its `all` flag means "nothing
// selected". UI thread only; nothing here draws.

#include <cstdint>
#include <vector>

#include "paint/bucket_fill.h"

namespace velmo {

struct AppState;
struct SelectionMask;

// A drag (or a lasso's box) shorter than this on both axes, in screen pixels, was a click.
inline constexpr float kSelectClickPixels = 8.0f;
// A pixel belongs to the outline's inside from this coverage up.
inline constexpr std::uint8_t kOutlineCoverage = 128;

// The combine mode from the held modifiers: Shift and Alt intersect, Shift adds, Alt subtracts,
// neither replaces.
std::int32_t SelectionModeFromModifiers(bool shift, bool alt);

// Ends a marquee (tool "marquee") or lasso (any other tool) drag and merges its shape into the
// selection with the mode chosen when the drag began; a click or a lasso of fewer than three
// points deselects.
void FinishSelectionDrag(AppState& app);

// Selects the region around a canvas point of the drawing at the playhead (or the whole frame
// with "sample all layers"), combined with `mode`.
void WandSelectAt(AppState& app, float x, float y, std::int32_t mode);

// The selection every painting path lands through (brush, eraser, ruled line, fill, text and
// their previews), or null when nothing is selected or the mask is not at the canvas size: the
// whole canvas then. The one place a tool asks; none reads the selection state on its own.
const SelectionMask* PaintingSelection(const AppState& app);

// What the status line says of the selection and the active layer: that painting keeps inside
// it, or, on a linework layer, that it does not cut lines. Null with nothing selected.
const char* SelectionPaintNote(const AppState& app);

// Rebuilds the outline segments from the selection; never per frame.
void RefreshSelection(AppState& app);

// The fill settings the bucket and the wand share.
FillOptions FillSettingsOf(const AppState& app);

// The per-frame service of the Select menu's requests (select all, deselect, invert, modify,
// clear the selected pixels); keeps the selection at the canvas size.
void ProcessSelectionRequests(AppState& app);

// One dash of the crawling outline, screen pixels.
struct OutlineDash {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

inline constexpr float kAntDash = 5.0f;       // pixels of white per period
inline constexpr float kAntPeriod = 10.0f;    // pixels
inline constexpr float kAntSpeed = 14.0f;     // pixels per second
inline constexpr float kAntMinSegment = 0.5f;  // screen pixels; shorter segments get no dashes

// The white dashes along one screen segment at interface time `seconds`: 5 pixels every 10,
// starting at -phase with phase = (seconds x 14) mod 10, clipped to the segment.
void OutlineDashes(float x0, float y0, float x1, float y1, double seconds, std::vector<OutlineDash>& out);

}  // namespace velmo
