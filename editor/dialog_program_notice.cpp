#include "editor/dialog_program_notice.h"

#include <string>

#include "editor/app_state.h"
#include "editor/import_actions.h"
#include "platform/file_dialogs.h"

namespace velmo {

std::string MissingDialogProgramText() {
  const std::string program = DialogProgramToInstall();
  const std::string name = program.empty() ? std::string("a file dialog program") : program;
  return "Velmo couldn't show a file dialog: it uses zenity or kdialog for them, and neither is installed. "
         "Install " + name + " (on Debian or Ubuntu: sudo apt install " + (program.empty() ? "zenity" : program) +
         ") and try again.";
}

void TellMissingDialogProgram(AppState& app) {
  if (TakeDialogProgramMissing()) ShowImportNotice(app, MissingDialogProgramText(), "File Dialogs");
}

}  // namespace velmo
