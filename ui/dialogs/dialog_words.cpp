/*
 * Gathers each dialog's words while it is drawn and keeps the last finished pass for readers. One
 * static record is shared: beginning a dialog resets the drawing, ending it moves a shown one to
 * the frame's list, and publishing makes that list the latest. Text, buttons and roles given
 * outside a begun dialog are dropped.
 */
#include "ui/dialogs/dialog_words.h"

#include <cstring>
#include <utility>

namespace velmo {
namespace {

struct Record {
  bool open = false;  // between BeginDialogWords and EndDialogWords
  DialogWords drawing;
  std::vector<DialogWords> frame;   // shown so far in this frame
  std::vector<DialogWords> latest;  // shown in the latest finished pass
};
Record& Words() {
  static Record record;
  return record;
}

}  // namespace

void BeginDialogWords(const char* windowName) {
  Record& r = Words();
  r.open = true;
  r.drawing = DialogWords{};
  const char* mark = std::strstr(windowName, "###");
  r.drawing.id = mark ? std::string(mark + 3) : std::string(windowName);
  // "##" also matches the start of "###", so "Canvas Size###canvas-size" gives the title "Canvas
  // Size".
  const char* hash = std::strstr(windowName, "##");
  r.drawing.title = hash ? std::string(windowName, std::size_t(hash - windowName)) : std::string(windowName);
}

void AddDialogText(const std::string& text) {
  Record& r = Words();
  if (r.open && !text.empty()) r.drawing.text.push_back(text);
}

void AddDialogButton(const std::string& label) {
  Record& r = Words();
  if (r.open) r.drawing.buttons.push_back(label);
}

void MarkDialogRole(DialogRole role) {
  Record& r = Words();
  if (r.open) r.drawing.role = role;
}

void EndDialogWords(bool shown) {
  Record& r = Words();
  if (!r.open) return;
  r.open = false;
  if (shown) r.frame.push_back(std::move(r.drawing));
  r.drawing = DialogWords{};
}

void PublishDialogWords() {
  Record& r = Words();
  r.latest = std::move(r.frame);
  // A moved-from vector has unspecified contents, so it is emptied explicitly for the next pass.
  r.frame.clear();
}

const std::vector<DialogWords>& LatestDialogWords() { return Words().latest; }

}  // namespace velmo
