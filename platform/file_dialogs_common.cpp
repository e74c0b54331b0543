// The dialog functions every system shares: they build the request, hand it to the stand-in
// or the system's dialog (RunSystemDialog), and shape the answer.

#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_dialog_backend.h"
#include "platform/file_dialogs.h"
#include "platform/file_identity.h"
#include "platform/main_loop_wake.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// The common dialogs' file buffer holds 260 characters with the terminating NUL.
constexpr std::size_t kMaxInitialName = 259;

std::mutex& StandInLock() {
  static std::mutex lock;
  return lock;
}

DialogStandIn& StandIn() {
  static DialogStandIn standIn;
  return standIn;
}

std::atomic<bool>& LastHadNoProgram() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<bool>& NoProgramToTell() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::mutex& ShellOpenLock() {
  static std::mutex lock;
  return lock;
}

std::vector<ShellOpenFailure>& ShellOpenFailures() {
  static std::vector<ShellOpenFailure> failures;
  return failures;
}

// A dialog program up beside the window, waited on by a thread of its own.
struct DialogUp {
  DialogKind kind = DialogKind::kOpenFile;
  std::string title;
  std::int64_t opened = 0;  // on the file clock, before its program started
  DialogRun run;
  std::vector<std::string> answer;  // the thread's, until `done`
  std::atomic<bool> done{false};
  std::thread thread;
  ~DialogUp() {
    if (!thread.joinable()) return;
    {
      const std::lock_guard<std::mutex> hold(run.lock);
      run.cancelled = true;
      if (run.kill) run.kill();
    }
    thread.join();
  }
};

// The one dialog up, if any; only the UI thread touches the holder.
std::unique_ptr<DialogUp>& Up() {
  static std::unique_ptr<DialogUp> up;
  return up;
}

bool& StillUp() {
  static bool stillUp = false;
  return stillUp;
}

std::int64_t& AnswerOpenedAt() {
  static std::int64_t opened = 0;
  return opened;
}

std::vector<std::string> AskBeside(const DialogRequest& request) {
  std::unique_ptr<DialogUp>& up = Up();
  // An answer no one came back for (its request was dropped meanwhile) gives way to a new one.
  if (up && up->done.load() && (up->kind != request.kind || up->title != request.title)) up.reset();
  if (up) {
    if (up->kind != request.kind || up->title != request.title) {
      std::fprintf(stderr, "[app] the dialog \"%s\" is up; \"%s\" is not opened beside it\n", up->title.c_str(),
                   request.title.c_str());
      return {};
    }
    if (!up->done.load()) {
      StillUp() = true;
      return {};
    }
    up->thread.join();
    AnswerOpenedAt() = up->opened;
    std::vector<std::string> answer = std::move(up->answer);
    up.reset();
    return answer;
  }
  LastHadNoProgram().store(false);
  up = std::make_unique<DialogUp>();
  up->kind = request.kind;
  up->title = request.title;
  up->opened = FileClockNow();
  DialogUp* raw = up.get();
  up->thread = std::thread([raw, request] {
    raw->answer = RunSystemDialog(nullptr, request, &raw->run);
    raw->done.store(true);
    WakeMainLoop();
  });
  StillUp() = true;
  return {};
}

std::vector<std::string> Ask(void* owner, const DialogRequest& request) {
  StillUp() = false;
  DialogStandIn standIn;
  {
    std::lock_guard<std::mutex> hold(StandInLock());
    standIn = StandIn();
  }
  if (!standIn && SystemDialogRunsBeside()) return AskBeside(request);
  LastHadNoProgram().store(false);
  AnswerOpenedAt() = FileClockNow();
  return standIn ? standIn(request) : RunSystemDialog(owner, request);
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The name a save dialog starts with: the default name ("Untitled" when empty) with the
// extension, or nothing when that would not fit the dialog's buffer.
std::string InitialSaveName(const std::string& defaultName, const std::string& extension) {
  std::string name = defaultName.empty() ? std::string("Untitled") : defaultName;
  if (!extension.empty() && !HasExtension(name, "." + extension)) name += "." + extension;
  return name.size() <= kMaxInitialName ? name : std::string();
}

}  // namespace

bool LastDialogHadNoProgram() { return LastHadNoProgram().load(); }

bool DialogStillUp() { return StillUp(); }

std::int64_t LastAnswerOpenedAt() { return AnswerOpenedAt(); }

std::string DialogUpTitle() { return Up() && !Up()->done.load() ? Up()->title : std::string(); }

void CancelDialogUp() {
  if (!Up()) return;
  const std::lock_guard<std::mutex> hold(Up()->run.lock);
  Up()->run.cancelled = true;
  if (Up()->run.kill) Up()->run.kill();
}

bool TakeDialogProgramMissing() { return NoProgramToTell().exchange(false); }

void NoteNoDialogProgram() {
  LastHadNoProgram().store(true);
  NoProgramToTell().store(true);
}

void SetDialogStandIn(DialogStandIn standIn) {
  std::lock_guard<std::mutex> hold(StandInLock());
  StandIn() = std::move(standIn);
}

std::vector<std::string> JoinMultiSelection(const std::vector<std::string>& parts, char separator) {
  std::vector<std::string> nonEmpty;
  for (const std::string& p : parts)
    if (!p.empty()) nonEmpty.push_back(p);
  if (nonEmpty.size() <= 1) return nonEmpty;
  std::vector<std::string> paths;
  std::string folder = nonEmpty[0];
  // A drive root comes back with its separator ("C:\"); every other folder without one.
  if (folder.back() != '/' && folder.back() != '\\') folder += separator;
  for (std::size_t i = 1; i < nonEmpty.size(); ++i) paths.push_back(folder + nonEmpty[i]);
  return paths;
}

std::string OpenFileDialog(void* owner, const std::vector<DialogFilter>& filters, const std::string& title) {
  DialogRequest request;
  request.kind = DialogKind::kOpenFile;
  request.title = title;
  request.filters = filters;
  std::vector<std::string> chosen = Ask(owner, request);
  return chosen.empty() ? std::string() : chosen.front();
}

std::vector<std::string> OpenFilesDialog(void* owner, const std::vector<DialogFilter>& filters,
                                         const std::string& title) {
  DialogRequest request;
  request.kind = DialogKind::kOpenFiles;
  request.title = title;
  request.filters = filters;
  std::vector<std::string> chosen = Ask(owner, request);
  SortPathsNatural(chosen);
  return chosen;
}

std::string OpenProjectDialog(void* owner) {
  const std::vector<DialogFilter> filters = {
      {"Velmo project", {"velmo"}}, {"Unpacked project", {"project.json"}}, {"All files", {}}};
  const std::string path = OpenFileDialog(owner, filters, "Open Project");
  // An unpacked project is opened by its folder, which holds the project.json the user chose.
  if (FileNameOf(path) == "project.json") {
    const std::size_t slash = LastSeparator(path);
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  }
  return path;
}

bool SaveFileDialog(void* owner, const std::string& defaultName, const std::vector<DialogFilter>& filters,
                    const std::string& defaultExtension, const std::string& title, std::string& outPath) {
  DialogRequest request;
  request.kind = DialogKind::kSaveFile;
  request.title = title;
  request.filters = filters;
  request.defaultName = InitialSaveName(defaultName, defaultExtension);
  request.defaultExtension = defaultExtension;
  std::vector<std::string> chosen = Ask(owner, request);
  if (chosen.empty() || chosen.front().empty()) return false;
  std::string path = chosen.front();
  // The common dialogs add the default extension to a name typed without one; the Linux
  // dialog programs do not, so it is done here for both. A name ending in a separator names a
  // folder: it is passed on as it is, for the writer to refuse in words, rather than turned into
  // a hidden file inside that folder.
  const std::string name = FileNameOf(path);
  if (!defaultExtension.empty() && !name.empty() && name.find('.') == std::string::npos) path += "." + defaultExtension;
  outPath = path;
  return true;
}

bool SaveProjectAsDialog(void* owner, const std::string& defaultName, std::string& outPath) {
  return SaveFileDialog(owner, defaultName, {{"Velmo project", {"velmo"}}, {"All files", {}}}, "velmo",
                        "Save Project As", outPath);
}

void NoteShellOpenFailure(const std::string& target, bool noOpener) {
  {
    std::lock_guard<std::mutex> hold(ShellOpenLock());
    // A button pressed again and again while nothing opens is told once.
    for (const ShellOpenFailure& f : ShellOpenFailures())
      if (f.target == target) return;
    ShellOpenFailures().push_back({target, noOpener});
  }
  WakeMainLoop();
}

std::vector<ShellOpenFailure> TakeShellOpenFailures() {
  std::lock_guard<std::mutex> hold(ShellOpenLock());
  return std::exchange(ShellOpenFailures(), {});
}

}  // namespace velmo
