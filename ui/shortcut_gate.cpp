/*
 * Decides, without touching any state, whether a pressed command runs, runs after popups close, is
 * refused or is left to a text field. The choice depends only on the command, the cover and
 * whether the chord is a function key. It also builds the sentence shown for a refusal.
 */
#include "ui/shortcut_gate.h"

#include "ui/keymap.h"

namespace velmo {

bool ShortcutOpensDialog(std::int32_t command) {
  return command == kCmdFileNew || command == kCmdFilePrefs || command == kCmdCelGenerate;
}

bool ShortcutOnlyChangesView(std::int32_t command) {
  switch (command) {
    case kCmdViewFit:
    case kCmdViewZoom100:
    case kCmdViewFlip:
    case kCmdViewRotL:
    case kCmdViewRotR:
    case kCmdViewLevel:
    case kCmdViewFull: return true;
    default: return false;
  }
}

ShortcutRoute RouteShortcut(std::int32_t command, KeyCover cover, bool functionKey) {
  switch (cover) {
    case KeyCover::kNone: return ShortcutRoute::kDispatch;
    case KeyCover::kStartScreen:
    case KeyCover::kPopup:
      return ShortcutOpensDialog(command) ? ShortcutRoute::kDispatchClosingPopups : ShortcutRoute::kDispatch;
    case KeyCover::kDialog: return ShortcutOnlyChangesView(command) ? ShortcutRoute::kDispatch : ShortcutRoute::kRefuse;
    case KeyCover::kTextField: return functionKey ? ShortcutRoute::kDispatch : ShortcutRoute::kToTextField;
  }
  // Reached only for a value outside the enum, which is refused rather than run.
  return ShortcutRoute::kRefuse;
}

std::string RefusedShortcutText(std::int32_t command) {
  if (command < 0 || command >= kCmdCount) return {};
  const KeyCommandRow& row = Keymap::CommandTable()[std::size_t(command)];
  const std::string chord = KeyLabel(command);
  // A command without a chord drops the parentheses too: "Undo waits: close this dialog first."
  return (chord.empty() ? std::string() : chord + " (") + row.label + (chord.empty() ? "" : ")") +
         " waits: close this dialog first.";
}

}  // namespace velmo
