#pragma once
// The film's file jobs: saving and opening on worker threads with progress and cancel, recovering
// the crash-recovery archive, starting a new film, and the unsaved-changes question before quit,
// new and open, with the follow-up that runs once it is answered or the save has finished.
// Per frame on the UI thread; every result is an "[app] " line on standard output.
//
// While a save reads the film nothing may reshape it: `FilmBusy` tells the other actions and the
// canvas input to wait, and the film is only ever replaced through `ReplaceDocument`.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_requests.h"
#include "editor/project_stamp.h"
#include "io/job_progress.h"
#include "io/project_io.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct AppState;

struct SaveJob {
  std::thread thread;
  JobProgress progress;
  Status status = kStatusCancelled;  // until the worker answers
  SaveFault fault = SaveFault::kNone;  // why a failed save failed, set with the status
  std::string faultDetail;  // what disagreed, when the written file read back otherwise (kNotReadBack)
  std::string path;
  SaveFollowUp followUp = SaveFollowUp::kNone;
  std::string followUpPath;
  // The file just written, taken by the worker right after its move into place, before another
  // writer's save could replace it.
  ProjectStamp stamp;
  std::atomic<std::uint8_t> done{0};  // the worker's last act
  ~SaveJob();
};

// Opening a project, or restoring the crash snapshot: the same read, told apart when collected.
struct OpenJob {
  // What the worker writes. The worker shares it, so a job given up on (a read stuck on a share
  // that stopped answering) can be let go while its thread ends on its own.
  struct Work {
    JobProgress progress;
    Document document;
    Status status = kStatusCancelled;
    LoadReport report;  // why a refused read was refused; what a read that went through changed
    ProjectStamp stamp;  // the project as it was just before the read
    std::atomic<std::uint8_t> done{0};  // the worker's last act
    std::mutex lock;                    // with `ended`: the teardown's bounded wait for the worker
    std::condition_variable ended;
  };
  std::thread thread;
  std::shared_ptr<Work> work = std::make_shared<Work>();
  std::string path;
  bool restore = false;      // the path is a crash snapshot
  std::string restoredPath;  // a restore's project path kept beside the snapshot (may be empty)
  bool Done() const { return work->done.load() != 0; }
  // Cancels; joins a worker that ends within a moment, and lets one that does not (blocked in the
  // system) go on alone, so neither a quit nor a Cancel waits on a read that cannot finish.
  ~OpenJob();
};

// Open jobs whose Cancel was clicked while their worker was still reading: the card closed at
// once, and each is joined once its worker ends (or let go when the app ends).
using AbandonedOpenJobs = std::vector<std::unique_ptr<OpenJob>>;

// What the open and restore jobs run on their worker to read a project: LoadProject, unless a
// test has stood in a reader that holds a read mid-way (so its cancel lands there for certain).
// An empty function puts LoadProject back. Taken when a job starts. A stand-in reports nothing
// beyond its status.
using ProjectReader = std::function<Status(const std::string& path, Document& doc, JobProgress* progress)>;
void SetProjectReaderStandIn(ProjectReader reader);

// What the save job runs on its worker to write the film: SaveProject, unless a test has stood
// in a writer that fails as a full disk would. An empty function puts SaveProject back. Taken
// when a save starts. `check` is the save's last look at the file and its note of the file it put
// there (io/project_io.h), for the writer to pass on.
using ProjectWriter = std::function<Status(const Document& doc, const std::string& path, JobProgress* progress,
                                           SaveFault* fault, const SaveCheck* check)>;
void SetProjectWriterStandIn(ProjectWriter writer);

// Why a write failed with `fault`, as the notices say it ("the disk is full"), with no stop at
// the end; empty when the fault says nothing the user can act on (kNone, kOther).
std::string SaveFaultText(SaveFault fault);
// The same, never empty: a fault the system does not name reads "the file could not be written".
// What a console line puts after a failed write's path, so it says what the notice says.
std::string WriteFaultCause(SaveFault fault);
// The same with what disagreed after it, when a read-back of the written file named it
// ("the saved file could not be read back: the entry ..."); as WriteFaultCause when `detail` is empty.
std::string WriteFaultCause(SaveFault fault, const std::string& detail);

// The notice of a save that failed with `fault`: the file, why, that the film is still open (and
// unsaved, when it has unsaved changes), and what became of the action that was to follow the save.
// `detail`: what disagreed when the written file read back otherwise (SaveCheck::notReadBack).
std::string SaveFailureText(SaveFault fault, const std::string& path, SaveFollowUp dropped, bool unsaved = true,
                            const std::string& detail = {});

// Asks Unsaved Changes, with what is to follow its Save or Don't Save; the start screen gives way
// to it. Every way the question is asked goes through here.
void AskAboutUnsavedWork(AppState& app, SaveFollowUp followUp, const std::string& path = {});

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
// The project file as this run last read or wrote it, noted with the autosave too: a snapshot of
// the film carries it, so a save after a restore compares against it.
void SetProjectStamp(AppState& app, ProjectStamp stamp);

// The one way the film is replaced (open, recover, new, demo): the autosave writer is stood down,
// the canvas interaction is dropped, and the Editor adopts the film. Refused (false) while a job
// reads the film.
bool ReplaceDocument(AppState& app, Document document);

// The notice of an open that failed with `status`; `refusal` is the reader's own reason when it
// gave one. `filmOpen`: a film the user had open stays on screen (not so for a project named at
// start-up).
std::string OpenFailureText(Status status, const std::string& path, const std::string& refusal,
                            bool filmOpen = true);
// Why that open failed, as its notice says it: the reader's own reason or the status's sentence.
std::string OpenFailureCause(Status status, const std::string& path, const std::string& refusal);
// "[app] open ok|cancelled -> <path>", or for a failure "[app] open FAILED -> <path>: <cause>"
// with the notice's cause (its closing full stop dropped, as the save's line has none): every
// open, from the File menu, the bridge or the command line, tells its end in this one line.
void ReportOpen(Status status, const std::string& path, const std::string& cause = {});
// The notice of an open that went through with `notes` (what it left out or changed); empty for
// none.
std::string OpenNotesText(const std::string& path, const std::vector<std::string>& notes);

// The notice text for a crash snapshot that could not be read with `status`, and its cause alone.
std::string RestoreFailureText(Status status);
std::string RestoreFailureCause(Status status);
// Why a snapshot the user discarded stays on the disk, and that it is offered again.
std::string DiscardFailureText(SaveFault fault);

// A save, open (or restore) or export job is running: the film must not be reshaped (a save or an export
// reads it) and no second job may start.
bool FilmBusy(const AppState& app);

// A pointer edit that writes the film when it ends is under way (a stroke, a line drag, a dope
// sheet drag, a camera field of the card held, a transform box's handle held): jobs
// that read or replace the film wait for it, or its end would change the film under them.
bool PointerEditLive(const AppState& app);

}  // namespace velmo
