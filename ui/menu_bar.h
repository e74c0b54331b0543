#pragma once
// The main menu bar: twelve menus whose items set the same request fields as the shortcuts
// (ui/menu_commands.h) and show the keymap's chord texts, so a rebinding shows at once.

#include "editor/app_state.h"

namespace velmo {

void DrawMenuBar(AppState& app);
void DrawFileMenu(AppState& app);
void DrawEditMenu(AppState& app);
void DrawSelectMenu(AppState& app);
void DrawViewMenu(AppState& app);
void DrawLayerMenu(AppState& app);
void DrawCutMenu(AppState& app);
void DrawEffectsMenu(AppState& app);
void DrawAnimationMenu(AppState& app);
void DrawPlaybackMenu(AppState& app);

// The title of the bar's menu open in the latest frame ("File"); "" while none is.
const char* OpenMenuTitle();

// The menus' mode badge text.
const char* ModeBadgeText(const AppState& app);

}  // namespace velmo
