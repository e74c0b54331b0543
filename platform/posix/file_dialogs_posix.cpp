// The open and save dialogs on Linux: zenity, else kdialog, as a child process whose standard
// output carries the answer. Never through a shell, so no name or title is ever interpreted.

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialog_programs.h"
#include "platform/file_dialog_backend.h"
#include "platform/file_dialogs.h"
#include "platform/process.h"

namespace velmo {

std::vector<std::string> RunSystemDialog(void* /*owner*/, const DialogRequest& request, DialogRun* run) {
  const std::vector<std::string> programs[] = {ZenityArguments(request), KdialogArguments(request)};
  for (const std::vector<std::string>& args : programs) {
    // The toolkits chatter on standard error; only the answer on standard output matters. A
    // group of its own: ending the dialog (Cancel, or the editor told to stop while it is up)
    // ends whatever it started too, so nothing holds the answer's pipe open and keeps the
    // editor waiting on it.
    std::unique_ptr<ChildProcess> child =
        StartProcess(args, {.quiet = true, .captureOutput = true, .ownGroup = true});
    if (!child) continue;
    if (run) {
      const std::lock_guard<std::mutex> hold(run->lock);
      if (run->cancelled) return {};  // the child is ended as it goes
      // Killed while its answer is read, never while it is waited for (which forgets its id).
      run->kill = [raw = child.get()] { raw->Kill(); };
    }
    std::string answer;
    bool whole = child->ReadOutput(answer, kMaxDialogAnswerBytes);
    if (run) {
      const std::lock_guard<std::mutex> hold(run->lock);
      run->kill = nullptr;
      whole = whole && !run->cancelled;
    }
    // Cancelling exits with 1; a failure to open a display with something else. Both: nothing.
    if (child->Wait() != 0 || !whole) return {};
    return SplitDialogAnswer(answer);
  }
  std::fprintf(stderr, "[app] no file dialog program (zenity or kdialog) found\n");
  NoteNoDialogProgram();
  return {};
}

const char* DialogProgramToInstall() { return "zenity"; }

const char* ShellOpenerToInstall() { return "xdg-utils"; }
bool SystemDialogRunsBeside() { return true; }

bool ShellOpen(const std::string& pathOrAddress) {
  if (pathOrAddress.empty()) return false;
  // What it opens is the user's now (a browser, a file manager): it stays when the editor ends.
  std::unique_ptr<ChildProcess> child = StartProcess({"xdg-open", pathOrAddress}, {.quiet = true, .outlivesParent = true});
  if (!child) {
    NoteShellOpenFailure(pathOrAddress, true);
    return false;
  }
  // xdg-open may stay until the program it started ends: reap it on the side, never block the
  // frame. It exits with 0 once something took the target, else with why it could not (no
  // browser or file manager, no such file, no desktop to ask).
  std::thread([owned = std::move(child), pathOrAddress]() mutable {
    if (owned->Wait() != 0) NoteShellOpenFailure(pathOrAddress, false);
  }).detach();
  return true;
}

}  // namespace velmo
