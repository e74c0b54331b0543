#pragma once
// Where an Esc press goes. One press goes to one taker, the thing in front as the window stood
// when the frame began, and nothing behind it hears that press:
//
//   1. a text field that has the keys leaves its edit (the interface library does that itself),
//      except the Text tool's own box, which closes as its Cancel does;
//   2. the popup in front: a menu of the menu bar or one of its submenus, a right-click menu
//      (layer, group, cell, ruler, swatch, brush chip), a list that dropped open, the toolbar's
//      folded items, the Generate Inbetweens popup, the start screen - closed here, as a click
//      beside it closes it, before anything is drawn; or a modal dialog, which closes only if it
//      closes on Esc (DialogEscape, ui/dialogs/dialog_frame.h) and otherwise just keeps the key;
//   3. the Text tool's box, or pixels floating in the transform box (put back);
//   4. the running lesson, which ends;
//   5. a command the keymap binds to Esc.
//
// Every reader asks here instead of reading the key, so a new reader cannot act on a press that
// something in front of it took. The first question of an interface frame decides (the frame
// runner asks right after the interface's new frame); later ones get the same answer.

#include <imgui.h>

#include <cstdint>

#include "editor/app_state.h"

namespace velmo {

enum class EscapeTaker : std::uint8_t {
  kNone,       // no Esc this frame
  kTextField,  // a text field with the keys
  kPopup,      // a non-modal popup, closed by the route itself
  kDialog,     // a modal dialog (EscapeRoute::popup)
  kTextBox,    // the Text tool's box
  kFloat,      // pixels floating in the transform box
  kLesson,     // the running lesson
  kKeys,       // nothing in front: the keymap's commands on Esc
};

struct EscapeRoute {
  EscapeTaker taker = EscapeTaker::kNone;
  bool fresh = false;    // the press itself, not a key repeat
  ImGuiID popup = 0;     // the popup in front that took it (kPopup, kDialog)
  int frame = -1;        // the interface frame decided
};

// The Text tool's window and its text field, whose Esc closes the whole box.
inline constexpr const char* kTextBoxWindowName = "Text";
inline constexpr const char* kTextBoxFieldLabel = "##textbuf";

// This frame's route; decided by the first call of the frame.
const EscapeRoute& RouteEscape(const AppState& app);
// Decides this frame's route now if nothing has yet, without the application (what lies behind
// every popup is asked later): the chrome pass and the dialog pass call it first, so the popup in
// front closes before anything is drawn in whatever interface context draws them.
void RouteEscapeFirst();
// Whether this frame's Esc goes to `taker`; `repeat` lets a held key's repeats count too.
bool EscapeGoesTo(const AppState& app, EscapeTaker taker, bool repeat);
// Whether this frame's Esc goes to the popup being drawn (between its Begin and End): the modal
// dialog in front.
bool EscapeGoesToCurrentPopup(bool repeat);

// The popups open now (menus, right-click menus, lists, dialogs), and whether the one in front is
// a modal dialog: what the bridge's state tells a script about what Esc would meet.
struct PopupsOpen {
  int count = 0;
  bool modalInFront = false;
};
PopupsOpen PopupsOpenNow();

// A taker's name, for logs and tests: "none", "text field", "popup", ...
const char* EscapeTakerName(EscapeTaker taker);

}  // namespace velmo
