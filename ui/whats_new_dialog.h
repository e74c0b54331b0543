#pragma once
// "What's New": the program's release notes, one collapsing header per release (the newest
// open). Opens once after an update, as soon as the start screen is gone, and from the Help menu.

#include "editor/app_state.h"

namespace velmo {

void DrawWhatsNewDialog(AppState& app);

}  // namespace velmo
