/*
 * Writes the messages for file dialogs, pages and folders that could not be opened, and shows them
 * through ShowImportNotice. The two text functions only build strings; the two Tell functions ask
 * the platform layer what failed and stay silent when there is nothing to report.
 */
#include "editor/dialog_program_notice.h"

#include <string>

#include "editor/app_state.h"
#include "editor/import_actions.h"
#include "platform/file_dialogs.h"

namespace velmo {

std::string MissingDialogProgramText() {
  const std::string program = DialogProgramToInstall();
  // With no program named, the sentence speaks of a file dialog program in general, while the
  // command below still needs a real package and uses zenity.
  const std::string name = program.empty() ? std::string("a file dialog program") : program;
  return "Velmo couldn't show a file dialog: it uses zenity or kdialog for them, and neither is installed. "
         "Install " + name + " (on Debian or Ubuntu: sudo apt install " + (program.empty() ? "zenity" : program) +
         ") and try again.";
}

void TellMissingDialogProgram(AppState& app) {
  if (TakeDialogProgramMissing()) ShowImportNotice(app, MissingDialogProgramText(), "File Dialogs");
}

std::string ShellOpenFailureText(const std::vector<ShellOpenFailure>& failures, const std::string& toInstall) {
  std::string text;
  bool noOpener = false;
  for (const ShellOpenFailure& f : failures) {
    // rfind with position 0 tests only the start of the target, so an address inside a folder name
    // does not make it a page.
    const bool page = f.target.rfind("http://", 0) == 0 || f.target.rfind("https://", 0) == 0;
    if (!text.empty()) text += "\n\n";
    text += page ? "Nothing on this system could open the page " + f.target + " - open it in a web browser yourself."
                 : "Nothing on this system could open the folder " + f.target + " - open it in a file manager yourself.";
    noOpener = noOpener || f.noOpener;
  }
  // The install hint comes once, after all the failures, if at least one of them lacked an opener
  // and there is a package to name.
  if (noOpener && !toInstall.empty())
    text += "\n\nVelmo opens pages and folders with xdg-open, which is not installed. Install " + toInstall +
            " (on Debian or Ubuntu: sudo apt install " + toInstall + ").";
  return text;
}

void TellShellOpenFailures(AppState& app) {
  const std::vector<ShellOpenFailure> failures = TakeShellOpenFailures();
  if (!failures.empty()) ShowImportNotice(app, ShellOpenFailureText(failures, ShellOpenerToInstall()), "Open");
}

}  // namespace velmo
