#pragma once
// The toolbar (30 pixels high, between the dock columns under the menu bar): edit, sticky
// modifier, view and stabilizer controls, laid out by LayOutToolbar (ui/toolbar_layout.h); what
// of the view group does not fit opens from a chevron at the right end.

#include "editor/app_state.h"

namespace velmo {

void DrawToolbar(AppState& app, float x, float y, float width);

}  // namespace velmo
