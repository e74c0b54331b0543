#pragma once
// What the dialog functions of file_dialogs.h share between systems: each system supplies
// RunSystemDialog; the request building, the stand-in and what is done with the answer are
// the same everywhere.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {

// A dialog run on a thread of its own, and its end from the UI thread: `cancelled` and `kill`
// under `lock`. The run sets `kill` while its program runs and its answer is read.
struct DialogRun {
  std::mutex lock;
  bool cancelled = false;
  std::function<void()> kill;
};

// The system's own dialog for one request: the chosen paths (several only for kOpenFiles),
// none when cancelled or when no dialog could be shown. `run`, when given, lets another thread
// end it (only where SystemDialogRunsBeside).
std::vector<std::string> RunSystemDialog(void* owner, const DialogRequest& request, DialogRun* run = nullptr);

// Whether the system's dialog is a program of its own that a thread may wait on while the
// window goes on (Linux), rather than a modal dialog run on the window's thread (Windows).
bool SystemDialogRunsBeside();

// A multi-select answer: either one full path, or a folder followed by the chosen names, each
// of which becomes folder + separator + name. Empty parts are dropped.
std::vector<std::string> JoinMultiSelection(const std::vector<std::string>& parts, char separator);

// The pattern of one filter extension: "*.velmo" for "velmo", the name itself for a whole file
// name ("project.json").
std::string FilterPattern(const std::string& extension);

}  // namespace velmo
