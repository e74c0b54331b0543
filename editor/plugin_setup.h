#pragma once
// Start-up of the plug-ins: fills the application's host table, loads every category folder under
// "plugins" in the data folder (services only with the bridge) and builds the menus.

#include "editor/app_state.h"

namespace velmo {

void SetUpPlugins(AppState& app, bool bridge);

}  // namespace velmo
