#pragma once
// What the dialog functions of file_dialogs.h share between systems: each system supplies
// RunSystemDialog; the request building, the stand-in and what is done with the answer are
// the same everywhere.

#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {

// The system's own dialog for one request: the chosen paths (several only for kOpenFiles),
// none when cancelled or when no dialog could be shown.
std::vector<std::string> RunSystemDialog(void* owner, const DialogRequest& request);

// A multi-select answer: either one full path, or a folder followed by the chosen names, each
// of which becomes folder + separator + name. Empty parts are dropped.
std::vector<std::string> JoinMultiSelection(const std::vector<std::string>& parts, char separator);

// The pattern of one filter extension: "*.velmo" for "velmo", the name itself for a whole file
// name ("project.json").
std::string FilterPattern(const std::string& extension);

}  // namespace velmo
