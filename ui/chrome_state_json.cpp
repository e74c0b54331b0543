/*
 * Writes interface state and recorded dialog words as JSON members, leaving the enclosing braces
 * to the caller. The view state goes through a single format string. For the dialogs, the list is
 * searched once per role, and the record found is written as an object, or as null when there is
 * none.
 */
#include "ui/chrome_state_json.h"

#include <cstdio>

#include "io/json.h"

namespace velmo {

std::string ChromeStateJson(const UiState& s) {
  auto b = [](bool on) { return on ? "true" : "false"; };
  char text[512];
  // The height is written without decimals, so 225.4 comes out as 225.
  std::snprintf(text, sizeof text,
                "\"timelineFold\": %s, \"transportLock\": %s, \"dimCanvas\": %s, \"sheetOverlay\": %s, "
                "\"scrubAudio\": %s, \"camFrame\": %s, \"timelineH\": %.0f, \"dockCollapsed\": [%s, %s], "
                "\"dockOrder\": \"%s\", \"dockSides\": \"%s\", \"dockShown\": \"%s\"",
                b(s.timelineFolded), b(s.transportLock), b(s.dim), b(s.sheet), b(s.scrubAudio), b(s.cameraFrame),
                double(s.timelineHeight), b(s.leftCollapsed), b(s.rightCollapsed), s.order.c_str(), s.sides.c_str(),
                s.shown.c_str());
  return text;
}

namespace {

// The dialog of `role` drawn last: the one in front of any others of its kind.
const DialogWords* InFront(const std::vector<DialogWords>& shown, DialogRole role) {
  // The result points into `shown`, so it holds only while that vector lives unchanged.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if (it->role == role) return &*it;
  return nullptr;
}

std::string WordsJson(const DialogWords* words) {
  if (words == nullptr) return "null";
  std::string text;
  // The break goes in only once `text` holds something, so "A" and "B" give "A\nB" with none at
  // either end.
  for (const std::string& paragraph : words->text) text += (text.empty() ? "" : "\n") + paragraph;
  std::string out = "{ \"id\": " + JsonQuoted(words->id) + ", \"title\": " + JsonQuoted(words->title) +
                    ", \"text\": " + JsonQuoted(text) + ", \"buttons\": [";
  for (std::size_t i = 0; i < words->buttons.size(); ++i) out += (i ? ", " : "") + JsonQuoted(words->buttons[i]);
  return out + "] }";
}

}  // namespace

std::string NoticeAndQuestionJson(const std::vector<DialogWords>& shown) {
  return "\"notice\": " + WordsJson(InFront(shown, DialogRole::kNotice)) +
         ", \"question\": " + WordsJson(InFront(shown, DialogRole::kQuestion));
}

}  // namespace velmo
