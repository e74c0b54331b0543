#pragma once
// The system's open and save dialogs. On Windows the common dialogs; on Linux a zenity or
// kdialog child process started with an argument vector (never through a shell). Every dialog
// answers an empty result when cancelled or when no dialog program can be started. Tests put a
// stand-in in front of all of them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmo {

// A display name and extensions without dot or star ("Velmo project", {"velmo"}); no
// extensions means all files. An entry with a dot in it is a whole file name ("project.json"):
// extensions never hold one.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};

enum class DialogKind { kOpenFile, kOpenFiles, kSaveFile };

struct DialogRequest {
  DialogKind kind = DialogKind::kOpenFile;
  std::string title;
  std::vector<DialogFilter> filters;
  std::string defaultName;       // save: the name the dialog starts with
  std::string defaultExtension;  // save: appended when the user types a name without one
};

// What a stand-in answers: the chosen paths, none when "cancelled".
using DialogStandIn = std::function<std::vector<std::string>(const DialogRequest&)>;
// Replaces every dialog until cleared with an empty function (tests, and runs without a user).
void SetDialogStandIn(DialogStandIn standIn);

// A dialog that answered nothing may have been cancelled, or never shown: on Linux the dialogs
// are zenity or kdialog, and a fresh machine may have neither. These tell the two apart.
// True when the last dialog asked for could not be shown for want of a dialog program.
bool LastDialogHadNoProgram();
// True once for every dialog since the last call that could not be shown for want of one.
bool TakeDialogProgramMissing();
// Marks the dialog being asked for as not shown for want of a program: the system's dialog calls
// it, and a stand-in acting out a machine without one.
void NoteNoDialogProgram();
// The program to install so that dialogs show ("zenity"); empty where the system has its own.
const char* DialogProgramToInstall();

// On Linux the dialog program runs beside the window, which goes on drawing, autosaving and
// answering: the first call for a request starts it and answers nothing, with DialogStillUp()
// true; the caller keeps its request and asks again on a later frame (the loop is woken when the
// answer comes), and the call that finds the answer returns it. One dialog at a time: a call for
// another request while one is up answers nothing at once, and the request is dropped rather than
// stacked. Where the system's dialogs are modal (Windows) or a stand-in answers, every call
// answers at once. UI thread only.
// True when the last dialog call answered nothing because its dialog is still up.
bool DialogStillUp();
// When the dialog whose answer the last call returned was opened, on the file clock
// (platform/file_identity.h FileClockNow): a file at the name chosen in it that changed after
// this is one the user never saw in it. 0 before any dialog answered.
std::int64_t LastAnswerOpenedAt();
// The title of the dialog up now; empty when none is.
std::string DialogUpTitle();
// Ends the dialog up now as though cancelled: its program is ended, and the next call for its
// request answers nothing.
void CancelDialogUp();

std::string OpenFileDialog(void* owner, const std::vector<DialogFilter>& filters, const std::string& title);
// Paths in natural order (NaturalPathLess).
std::vector<std::string> OpenFilesDialog(void* owner, const std::vector<DialogFilter>& filters,
                                         const std::string& title);
// "Open Project": a .velmo file, or the folder of an unpacked project when its project.json is
// chosen.
std::string OpenProjectDialog(void* owner);
bool SaveFileDialog(void* owner, const std::string& defaultName, const std::vector<DialogFilter>& filters,
                    const std::string& defaultExtension, const std::string& title, std::string& outPath);
// "Save Project As", extension "velmo".
bool SaveProjectAsDialog(void* owner, const std::string& defaultName, std::string& outPath);
// Opens a file, folder or address with the system's default program; true when started. When
// nothing could open it (no opener on the system, or the opener gave up, which on Linux is known
// only once xdg-open has ended) the target is noted for TakeShellOpenFailures and the main loop
// woken, so the window can say where to go by hand.
bool ShellOpen(const std::string& pathOrAddress);

struct ShellOpenFailure {
  std::string target;     // the address or path as ShellOpen was given it
  bool noOpener = false;  // the opener program itself is missing (ShellOpenerToInstall names it)
};
// Any thread.
void NoteShellOpenFailure(const std::string& target, bool noOpener);
// The failures since the last call, oldest first.
std::vector<ShellOpenFailure> TakeShellOpenFailures();
// The package that brings the opener ("xdg-utils"); empty where the system has its own.
const char* ShellOpenerToInstall();

// The common dialogs' filter text: per entry "Name (*.a;*.b)", NUL, "*.a;*.b", NUL ("*.*" for
// an entry without extensions), then one more NUL, so the text ends in two NULs.
std::string BuildDialogFilter(const std::vector<DialogFilter>& filters);

// Natural order for file lists: digit runs compare as numbers ("frame2" < "frame10"), other
// characters without regard to ASCII case, and a prefix sorts first.
bool NaturalPathLess(const std::string& a, const std::string& b);
void SortPathsNatural(std::vector<std::string>& paths);

}  // namespace velmo
