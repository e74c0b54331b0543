#pragma once
// Keymap commands pressed this frame become the application's request flags and a few direct
// state changes; the work happens later in the frame's actions. The flip step moves the playhead
// to the neighbouring drawing after Flip Back or Flip Forward.

#include <array>
#include <cstdint>

#include "editor/app_state.h"
#include "ui/keymap.h"
#include "ui/shortcut_gate.h"

namespace velmo {

using PressedCommands = std::array<bool, kCmdCount>;

// 0 nothing, 1 timeline frames, 2 canvas pixels: what Cut and Copy act on.
inline constexpr std::int32_t kSelectionNothing = 0;
inline constexpr std::int32_t kSelectionFrames = 1;
inline constexpr std::int32_t kSelectionPixels = 2;
std::int32_t SelectionKind(const AppState& app);

// The commands' effects in a fixed order; several commands of one frame all take effect.
void ApplyShortcuts(AppState& app, const PressedCommands& pressed);
// What stands over the editor for the keys now (ui/shortcut_gate.h), from ImGui's popup stack.
KeyCover CurrentKeyCover(const AppState& app);
// Asks the keymap and applies each pressed command as ui/shortcut_gate.h routes it under the
// current cover: dispatched (closing the start screen and popups first for one that opens a
// dialog), refused with a line at the dialog in front, or left to the text field that has the keys.
void DispatchShortcuts(AppState& app);

// Shared with the menus: the New Project dialog pre-filled from the current film.
void OpenNewProjectDialog(AppState& app);
// Shared with the menus and the toolbar.
void RequestCopy(AppState& app, bool cut);
void RequestPaste(AppState& app);
// The brush preset the current tool paints with.
BrushPreset& CurrentPreset(AppState& app);

// Consumes requests.cels.pendingFlip.
void StepToNeighbourHold(AppState& app);

}  // namespace velmo
