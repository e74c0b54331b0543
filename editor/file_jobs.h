#pragma once
// The film's file jobs: saving and opening on worker threads with progress and cancel, recovering
// the crash-recovery archive, starting a new film, and the unsaved-changes question before quit,
// new and open, with the follow-up that runs once it is answered or the save has finished.
// Per frame on the UI thread; every result is an "[app] " line on standard output.
//
// While a save reads the film nothing may reshape it: `FilmBusy` tells the other actions and the
// canvas input to wait, and the film is only ever replaced through `ReplaceDocument`.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editor/app_requests.h"
#include "io/job_progress.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct AppState;

struct SaveJob {
  std::thread thread;
  JobProgress progress;
  Status status = kStatusCancelled;  // until the worker answers
  std::string path;
  SaveFollowUp followUp = SaveFollowUp::kNone;
  std::string followUpPath;
  std::atomic<std::uint8_t> done{0};  // the worker's last act
  ~SaveJob();
};

// Opening a project, or restoring the crash snapshot: the same read, told apart when collected.
struct OpenJob {
  std::thread thread;
  JobProgress progress;
  Document document;
  Status status = kStatusCancelled;
  std::string path;
  bool restore = false;      // the path is a crash snapshot
  std::string restoredPath;  // a restore's project path kept beside the snapshot (may be empty)
  std::atomic<std::uint8_t> done{0};
  ~OpenJob();
};

// What the open and restore jobs run on their worker to read a project: LoadProject, unless a
// test has stood in a reader that holds a read mid-way (so its cancel lands there for certain).
// An empty function puts LoadProject back. Taken when a job starts.
using ProjectReader = std::function<Status(const std::string& path, Document& doc, JobProgress* progress)>;
void SetProjectReaderStandIn(ProjectReader reader);

// The per-frame file-job action; `window` owns the file dialogs.
void HandleOpenSaveRequests(AppState& app, void* window);
// The per-frame new-film action.
void NewDocument(AppState& app);

// Starts opening `path` unless a job already reads or writes the film or a stroke is in progress.
bool StartOpenJob(AppState& app, const std::string& path);
// Starts reading the crash snapshot the recovery question is about (the pending one when none
// was offered), on the same terms.
bool StartRestoreJob(AppState& app);
void ContinueAfterSave(AppState& app, SaveFollowUp followUp, const std::string& path);

// The one way the film is replaced (open, recover, new, demo): the autosave writer is stood down,
// the canvas interaction is dropped, and the Editor adopts the film. Refused (false) while a job
// reads the film.
bool ReplaceDocument(AppState& app, Document document);

// The notice text for a crash snapshot that could not be read with `status`.
std::string RestoreFailureText(Status status);

// A save, open (or restore) or export job is running: the film must not be reshaped (a save or an export
// reads it) and no second job may start.
bool FilmBusy(const AppState& app);

// A pointer edit that writes the film when it ends is under way (a stroke, a line drag, a dope
// sheet drag): jobs
// that read or replace the film wait for it, or its end would change the film under them.
bool PointerEditLive(const AppState& app);

}  // namespace velmo
