/*
 * Turns a failed autosave into one message and shows it. TellAutosaveTrouble asks the autosaver
 * for a failure not yet told; when there is one, its fault and detail go through
 * AutosaveTroubleText, and the same text reaches standard output and the notice.
 * AutosaveTroubleText works from its arguments alone and changes no state.
 */
#include "editor/autosave_notice.h"

#include <cstdio>

#include "editor/app_state.h"
#include "editor/import_actions.h"

namespace velmo {

std::string AutosaveTroubleText(const std::string& folder, SaveFault fault, const std::string& detail) {
  // Stays the reason for the faults that only break below, so the sentence is complete for them
  // too.
  std::string why = "the write failed";
  switch (fault) {
    case SaveFault::kDiskFull: why = "the disk is full"; break;
    case SaveFault::kNoPermission: why = "it may not be written (no permission, or a read-only disk)"; break;
    case SaveFault::kProtectedFile: why = "the snapshot file is protected (marked unchangeable or read-only)"; break;
    case SaveFault::kReadOnlyFile: why = "the snapshot file is read-only"; break;
    case SaveFault::kFolderInTheWay: why = "a folder stands where the snapshot goes"; break;
    case SaveFault::kNoFolder: why = "the folder isn't there"; break;
    case SaveFault::kNotAFolder: why = "a file stands where a folder is needed on the way to it"; break;
    case SaveFault::kTooLarge: why = "the film is too large for one project file"; break;
    case SaveFault::kMisfitCel: why = "a cel's picture is not the canvas's size"; break;
    case SaveFault::kLinkCircle: why = "its links lead round in a circle"; break;
    case SaveFault::kNotAllOnDisk: why = "the disk took only part of it (it may be full)"; break;
    case SaveFault::kNotAFile: why = "a device or a pipe stands where the snapshot goes"; break;
    case SaveFault::kFolderName: why = "its name names a folder, not a file"; break;
    case SaveFault::kNotReadBack:
      // A detail of "size differs" gives "could not be read back: size differs; the earlier
      // snapshot is kept"; an empty one drops the colon as well.
      why = "the snapshot it wrote could not be read back" + (detail.empty() ? std::string() : ": " + detail) +
            "; the earlier snapshot is kept";
      break;
    case SaveFault::kNone:
    case SaveFault::kChangedOnDisk:  // autosave writes no check: its snapshots are its own
    case SaveFault::kOpenProject:    // snapshots live in the data folder, never at the project
    case SaveFault::kOther: break;
  }
  return "Autosave can't write to " + folder + ": " + why +
         ". Unsaved work is not protected against a crash; save the film to keep it.";
}

void TellAutosaveTrouble(AppState& app) {
  SaveFault fault = SaveFault::kNone;
  std::string detail;
  // On false nothing is printed or shown; fault and detail are used only after true.
  if (!app.autosaver.TakeUntoldFailure(fault, &detail)) return;
  const std::string text = AutosaveTroubleText(app.autosaver.Folder(), fault, detail);
  std::printf("[autosave] %s\n", text.c_str());
  // Output to a pipe or file is usually buffered, so without the flush the line could appear much
  // later.
  std::fflush(stdout);
  ShowImportNotice(app, text, "Autosave");
  app.frameWishes.Within(0.0);  // the notice shows now, not at the next input
}

}  // namespace velmo
