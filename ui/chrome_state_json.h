#pragma once
// The interface snapshot as the members of the bridge's "chrome" object (without the braces):
// folds, locks, view options, the timeline height and the dock columns' cards; and the notice and
// the question in front, in the words they show.

#include <string>
#include <vector>

#include "ui/dialogs/dialog_words.h"
#include "ui/dock_settings.h"

namespace velmo {

std::string ChromeStateJson(const UiState& state);

// `"notice": {...}, "question": {...}` (members only, no braces): of the dialogs `shown` (in
// drawing order), the notice and the question nearest the front, each as { "id", "title",
// "text" (its paragraphs joined by "\n"), "buttons": [...] }, or null when none shows.
std::string NoticeAndQuestionJson(const std::vector<DialogWords>& shown);

}  // namespace velmo
