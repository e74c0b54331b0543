#pragma once
// Keymap commands pressed this frame become the application's request flags and a few direct
// state changes; the work happens later in the frame's actions. The flip step moves the playhead
// to the neighbouring drawing after Flip Back or Flip Forward.

#include <array>
#include <cstdint>

#include "editor/app_state.h"
#include "ui/keymap.h"

namespace velmo {

using PressedCommands = std::array<bool, kCmdCount>;

// 0 nothing, 1 timeline frames, 2 canvas pixels: what Cut and Copy act on.
inline constexpr std::int32_t kSelectionNothing = 0;
inline constexpr std::int32_t kSelectionFrames = 1;
inline constexpr std::int32_t kSelectionPixels = 2;
std::int32_t SelectionKind(const AppState& app);

// The commands' effects in a fixed order; several commands of one frame all take effect.
void ApplyShortcuts(AppState& app, const PressedCommands& pressed);
// Asks the keymap and applies; does nothing while a text field wants the keys or a popup is open.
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
