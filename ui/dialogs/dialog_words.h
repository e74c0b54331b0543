#pragma once
// The words each dialog put on screen in the latest frame: its title, its paragraphs and its
// buttons, taken as the dialog frame draws them (ui/dialogs/dialog_frame.cpp), so the bridge can
// tell a test exactly what the user reads, not a second copy of the text that could drift from it.

#include <string>
#include <vector>

namespace velmo {

// What a dialog is to the user: a notice tells and has only its OK; a question waits for one of
// its answers. Every other dialog (a form, a progress card) is neither.
enum class DialogRole { kOther, kNotice, kQuestion };

struct DialogWords {
  std::string id;     // the part of the window name after "###"
  std::string title;  // the title bar's words: the window name before any "##"
  std::vector<std::string> text;     // the paragraphs, in drawing order; empty ones left out
  std::vector<std::string> buttons;  // the labels, without any "##" suffix, in drawing order
  DialogRole role = DialogRole::kOther;
};

// Called by the dialog frame: a dialog begun with `windowName`, a paragraph and a button of it,
// and its end (`shown`: drawn where the user sees it, not in its first, unseen frame).
void BeginDialogWords(const char* windowName);
void AddDialogText(const std::string& text);
void AddDialogButton(const std::string& label);
void EndDialogWords(bool shown);
// Called by a dialog right after BeginDialog, to say what it is.
void MarkDialogRole(DialogRole role);
// At the end of the frame's dialog pass: the dialogs shown in it become the latest.
void PublishDialogWords();
// The dialogs shown in the latest pass, in drawing order (the last one is in front).
const std::vector<DialogWords>& LatestDialogWords();

}  // namespace velmo
