#pragma once
// The common frame of the editor's modal dialogs. A dialog is shown while an open flag of the
// application state is set; it re-opens its popup every frame the flag is set, edits fields of
// the application state in place and raises requests with its buttons. Use:
//
//   if (!BeginDialog(flag, "Canvas Size###canvas-size", 400.0f)) return;
//   ... content ...
//   DialogFooter();
//   if (DialogButton("Cancel")) CloseDialog(flag);
//   EndDialog();
//
// Every dialog fits the window at any size it can take: its frame is cut to the window less a
// margin and kept inside it, and what lies between the title bar and DialogFooter is a body that
// scrolls when it does not fit, so the footer's buttons always show.
//
// The part of the window name after "###" is the dialog's stable id: ImGui keys the popup on it
// (so a title may change), and the dialog's buttons are published in the named-rect registry as
// "dialog.<id>.<label>", where lessons, tests and the bridge find them.

#include <string>

#include <imgui.h>

namespace velmo {

inline constexpr float kDialogButtonWidth = 100.0f;

// Opens the popup while `open` is set and begins the modal (no close box, no resize) `width` wide
// and as tall as its content, at most `maxHeight` (0: no limit but the window's), and its body.
// False: nothing to draw and no EndDialog. A clear flag also closes the popup if it is still
// open (shut from outside).
bool BeginDialog(bool& open, const char* windowName, float width, float maxHeight = 0.0f,
                 ImGuiWindowFlags extraFlags = 0);
// Ends the scrolled body and draws the rule above the footer: what follows (the dialog's
// answering buttons, a progress bar) stays in sight below the body.
void DialogFooter();
// Ends what BeginDialog began (inside the dialog pass: at the end of the pass, see below).
void EndDialog();
// The stable id and the frame (logical pixels) of the dialog in front, as drawn in the latest
// frame; false when none shows.
bool FrontDialogFrame(std::string& id, float& x, float& y, float& width, float& height);
// A popup drawn as a card of its own rather than through BeginDialog (the start screen, the
// Generate Inbetweens popup) is a dialog between these two, called inside its Begin/End: its
// DialogButtons are published as "dialog.<id>.<label>" and, once it shows, its frame is the
// dialog in front until a dialog drawn later takes that place.
void BeginDialogCard(const char* windowName);
void EndDialogCard();
// The dialog pass brackets every dialog of a frame. Between the two, a dialog that is showing
// stays begun until the pass ends, so the dialogs drawn after it nest inside it: ImGui stacks
// modals only by nesting, and draw order then decides which is in front.
void BeginDialogPass();
void EndDialogPass();
// The dialog's popup is open at any depth (for tests and callers that need to know).
bool IsDialogShowing(const char* windowName);
// A closing button's act: clears the open flag and closes the popup.
void CloseDialog(bool& open);
// Escape pressed this frame (with `repeat`, its auto-repeat counts) and routed to this dialog:
// it is the one in front and nothing in front of it took the key (app/gui/escape_route.h). For
// dialogs that close on it; one that does not still keeps the key from everything behind it.
bool DialogEscape(bool repeat = true);

// A button, 100 px wide unless told, published as "dialog.<id>.<label>" (the label without any
// "##" suffix). A disabled button is drawn greyed and never reports a click. It does not take the
// rest of a double click made on what stood in its place (ui/appearing_button.h).
bool DialogButton(const char* label, float width = kDialogButtonWidth, bool enabled = true);
// Publishes the last drawn item under "dialog.<id>.<name>".
void PublishDialogItem(const char* name);
// The registry name of a control of the dialog being drawn.
std::string DialogItemName(const char* name);
// The stable id of the dialog being drawn; "" outside one.
const char* CurrentDialogId();
// The stable id of a window name: the part after "###", or the whole name without one.
std::string DialogIdOf(const char* windowName);

// Text in the theme's dim colour; wrapped and plain variants; and the usual spacing, separator,
// spacing between sections.
void DimText(const char* format, ...) IM_FMTARGS(1);
void DimWrapped(const char* format, ...) IM_FMTARGS(1);
void Wrapped(const char* format, ...) IM_FMTARGS(1);
void DialogBreak();

// A single-line text field over a string of at most capacity - 1 bytes (a longer text is cut on
// a character boundary); multi-line when height > 0. True when the text changed.
bool StringField(const char* label, std::string& text, std::size_t capacity, float height = 0.0f,
                 ImGuiInputTextFlags flags = 0);

}  // namespace velmo
