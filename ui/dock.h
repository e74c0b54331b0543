#pragma once
// The two dock columns: the cards shown on a side in the stored order, each with a header that
// folds it when clicked and drags the card when pulled (within its column, or into the other;
// dock.ini is written when the drag ends, ui/dock_drag.h); a collapsed column is a 24-pixel strip
// with a chevron. An unfolded card draws its body below the header (ui/cards/); the cards scroll
// in the program's own scroll region.

#include "editor/app_state.h"

namespace velmo {

// side 0 left, 1 right. Loads dock.ini on the first call of the process.
void DrawDockColumn(AppState& app, float x, float y, float width, float height, int side);

// Names under which a column's fold button (open column) and its open button (collapsed column)
// are published in the named-rect registry.
inline constexpr const char* kDockFoldLeftRect = "dock.foldLeft";
inline constexpr const char* kDockFoldRightRect = "dock.foldRight";
inline constexpr const char* kDockOpenLeftRect = "dock.openLeft";
inline constexpr const char* kDockOpenRightRect = "dock.openRight";

}  // namespace velmo
