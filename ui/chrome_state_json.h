#pragma once
// The interface snapshot as the members of the bridge's "chrome" object (without the braces):
// folds, locks, view options, the timeline height and the dock columns' cards.

#include <string>

#include "ui/dock_settings.h"

namespace velmo {

std::string ChromeStateJson(const UiState& state);

}  // namespace velmo
