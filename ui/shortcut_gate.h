#pragma once
// Where a pressed shortcut goes while something stands over the editor. The start screen and the
// small popups (menus, the Generate Inbetweens popup, a cell's menu) let every shortcut through,
// and one that opens a dialog of its own first closes them, since a dialog would wait unseen
// behind them. A modal dialog keeps the film still under it: only the commands that change the
// view alone get through, and any other is refused with a line at the dialog saying why. A text
// field that has the keys types them, except the function keys, which no field takes. A lesson
// card is a window like the columns and covers nothing.

#include <cstdint>
#include <string>

namespace velmo {

enum class KeyCover {
  kNone,
  kStartScreen,  // the start screen's card
  kPopup,        // a menu or another popup that closes on a click beside it
  kDialog,       // a modal dialog
  kTextField,    // a text field has the keys
};

enum class ShortcutRoute {
  kDispatch,
  kDispatchClosingPopups,  // first close the start screen and the popups, then dispatch
  kRefuse,                 // with RefusedShortcutText's line, where the user looks
  kToTextField,            // the field types the key; what it typed is the answer
};

// `functionKey`: the chord pressed is on F1..F24.
ShortcutRoute RouteShortcut(std::int32_t command, KeyCover cover, bool functionKey);

// Whether the command opens a dialog or popup of the editor's own (New, Preferences, Generate).
bool ShortcutOpensDialog(std::int32_t command);
// Whether the command changes only how the film is shown (fit, zoom, rotation, flip, fullscreen).
bool ShortcutOnlyChangesView(std::int32_t command);

// "Ctrl+Z (Undo) waits: close this dialog first." with the command's chord and label.
std::string RefusedShortcutText(std::int32_t command);

}  // namespace velmo
