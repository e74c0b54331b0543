#include "editor/file_jobs.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "editor/app_state.h"
#include "editor/default_film.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/inbetween_action.h"
#include "editor/palette_edits.h"
#include "editor/project_stamp.h"
#include "editor/retired_film.h"
#include "editor/selection_actions.h"
#include "editor/video_import.h"
#include "io/palette_ini.h"
#include "io/path_form.h"
#include "io/project_io.h"
#include "io/staged_file.h"
#include "io/recent_projects.h"
#include "model/private_film_scope.h"
#include "platform/file_dialogs.h"
#include "platform/main_loop_wake.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

ProjectReader& ReaderStandIn() {
  static ProjectReader reader;
  return reader;
}

ProjectWriter& WriterStandIn() {
  static ProjectWriter writer;
  return writer;
}

const char* Outcome(Status s) { return s == kOk ? "ok" : s == kStatusCancelled ? "cancelled" : "FAILED"; }

void Report(const char* what, Status s, const std::string& path) {
  std::printf("[app] %s %s -> %s\n", what, Outcome(s), path.c_str());
  std::fflush(stdout);
}

// "[app] <what> ok|cancelled -> <path>", or "[app] <what> FAILED -> <path>: <cause>" with the
// notice's cause without its closing full stop.
void ReportEnd(const char* what, Status s, const std::string& path, std::string cause) {
  if (s == kOk || s == kStatusCancelled || cause.empty()) return Report(what, s, path);
  if (cause.back() == '.') cause.pop_back();
  std::printf("[app] %s FAILED -> %s: %s\n", what, path.c_str(), cause.c_str());
  std::fflush(stdout);
}

// "[app] save ok -> <path>"; a failed save adds its cause, in the words of its notice.
void ReportSave(Status s, const std::string& path, SaveFault fault, const std::string& detail) {
  ReportEnd("save", s, path, WriteFaultCause(fault, detail));
}

}  // namespace

// Why an open failed, in the artist's words: the reader's own reason (which entry, which limit)
// when it gave one.
std::string OpenFailureCause(Status status, const std::string& path, const std::string& refusal) {
  if (!refusal.empty()) return refusal;
  const char* why = "it could not be read.";
  switch (status) {
    case kStatusNotFound:
      why = QueryPath(path) == PathKind::kMissing ? "the file can't be found - it may have been moved, renamed or deleted."
                                                  : "a part of the project inside it is missing or damaged.";
      break;
    case kStatusBadFormat:
      why = "it isn't a Velmo project this version can read, or the file is damaged.";
      break;
    case kStatusInvalid: why = "its canvas size is not one Velmo can open."; break;
    case kStatusOutOfMemory: why = "there wasn't enough memory to read it."; break;
    case kStatusUnavailable: why = "the film on screen is being saved or exported. Try again once that is done."; break;
    case kStatusDevice:
      why = "it is neither a file nor a folder (a pipe, a device or a socket), so Velmo won't read from it.";
      break;
    default: break;
  }
  return why;
}

std::string OpenFailureText(Status status, const std::string& path, const std::string& refusal, bool filmOpen) {
  return "Couldn't open " + NameAsTyped(path) + ": " + OpenFailureCause(status, path, refusal) +
         (filmOpen ? " The film you had open is unchanged." : "");
}

void ReportOpen(Status status, const std::string& path, const std::string& cause) {
  ReportEnd("open", status, path, cause);
}

std::string OpenNotesText(const std::string& path, const std::vector<std::string>& notes) {
  if (notes.empty()) return {};
  // A damaged file may carry thousands of oddities: the first few say what kind they are.
  constexpr std::size_t kShown = 6;
  std::string text = "Opened " + NameAsTyped(path) + ", with changes:";
  for (std::size_t i = 0; i < notes.size() && i < kShown; ++i) text += "\n- " + notes[i];
  if (notes.size() > kShown) text += "\n- and " + std::to_string(notes.size() - kShown) + " more like these.";
  return text;
}

namespace {

void Remember(AppState& app, const std::string& path, ProjectStamp stamp = {}) {
  app.projectPath = path;
  SetProjectStamp(app, std::move(stamp));
  app.displayName = ProjectDisplayName(path);
  const std::string& listFile = app.recentProjectsFile.empty() ? RecentProjectsFile() : app.recentProjectsFile;
  static_cast<void>(AddRecentProject(app.recentProjects, path, listFile));  // a convenience: unwritten, it lasts this run
}

// The job's progress into its card, and the card's Cancel on to the job.
void ShowProgress(ProgressCard& card, JobProgress& progress) {
  card.shown = true;
  card.done = progress.done.load();
  card.total = progress.total.load();
  if (card.cancelClicked) {
    card.cancelClicked = false;
    progress.cancel.store(1);
  }
}

// A line or dope-sheet drag ends with its release, a moment away: a request that would replace
// the film waits for it instead of being refused (and lost) under the drag.
bool DragHoldsFilm(const AppState& app) {
  return PointerEditLive(app) && !app.requests.stroke.strokeActive;
}

void TakeFollowUp(UnsavedPrompt& prompt, SaveFollowUp& code, std::string& path) {
  code = prompt.followUp;
  path = std::move(prompt.followUpPath);
  prompt.followUp = SaveFollowUp::kNone;
  prompt.followUpPath.clear();
}

// The changed-on-disk question about `path`, with the file there as it is now: what its
// Overwrite will replace.
void AskChangedOnDisk(AppState& app, const std::string& path) {
  app.requests.file.changedOnDiskOpen = true;
  app.requests.file.changedOnDiskPath = path;
  app.questionedStamp = TakeProjectIdentity(path);
}

void StartSave(AppState& app, void* window) {
  FileRequests& file = app.requests.file;
  if (!(file.saveRequested || file.saveAsRequested) || app.saveJob || app.openJob || app.bugReportJob ||
      PointerEditLive(app))
    return;
  const bool saveAsked = file.saveRequested, saveAsAsked = file.saveAsRequested;
  // Overwrite saves where the question was about: the project, or the name a Save As met taken.
  const bool overwrite = std::exchange(file.overwriteConfirmed, false);
  const std::string questioned = std::exchange(file.changedOnDiskPath, std::string());
  std::string path = overwrite && !questioned.empty() ? questioned : app.projectPath;
  const bool ask = file.saveAsRequested || path.empty();
  file.saveRequested = false;
  file.saveAsRequested = false;
  // Every save lands only over the file it expects: the project as this run last read or wrote
  // it, the file as it stood when its question came up, or what stood at a Save As name when the
  // dialog opened (nothing, or the file the dialog agreed to replace). Anything else there was
  // written by someone else since, and writing over it would lose their work without a word: the
  // question comes first, holding what was to follow the save.
  ProjectStamp expected;
  if (!ask && !overwrite) {
    // Cheap here: a file whose times alone changed is read by the save's own look, on its worker.
    if (SaveAsksBeforeOverwrite(app.projectStamp, path, ContentLook::kSkip)) {
      AskChangedOnDisk(app, path);
      return;
    }
    expected = app.projectStamp;
  }
  if (ask && !SaveProjectAsDialog(window, app.displayName, path)) {
    if (DialogStillUp()) {  // asked again next frame, with what was to follow
      file.saveRequested = saveAsked;
      file.saveAsRequested = saveAsAsked;
      file.overwriteConfirmed = overwrite;
      file.changedOnDiskPath = questioned;
      return;
    }
    // No dialog could be shown at all: the Unsaved Changes question stays, with what was to
    // follow, rather than closing as though the user had chosen.
    UnsavedPrompt& asked = app.requests.unsavedPrompt;
    if (asked.promptSave && LastDialogHadNoProgram()) {
      asked.promptSave = false;
      AskAboutUnsavedWork(app, asked.followUp, asked.followUpPath);
      file.quitRequested = false;
    }
    return;
  }
  // A Save As onto the project's own file saves the project: it expects that file as this run
  // last read or wrote it (a restored film: as the snapshot's run did), as Ctrl+S does. The
  // dialog agreed to replace a file, not another program's save that it never told of.
  if (ask && !overwrite) {
    expected = StampOfSameFile(app.projectStamp, path);
    if (!expected.path.empty() && SaveAsksBeforeOverwrite(expected, path, ContentLook::kSkip)) {
      AskChangedOnDisk(app, path);
      return;
    }
  }
  // Overwrite expects the file the question showed: when several runs answer Overwrite at once,
  // the first to land makes the others ask again instead of replacing it unseen.
  if (overwrite && expected.path.empty() && app.questionedStamp.path == path) expected = app.questionedStamp;
  if ((ask || overwrite) && expected.path.empty()) {
    expected = TakeProjectIdentity(path);
    // Any other name expects what stood there while the user chose: nothing, or the file the
    // dialog agreed to replace. One put there or written since the dialog opened (another run's
    // Save As onto the same new name, landing even after the answer) is a change the user has
    // not seen, and the question comes first.
    if (ask && WrittenAfter(expected, LastAnswerOpenedAt())) {
      AskChangedOnDisk(app, path);
      return;
    }
  }
  // What is saved is what the history holds: a box up on a cel is baked in first, rather than
  // its preview written while the film still counts it as unsaved.
  CommitFloatBeforeFilmChange(app);

  auto job = std::make_unique<SaveJob>();
  job->path = path;
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  if (prompt.promptSave) {
    prompt.promptSave = false;
    TakeFollowUp(prompt, job->followUp, job->followUpPath);
    file.quitRequested = false;
  }
  SaveJob* raw = job.get();
  const Document* document = &app.editor.document;
  ProjectWriter write = WriterStandIn() ? WriterStandIn()
                                       : ProjectWriter([](const Document& d, const std::string& p, JobProgress* progress,
                                                          SaveFault* fault, const SaveCheck* check) {
                                           return SaveProject(d, p, progress, fault, check);
                                         });
  // Another run's save may land while this one writes: the question is asked again at the move,
  // against the same stamp, as one step with it.
  // The autosave writer may read the film at the same time: readers are counted, not exclusive.
  job->thread = std::thread([raw, document, path, expected = std::move(expected), write = std::move(write)] {
    SaveCheck check;
    check.mayReplace = [&] { return !SaveAsksBeforeOverwrite(expected, path); };
    check.placed = [&] { raw->stamp = TakeProjectIdentity(path); };
    check.notReadBack = [&](const std::string& cause) { raw->faultDetail = cause; };
    raw->status = write(*document, path, &raw->progress, &raw->fault, &check);
    // A stand-in writer that never said when its file was placed: the file as it is now.
    if (raw->status == kOk && raw->stamp.path.empty()) raw->stamp = TakeProjectIdentity(path);
    // Read after the gate is let go, so no other save waits on it; a file replaced meanwhile
    // gets no digest (AddProjectDigest checks it is still the one placed).
    if (raw->status == kOk) AddProjectDigest(raw->stamp);
    raw->done.exchange(1);
    WakeMainLoop();
  });
  app.saveJob = std::move(job);
  file.saveCard = ProgressCard{true, 0, 0, false};
}

void PollSave(AppState& app) {
  if (!app.saveJob) return;
  SaveJob& job = *app.saveJob;
  ProgressCard& card = app.requests.file.saveCard;
  ShowProgress(card, job.progress);
  if (!job.done.load()) return;
  job.thread.join();
  const Status status = job.status;
  const SaveFault fault = job.fault;
  const std::string detail = job.faultDetail;
  const std::string path = job.path;
  const SaveFollowUp followUp = job.followUp;
  const std::string followUpPath = job.followUpPath;
  ProjectStamp stamp = std::move(job.stamp);
  app.saveJob.reset();
  card.shown = false;
  if (status == kStatusUnavailable && fault == SaveFault::kChangedOnDisk) {
    // Another writer's file landed while this one was written, and stays: the question a save in
    // turn meets, with what was to follow the save kept for its answer. The film stays unsaved.
    std::printf("[app] save refused -> %s: another program wrote it since\n", path.c_str());
    std::fflush(stdout);
    AskChangedOnDisk(app, path);
    if (followUp != SaveFollowUp::kNone) {
      UnsavedPrompt& prompt = app.requests.unsavedPrompt;
      prompt.promptSave = true;
      prompt.followUp = followUp;
      prompt.followUpPath = followUpPath;
    }
    return;
  }
  if (status == kOk) {
    Remember(app, path, std::move(stamp));
    app.requests.document.unsavedChanges = 0;
    app.autosaver.Clear();  // the work is in its project file now
  }
  ReportSave(status, path, fault, detail);
  // A failed or cancelled save drops the follow-up: a quit never follows a save that did not work.
  if (status == kOk) ContinueAfterSave(app, followUp, followUpPath);
  // Only a failure is told: the user who cancelled knows the film is unsaved.
  if (status != kOk && status != kStatusCancelled)
    ShowImportNotice(app, SaveFailureText(fault, path, followUp, app.Unsaved(), detail), "Save");
}

// The snapshot the recovery question is about; the pending one when none was offered.
RecoverySnapshot RestoreTarget(const AppState& app) {
  const RecoverySnapshot& offered = app.requests.startup.offeredSnapshot;
  return offered.archive.empty() ? app.autosaver.PendingSnapshot() : offered;
}

// The restored film comes back unsaved; a snapshot that was not taken in (failed or cancelled)
// stays where it is: it is still all there is of that work, and it is offered again next time,
// saying what happened to it.
void FinishRestore(AppState& app, Status status, Document document, const std::string& kept,
                   const std::string& archive) {
  const RecoverySnapshot snapshot = RestoreTarget(app);
  if (status == kOk && !ReplaceDocument(app, std::move(document))) status = kStatusInvalid;
  if (status == kOk) {
    app.projectPath.clear();
    SetProjectStamp(app, ProjectStamp{});
    app.displayName = "Untitled";
    // The kept project's file as the crashed run last read or wrote it: a save asks when another
    // run has written it since. A snapshot of an earlier version has no record, and asks nothing.
    if (!kept.empty()) Remember(app, kept, StampFromSnapshot(kept, snapshot.projectFile));
    app.requests.document.unsavedChanges = 1;  // the recovered work is not in its project file yet
    // Until it is saved the snapshot is its only copy on disk: it becomes this run's recovery
    // file instead of being deleted.
    app.autosaver.AdoptSnapshot(snapshot);
  } else {
    Autosaver::MarkSnapshot(snapshot, status == kStatusCancelled ? SnapshotStory::kRestoreCancelled
                                                                 : SnapshotStory::kRestoreFailed);
    if (status != kStatusCancelled) ShowImportNotice(app, RestoreFailureText(status), "Recovered Work");
  }
  ReportEnd("recover", status, archive, RestoreFailureCause(status));
  app.requests.startup.startScreenShown = false;
  app.requests.startup.offeredSnapshot = RecoverySnapshot{};
}

// Whether the worker of a cancelled open still reads `archive`: its last act (Done) comes after
// it has closed every file it opened.
bool AbandonedReadOf(const AppState& app, const std::string& archive) {
  for (const std::unique_ptr<OpenJob>& job : app.abandonedOpens)
    if (job->path == archive && !job->Done()) return true;
  return false;
}

// Removes the snapshot now; a removal that fails is told, and the snapshot is offered again.
void DiscardSnapshot(AppState& app, const RecoverySnapshot& snapshot) {
  if (const WriteOutcome dropped = Autosaver::DropSnapshot(snapshot); !dropped.ok())
    ShowImportNotice(app, DiscardFailureText(dropped.fault), "Recovered Work");
}

// Cancelled opens whose workers have ended since are joined and freed; then a discard that waited
// for their reads goes. A worker that ends just after this look is found at the next frame (its
// end wakes the loop), never missed: Done only turns true.
void ReapAbandonedOpens(AppState& app) {
  std::erase_if(app.abandonedOpens, [](const std::unique_ptr<OpenJob>& job) { return job->Done(); });
  std::vector<RecoverySnapshot> due;
  std::erase_if(app.discardsAfterReads, [&](const RecoverySnapshot& snapshot) {
    if (AbandonedReadOf(app, snapshot.archive)) return false;
    due.push_back(snapshot);
    return true;
  });
  for (const RecoverySnapshot& snapshot : due) DiscardSnapshot(app, snapshot);
}

void PollOpen(AppState& app) {
  ReapAbandonedOpens(app);
  if (!app.openJob) return;
  FileRequests& file = app.requests.file;
  // Cancel ends the open now, whatever its worker is doing: a read blocked on a share that stopped
  // answering may never look at the cancel byte. The worker ends on its own and its film is dropped.
  if (file.openCard.cancelClicked && !app.openJob->Done()) {
    file.openCard.cancelClicked = false;
    app.openJob->work->progress.cancel.store(1);
    const std::string path = app.openJob->path;
    const bool restore = app.openJob->restore;
    const std::string kept = app.openJob->restoredPath;
    app.abandonedOpens.push_back(std::move(app.openJob));
    file.openCard.shown = false;
    file.openCardRestores = false;
    if (restore) {
      FinishRestore(app, kStatusCancelled, Document(), kept, path);
    } else {
      ReportOpen(kStatusCancelled, path);
    }
    return;
  }
  OpenJob& job = *app.openJob;
  ShowProgress(file.openCard, job.work->progress);
  if (!job.Done()) return;
  job.thread.join();
  Status status = job.work->status;
  const std::string path = job.path;
  const bool restore = job.restore;
  const std::string kept = job.restoredPath;
  Document document = std::move(job.work->document);
  const LoadReport report = std::move(job.work->report);
  ProjectStamp stamp = std::move(job.work->stamp);
  app.openJob.reset();
  file.openCard.shown = false;
  file.openCardRestores = false;
  if (restore) {
    FinishRestore(app, status, std::move(document), kept, path);
    return;
  }
  // Told before the film is replaced: whether a film of the user's stays on screen.
  const bool filmOpen = !app.projectPath.empty() || app.Unsaved();
  // A save or an export started meanwhile is reading the film on screen: it cannot go now.
  if (status == kOk && !ReplaceDocument(app, std::move(document))) status = kStatusUnavailable;
  if (status == kOk) {
    Remember(app, path, std::move(stamp));
    app.requests.document.unsavedChanges = 0;
  }
  ReportOpen(status, path, OpenFailureCause(status, path, report.refusal));
  if (status != kOk && status != kStatusCancelled) {
    ShowImportNotice(app, OpenFailureText(status, path, report.refusal, filmOpen), "Open");
  } else if (status == kOk && !report.notes.empty()) {
    ShowImportNotice(app, OpenNotesText(path, report.notes), "Open");
  }
}

// Reads `path` into a film of the job's own on a worker; the film is taken in when collected.
bool StartReadJob(AppState& app, const std::string& path, bool restore, std::string restoredPath) {
  if (FilmBusy(app) || PointerEditLive(app)) return false;
  // The reader count is process-wide: an autosave still walking the old film would make the
  // read thread's first step in building its own film end the process. No write starts while
  // the job runs (the frame's autosave tick waits while a job is busy).
  app.autosaver.StopWorker();
  auto job = std::make_unique<OpenJob>();
  job->path = path;
  job->restore = restore;
  job->restoredPath = std::move(restoredPath);
  ProjectReader read = ReaderStandIn();
  job->thread = std::thread([work = job->work, path, read = std::move(read)] {
    // The film being read is this thread's own until it is handed over: its making is no
    // reshaping of the film a save or an autosave may be walking.
    const PrivateFilmScope ownFilm;
    // Stamped before the read: a write that lands while it reads counts as someone else's.
    work->stamp = TakeProjectStamp(path);
    work->status = read ? read(path, work->document, &work->progress)
                        : LoadProject(path, work->document, &work->progress, &work->report);
    {
      const std::lock_guard<std::mutex> hold(work->lock);
      work->done.exchange(1);
    }
    work->ended.notify_all();
    WakeMainLoop();
  });
  app.openJob = std::move(job);
  app.requests.file.openCard = ProgressCard{true, 0, 0, false};
  app.requests.file.openCardRestores = restore;
  // The start screen offers a way to a film: one on its way, from any entry, takes its place.
  app.requests.startup.startScreenShown = false;
  return true;
}

// A restore asked for under a drag or a job waits for it; the request stays set meanwhile. Over
// unsaved work (a film restored from a newer snapshot) it asks first, as an open does.
void Recover(AppState& app) {
  FileRequests& file = app.requests.file;
  if (!file.recoverRequested) return;
  if (app.Unsaved() && !file.skipUnsavedPrompt) {
    if (FilmBusy(app) || PointerEditLive(app)) return;
    file.recoverRequested = false;
    AskAboutUnsavedWork(app, SaveFollowUp::kRestore);
    return;
  }
  if (StartRestoreJob(app)) {
    file.recoverRequested = false;
    file.skipUnsavedPrompt = false;
  }
}

}  // namespace

SaveJob::~SaveJob() {
  if (thread.joinable()) {
    progress.cancel.store(1);
    thread.join();
  }
}

OpenJob::~OpenJob() {
  if (!thread.joinable()) return;
  work->progress.cancel.store(1);
  // A read that heeds the cancel ends within a cel; one blocked in the system may never end.
  constexpr auto kGrace = std::chrono::seconds(2);
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(work->lock);
    ended = work->ended.wait_for(hold, kGrace, [this] { return work->done.load() != 0; });
  }
  if (ended) {
    thread.join();
  } else {
    std::fprintf(stderr, "[app] the read of %s does not answer; leaving it behind\n", path.c_str());
    thread.detach();  // it holds its own share of the job's work
  }
}

bool PointerEditLive(const AppState& app) {
  // The camera card's live edit writes the keys on every frame a field is dragged, and a
  // transform box dragged by a handle writes its preview into the cel.
  const FloatState& box = app.requests.floating;
  return app.requests.stroke.strokeActive || app.requests.stroke.lineDragging ||
         app.requests.timeline.sheetDragActive || app.requests.camera.cameraEditing ||
         (box.floatActive && box.floatHandle != kHandleNone);
}

bool FilmBusy(const AppState& app) {
  return app.saveJob != nullptr || app.openJob != nullptr || app.exportJob != nullptr;
}

bool ReplaceDocument(AppState& app, Document document) {
  if (app.saveJob || app.exportJob) return false;  // a save or an export is reading the film
  app.autosaver.StopWorker();
  StopVideoImport(app);  // its frames would land in the new film
  StopSequenceImport(app);  // its pictures would too
  CancelInbetweens(app);  // their cut and layer ids would name parts of the new film
  app.requests.stroke.strokeActive = false;
  app.strokePreviewValid = false;
  app.requests.timeline.sheetBlock = SheetBlock{};
  // Canvas drags under way name cuts, layers and strokes of the film that goes.
  app.requests.cameraDrag = CameraOverlayDrag{};
  app.requests.nodeEdit = NodeEditState{};
  // The float points at a cel of the film that goes; the selection belongs to that film too.
  // No box is lifted from the new film until the next click on its canvas.
  DropFloat(app);
  app.requests.floating.floatHold = true;
  app.requests.select.selection.Clear();
  RefreshSelection(app);
  const float fps = document.fps;
  const std::int32_t w = document.width, h = document.height;
  // The film that goes is freed off this thread: a large one would hold this frame for long.
  FreeFilmInBackground(std::move(app.editor.document));
  app.editor.AdoptDoc(std::move(document));
  // A film whose palette is empty gets the start-up colours as it arrives, not as an undo step
  // the first time the palette card happens to draw.
  static_cast<void>(SeedEmptyPalette(app.editor, StartupPaletteColours()));
  app.requests.view.viewWidth = w;
  app.requests.view.viewHeight = h;
  app.requests.view.viewFps = fps;
  app.requests.view.viewManual = false;  // fit the new canvas
  return true;
}

void SetProjectReaderStandIn(ProjectReader reader) { ReaderStandIn() = std::move(reader); }

void SetProjectWriterStandIn(ProjectWriter writer) { WriterStandIn() = std::move(writer); }

std::string SaveFaultText(SaveFault fault) {
  switch (fault) {
    case SaveFault::kDiskFull: return "the disk is full";
    case SaveFault::kNoPermission:
      return "the folder can't be written: Velmo has no permission to write there (the folder or file is protected, "
             "or the disk or folder is read-only)";
    case SaveFault::kProtectedFile: return "the file is protected (it is marked unchangeable or read-only)";
    case SaveFault::kReadOnlyFile: return "the file is read-only";
    case SaveFault::kFolderInTheWay: return "a folder of that name is in the way";
    case SaveFault::kNoFolder: return "the folder it goes into isn't there any more";
    case SaveFault::kNotAFolder: return "a file stands where a folder is needed on the way to it";
    case SaveFault::kTooLarge: return "the film is too large for one project file";
    case SaveFault::kMisfitCel: return "a drawing in it is not the size of the canvas, so the file would not open again";
    case SaveFault::kLinkCircle: return "it is a link, and the links from it lead round in a circle to no file";
    case SaveFault::kChangedOnDisk: return "another program wrote it since you opened it";
    case SaveFault::kOpenProject:
      return "it is the project open in Velmo, which only File > Save replaces (pick another name)";
    case SaveFault::kNotAllOnDisk: return "the disk took only part of it (it may be full)";
    case SaveFault::kNotAFile: return "it is a device or a pipe, not a file";
    case SaveFault::kFolderName: return "the name ends in a separator, so it names a folder, not a file";
    case SaveFault::kNotReadBack: return "the saved file could not be read back";
    case SaveFault::kNone:
    case SaveFault::kOther: break;
  }
  return {};
}

std::string WriteFaultCause(SaveFault fault) {
  std::string why = SaveFaultText(fault);
  return why.empty() ? std::string("the file could not be written") : why;
}

std::string WriteFaultCause(SaveFault fault, const std::string& detail) {
  return detail.empty() ? WriteFaultCause(fault) : WriteFaultCause(fault) + ": " + detail;
}

std::string SaveFailureText(SaveFault fault, const std::string& path, SaveFollowUp dropped, bool unsaved,
                            const std::string& detail) {
  const std::string why = WriteFaultCause(fault, detail);
  std::string text = "Couldn't save " + NameAsTyped(path) + ": " + why + "." +
                     (unsaved ? " The film is still open, and its changes are still unsaved;"
                              : " The film is still open, as it was;") +
                     " an earlier copy of the file, if there is one, is untouched.";
  switch (dropped) {
    case SaveFollowUp::kQuit: text += " Velmo did not quit."; break;
    case SaveFollowUp::kNewDocument: text += " No new film was started."; break;
    case SaveFollowUp::kOpenDialog:
    case SaveFollowUp::kOpenPath: text += " The other project was not opened."; break;
    case SaveFollowUp::kRestore: text += " The recovered work was not restored."; break;
    case SaveFollowUp::kNone: break;
  }
  return text;
}

bool StartOpenJob(AppState& app, const std::string& path) { return StartReadJob(app, path, false, {}); }

void SetProjectStamp(AppState& app, ProjectStamp stamp) {
  app.projectStamp = std::move(stamp);
  // The writer refuses every other writer this file (or folder): only the film's own save replaces it.
  SetOpenProjectPath(app.projectStamp.path);
  app.autosaver.NoteProjectFile(app.projectStamp.path, SnapshotRecordOf(app.projectStamp));
}

bool StartRestoreJob(AppState& app) {
  const RecoverySnapshot snapshot = RestoreTarget(app);
  if (!StartReadJob(app, snapshot.archive, true, snapshot.projectPath)) return false;
  // Restored after all: the user's last word about the snapshot is this one, and a discard still
  // waiting for an earlier cancelled read of it must not take it from under this read.
  std::erase_if(app.discardsAfterReads, [&](const RecoverySnapshot& s) { return s.archive == snapshot.archive; });
  return true;
}

std::string DiscardFailureText(SaveFault fault) {
  return "Couldn't discard the recovered work: " + WriteFaultCause(fault) +
         ". It will be offered again the next time Velmo starts.";
}

std::string RestoreFailureCause(Status status) {
  const char* why = "a drawing in it could not be decoded";
  switch (status) {
    case kStatusNotFound: why = "it is missing, or a part of it is missing"; break;
    case kStatusBadFormat: why = "it is damaged or is not a project file"; break;
    case kStatusInvalid: why = "its canvas size is not one a film can have"; break;
    case kStatusOutOfMemory: why = "there is not enough memory to hold it"; break;
    default: break;
  }
  return why;
}

std::string RestoreFailureText(Status status) {
  return "The recovered work could not be restored: " + RestoreFailureCause(status) +
         ". It is kept, and offered again the next time the app starts.";
}

void ContinueAfterSave(AppState& app, SaveFollowUp followUp, const std::string& path) {
  if (followUp == SaveFollowUp::kNone) return;
  app.autosaver.StopWorker();
  FileRequests& file = app.requests.file;
  switch (followUp) {
    case SaveFollowUp::kQuit: file.quitConfirmed = true; break;
    case SaveFollowUp::kNewDocument:
      file.newRequested = true;
      file.skipUnsavedPrompt = true;
      break;
    case SaveFollowUp::kOpenDialog:
      file.openRequested = true;
      file.skipUnsavedPrompt = true;
      break;
    case SaveFollowUp::kOpenPath:
      file.openPath = path;
      file.skipUnsavedPrompt = true;
      break;
    case SaveFollowUp::kRestore:
      file.recoverRequested = true;
      file.skipUnsavedPrompt = true;
      break;
    case SaveFollowUp::kNone: break;
  }
}

void AskAboutUnsavedWork(AppState& app, SaveFollowUp followUp, const std::string& path) {
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  prompt.unsavedPromptOpen = true;
  prompt.followUp = followUp;
  prompt.followUpPath = path;
  // A dialog never opens over the start screen's card: left up, it would hide the question until
  // it was closed by hand. The question is about the film under it, so the card gives way.
  app.requests.startup.startScreenShown = false;
}

void HandleOpenSaveRequests(AppState& app, void* window) {
  FileRequests& file = app.requests.file;
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  const bool stroking = app.requests.stroke.strokeActive;

  StartSave(app, window);
  PollSave(app);

  if (prompt.promptSave && !file.saveRequested && !app.saveJob && !file.changedOnDiskOpen) {
    // Save was chosen but its dialog was cancelled: the follow-up runs only if nothing is unsaved.
    prompt.promptSave = false;
    SaveFollowUp code;
    std::string path;
    TakeFollowUp(prompt, code, path);
    file.quitRequested = false;
    if (!app.Unsaved()) ContinueAfterSave(app, code, path);
  }
  if (prompt.promptDiscard) {
    prompt.promptDiscard = false;
    file.quitRequested = false;
    SaveFollowUp code;
    std::string path;
    TakeFollowUp(prompt, code, path);
    ContinueAfterSave(app, code, path);
  }
  if (file.quitRequested) {
    file.quitRequested = false;
    if (!stroking) {
      if (!app.Unsaved()) {
        file.quitConfirmed = true;
      } else {
        AskAboutUnsavedWork(app, SaveFollowUp::kQuit);
      }
    }
  }
  // A request dropped under a stroke takes its answered question with it: left set, the skip
  // would let a later New or Open throw unsaved work away without asking.
  if ((file.openRequested || !file.openPath.empty()) && stroking) file.skipUnsavedPrompt = false;
  if (file.openRequested && !DragHoldsFilm(app)) {
    file.openRequested = false;
    if (!stroking) {
      if (!app.Unsaved() || file.skipUnsavedPrompt) {
        const bool skipped = std::exchange(file.skipUnsavedPrompt, false);
        const std::string path = OpenProjectDialog(window);
        if (DialogStillUp()) {  // asked again next frame, the question still answered
          file.openRequested = true;
          file.skipUnsavedPrompt = skipped;
        } else if (!path.empty()) {
          static_cast<void>(StartOpenJob(app, path));
        }
      } else {
        AskAboutUnsavedWork(app, SaveFollowUp::kOpenDialog);
      }
    }
  }
  // A path to open waits while a job runs or a drag holds the film, instead of being lost.
  if (!file.openPath.empty() && !FilmBusy(app) && !DragHoldsFilm(app)) {
    const std::string path = std::move(file.openPath);
    file.openPath.clear();
    if (!stroking) {
      if (!app.Unsaved() || file.skipUnsavedPrompt) {
        file.skipUnsavedPrompt = false;
        static_cast<void>(StartOpenJob(app, path));
      } else {
        AskAboutUnsavedWork(app, SaveFollowUp::kOpenPath, path);
      }
    }
  }
  PollOpen(app);
  Recover(app);
  // Discarding waits while the snapshot is being read.
  if (file.discardRecoveryRequested && !(app.openJob && app.openJob->restore)) {
    file.discardRecoveryRequested = false;
    StartupOffers& offers = app.requests.startup;
    // A snapshot that stays is offered again at the next start: the user who discarded it hears why.
    // One a cancelled restore's worker still reads goes when that read ends (ReapAbandonedOpens):
    // the offer is answered now, and the window never waits on a read that may be stuck.
    const RecoverySnapshot target = RestoreTarget(app);
    if (AbandonedReadOf(app, target.archive)) {
      app.discardsAfterReads.push_back(target);
    } else {
      DiscardSnapshot(app, target);
    }
    offers.offeredSnapshot = RecoverySnapshot{};
    // An older snapshot still to be offered comes before the start screen.
    if (offers.nextSnapshot >= offers.waitingSnapshots.size() && !offers.recoveryRestored)
      offers.startScreenShown = app.projectPath.empty();
  }
}

void NewDocument(AppState& app) {
  FileRequests& file = app.requests.file;
  if (!file.newRequested) return;
  const bool stroking = app.requests.stroke.strokeActive;
  if (FilmBusy(app) || DragHoldsFilm(app)) return;  // waits: the film may not be replaced under them
  file.newRequested = false;
  if (stroking) {
    file.skipUnsavedPrompt = false;  // the request is dropped, and its answered question with it
    return;
  }
  if (app.Unsaved()) {
    if (!file.skipUnsavedPrompt) {
      AskAboutUnsavedWork(app, SaveFollowUp::kNewDocument);
      return;
    }
  }
  file.skipUnsavedPrompt = false;
  const NewProjectDialog& dialog = app.requests.newProject;
  // Building any film counts as reshaping one while a background reader walks: an autosave
  // still writing the old film would end the process here.
  app.autosaver.StopWorker();
  Document document;
  // The first key frames the paper as the field guide chosen in the interface does, the same
  // frame Reset Camera gives.
  if (BuildDefaultDocument(document, dialog.newDocWidth, dialog.newDocHeight, app.prefs.newFps,
                           app.requests.view.sheetFrameKind) != kOk) {
    std::fprintf(stderr, "[app] a new film of %dx%d cannot be made\n", dialog.newDocWidth, dialog.newDocHeight);
    return;
  }
  if (!ReplaceDocument(app, std::move(document))) return;
  app.editor.activeLayer = 2;  // "line"
  app.editor.activeCut = 0;
  app.editor.playhead = 0;
  app.requests.document.unsavedChanges = 0;
  const std::string name = dialog.newDocName.empty() ? std::string("Untitled") : dialog.newDocName;
  app.displayName = name;
  app.projectPath.clear();
  SetProjectStamp(app, ProjectStamp{});
  std::printf("[app] new '%s' %dx%d\n", name.c_str(), dialog.newDocWidth, dialog.newDocHeight);
  std::fflush(stdout);
}

}  // namespace velmo
