#pragma once
// The Autosaver keeps a crash-recovery copy of the film: after a pause in editing it writes the
// whole document on a background thread as "recover.velmo" in the recovery folder, beside
// "recover.path", which names the project the film belongs to. A write reads the live film, so
// every mutation site stands the writer down first (StopWorker). Times are seconds of one
// monotonic clock that the caller passes in; the Autosaver never reads a clock.
//
// Several runs may share one folder. Each run holds the lock of its own run slot for its whole
// life ("recover.lock" for "recover.*", and "recover-run-<n>.lock" for "recover-run-<n>.*" when
// that is taken), so no run reads, moves or deletes another live run's snapshot. A lock's file can
// be removed under a live run (a clean-up tool, a user clearing stray files), so a run also holds
// the lock of its snapshot archive itself, from before each write's move into place, and takes its
// lock's file again when it finds it gone; a slot is an ended run's only when neither its lock
// nor its archive is held. The snapshots waiting for an answer are set aside and offered by one
// run at a time, the one holding "recover-offers.lock".

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <vector>

#include "io/cel_entry_cache.h"
#include "io/exit_loss_note.h"
#include "io/exit_write_watch.h"
#include "io/job_progress.h"
#include "io/project_io.h"
#include "io/recovery_snapshot.h"
#include "io/staged_file.h"
#include "model/document.h"
#include "model/status.h"
#include "platform/file_lock.h"

namespace velmo {

// One background write.
struct AutosaveJob {
  std::thread thread;
  JobProgress progress;
  std::atomic<Status> status{kStatusCancelled};  // until the write finishes
  SaveFault fault = SaveFault::kNone;             // why a failed write failed; read after done
  std::string faultDetail;                        // what disagreed, when it did not read back (kNotReadBack)
  FileLock written;                               // the written archive's lock, once it is in place
  std::atomic<std::uint8_t> done{0};              // set last by the thread
};

class Autosaver {
 public:
  // Recovery files in the program's recovery folder.
  Autosaver();
  // Recovery files in another folder (the self-test uses a temporary one).
  explicit Autosaver(std::string folder);
  // Stands a running write down; both files stay where they are.
  ~Autosaver();
  Autosaver(const Autosaver&) = delete;
  Autosaver& operator=(const Autosaver&) = delete;

  // Keeps the recovery files in another folder from now on (tests and benchmarks that must not
  // share the program's own); call before anything is written.
  void UseFolder(const std::string& folder);
  // Grace and cool become 0.5 when they are not above it.
  void Configure(bool enabled, double graceSeconds, double coolSeconds);
  void NoteChange(double now);
  // A change that put much work into the film at once (an import landing, Paste Frames): the
  // next write comes kLargeChangeGraceSeconds after the last change, without the cool time, so
  // an exit soon after finds it in the snapshot.
  void NoteLargeChange(double now);
  static constexpr double kLargeChangeGraceSeconds = 1.0;
  // The project file at `projectPath` as this run last read or wrote it: written beside every
  // snapshot of a film of that project (after the path, past a NUL byte), so a save of the film
  // restored from it can tell whether another run wrote the project since.
  void NoteProjectFile(const std::string& projectPath, const SnapshotProjectFile& file);
  // Collects a finished write, and starts one when the film has unsaved changes, nothing is
  // busy, and both the grace time since the last change and the cool time since the last
  // collected write have passed. `doc` must stay unchanged until the write is collected or
  // stood down.
  void Tick(double now, const Document& doc, bool unsavedChanges, bool busy, const std::string& projectPath);
  // Seconds from `now` until a Tick with the same film state would start a write; infinity when
  // none is coming (disabled, nothing dirty or unsaved, busy, or a write already runs: its end
  // wakes the main loop).
  double SecondsToNextWrite(double now, bool unsavedChanges, bool busy) const;
  // Cancels and joins a running write and marks the film dirty again; nothing without one.
  void StopWorker();
  // StopWorker, then deletes both recovery files.
  void Clear();

  bool Writing() const { return worker_ != nullptr; }  // running, or finished and not collected
  bool WriteFinished() const { return worker_ && worker_->done.load() != 0; }
  bool Dirty() const { return dirty_ != 0; }

  // This run's own recovery files: the first run slot whose lock is free becomes this run's and
  // stays locked until the Autosaver goes. With `mayTakeFilled` false a free slot that still
  // holds an ended run's files is passed over (only the holder of the waiting room may set them
  // aside). False when no lock could be had; the plain "recover.*" names are used then.
  bool HoldRunFiles(bool mayTakeFilled);
  // The right to set aside and offer waiting snapshots, held until ReleaseWaitingRoom; false
  // while another live run holds it.
  bool HoldWaitingRoom();
  void ReleaseWaitingRoom();
  bool HoldsWaitingRoom() const { return waitingRoom_.Held(); }
  bool HoldsRunFiles() const { return runLock_.Held(); }
  // Sets aside this run's slot (SetAsidePendingRecovery) and the files of every other run slot
  // whose lock is free, unfinished writes included. Whether a pending snapshot exists afterwards.
  bool SetAsideEndedRuns();
  // The first write failure of this run that has not been told yet (then never again): true
  // with its fault once; the folder it could not write to is Folder(). `detail`, when given,
  // receives what disagreed when the written snapshot read back otherwise (kNotReadBack).
  bool TakeUntoldFailure(SaveFault& fault, std::string* detail = nullptr);
  const std::string& Folder() const { return folder_; }
  // The folders whose waiting snapshots this run looks at: this one, then the spare.
  std::vector<std::string> Folders() const;

  bool RecoveryExists() const;
  // "recover.path" without trailing line ends; empty when it cannot be read.
  std::string ReadRecoverPath() const;

  // The snapshot a run that ended without cleaning up (a crash) left behind. At start-up it is
  // set aside as "recover-pending.velmo" and "recover-pending.path", so this run's autosaves and
  // its exit never touch it until the user has answered for it. A pending pair found from an
  // earlier run is kept whole (archive, project path and mark) under a numbered name
  // ("recover-kept-<n>.*", n up to kMaxKeptSnapshots) rather than replaced.
  // Whether a pending snapshot exists afterwards.
  bool SetAsidePendingRecovery();
  // Every snapshot that waits for an answer, the pending one and the kept ones, newest first.
  std::vector<RecoverySnapshot> WaitingSnapshots() const;
  RecoverySnapshot PendingSnapshot() const;
  // A snapshot was taken in as the film: it becomes the live pair, which then holds exactly the
  // film, until the next autosave or save replaces it.
  void AdoptSnapshot(const RecoverySnapshot& snapshot);
  // Discard: deletes the snapshot's files. Not ok, with the cause, when its archive (or a side
  // file) stays: the snapshot is then offered again, and the one who asked is to be told.
  static WriteOutcome DropSnapshot(const RecoverySnapshot& snapshot);
  // Records why the snapshot still waits, for the wording of its next offer.
  static void MarkSnapshot(const RecoverySnapshot& snapshot, SnapshotStory story);
  // A write that never finished (a run killed or cut off during an autosave or its exit snapshot)
  // leaves its temporary files behind: at start-up, before anything is written, those of every
  // run slot and waiting snapshot here and in the spare folder go, a live run's excepted.
  void ClearUnfinishedWrites();
  static constexpr int kMaxRunSlots = 99;
  // At an exit that keeps unsaved work: stands a running write down and writes the film now,
  // with the same write-beside-then-move as every autosave, waiting while the write keeps
  // moving, within `wait` (io/exit_write_watch.h; given up, the write is cancelled and the last
  // whole snapshot stays). kOk when the snapshot on disk is now the film.
  // `fault`, when given, says why a write that failed did.
  // The write is marked as begun first (BeginExitWrite), unless the early write (StartExitWrite)
  // of the same unchanged film is under way or done: then that one is waited for instead. The
  // mark goes once the snapshot is whole; after a failure it stays for the caller to end once
  // it has noted what became of the work (EndExitWrite).
  Status WriteBeforeExit(const Document& doc, const std::string& projectPath, ExitWait wait = {},
                         SaveFault* fault = nullptr);
  // The first word of an ending session (a Windows WM_QUERYENDSESSION, answered at once): the
  // exit's write is marked as begun and started now on the writer's thread, so the end that
  // follows (WriteBeforeExit) finds it under way or done. Like any autosave it reads the film, so
  // a change stands it down, and the end then writes afresh. False, starting nothing, when a
  // save or export is busy.
  bool StartExitWrite(const Document& doc, const std::string& projectPath, bool busy);
  // The exit's mark (io/exit_write_mark.h) beside this run's snapshot, written before its write
  // begins and held (where a held file may stay in place) until EndExitWrite, so a mark of a live
  // run is never taken for one cut off. A mark that cannot be written is said on the console.
  void BeginExitWrite(const std::string& projectPath);
  // The snapshot is whole, or what became of the work is noted: the mark goes.
  void EndExitWrite();
  // The exit's write failed: `note` (io/exit_loss_note.h), carrying this run's mark, goes into
  // the first of Folders() that takes it, and then the mark goes (EndExitWrite). A run ended
  // between the two leaves a mark whose note is written, which a later start does not note again.
  // The folder that took the note; empty when none did (the mark then stays, to tell it).
  std::string NoteExitLoss(ExitLossNote note);
  const std::string& ExitMarkPath() const { return exitMarkFile_; }
  // At a start: each exit write cut off in `folder` (a mark in the slot of a run that has ended)
  // becomes a loss note there (io/exit_loss_note.h) naming the film, as cut off, and whether its
  // last autosave stays; that autosave is marked as the exit's unfinished one. A mark whose write
  // did put its snapshot in place goes without a word, as does one whose note is already in one
  // of `noteFolders` (the run ended between writing it and removing the mark). A mark whose note
  // cannot be written stays.
  static void NoteCutOffExitWrites(const std::string& folder, const std::vector<std::string>& noteFolders);
  // The user's own folder (platform/paths.h UserStateFolder) as a spare: an exit whose snapshot
  // this folder cannot hold (a full disk) keeps it there, and the snapshots waiting there are set
  // aside and offered with this folder's. Nothing for an empty name or this folder itself. Call
  // before HoldWaitingRoom.
  void UseSpareFolder(const std::string& folder);
  // The spare folder; empty without one.
  std::string SpareFolder() const;
  // At an exit whose snapshot could not be written here: writes the film into the spare folder
  // (made when missing) as WriteBeforeExit does, marks it kept at exit, and removes this folder's
  // older snapshot, which it replaces. kOk with the snapshot's path in `keptAt`; kStatusNotFound
  // without a spare folder; else the write's status and `fault`.
  Status KeepInSpareAtExit(const Document& doc, const std::string& projectPath, ExitWait wait, std::string& keptAt,
                           SaveFault* fault = nullptr);
  bool PendingRecoveryExists() const;
  std::string ReadPendingRecoverPath() const;
  const std::string& PendingArchivePath() const { return pendingArchive_; }
  // AdoptSnapshot and DropSnapshot of the pending snapshot.
  void AdoptPendingRecovery();
  WriteOutcome ClearPending();

  // The run ends in order but keeps its unsaved work (a bridge "quit", a stop from outside):
  // "recover.closed" beside the pair says so, and travels with it when it is set aside, so the
  // next start tells a closed run from a crashed one, and the snapshot's own lock is let go.
  // `whole` false: the exit could not write the film, so the snapshot is an earlier autosave and
  // the next start says the changes after it are lost. Nothing without a recovery archive.
  void MarkKeptAtExit(bool whole = true);
  // The pending snapshot was kept by a run that ended in order, not left by a crash.
  bool PendingKeptAtExit() const;
  static constexpr int kMaxKeptSnapshots = 999;
  const std::string& ArchivePath() const { return archive_; }
  const std::string& PathFile() const { return pathFile_; }
  // The cel entries kept for the next write, and what the last write reused and encoded.
  const CelEntryCache& EntryCache() const { return cache_; }

 private:
  void StartWrite(const Document& doc, const std::string& projectPath);
  // When the pending changes are due to be written (with dirty_ set).
  double NextWriteAt() const;
  // Makes sure the run still owns its slot when its lock's file was removed: takes the name again,
  // or, when a run started meanwhile took it (only a slot without a held snapshot can be taken),
  // moves to a free slot and takes its snapshot along. Only while no write runs.
  void KeepSlot();
  // The files of run slot n ("recover.*" for 1, "recover-run-<n>.*" beside it).
  void UseSlot(int n);
  std::string SlotBase(int n) const;
  // Moves one slot's pair (and mark) aside as the pending snapshot; see SetAsidePendingRecovery.
  bool SetAside(const std::string& archive, const std::string& pathFile, const std::string& closedFile);
  void NoteWriteResult(Status status, SaveFault fault, const std::string& detail = {});
  // A snapshot restored from another folder that could not be moved here stays there until this
  // run's own snapshot holds the film (or the film needs none): then it goes.
  void DropStrayWhenCovered();
  // A side file's project path without trailing line ends; empty when it cannot be read. The
  // project file's record after it, when there is one, into `record`.
  static std::string ReadSideFile(const std::string& file, SnapshotProjectFile* record = nullptr);
  RecoverySnapshot Describe(std::string archive, std::string pathFile, std::string markFile) const;
  // WaitingSnapshots of this folder alone.
  std::vector<RecoverySnapshot> WaitingHere() const;

  std::unique_ptr<AutosaveJob> worker_;
  double lastChange_ = 0.0;
  double lastSave_ = -1e9;
  std::uint8_t dirty_ = 0;
  std::uint8_t soon_ = 0;         // a large change waits for its write
  std::uint8_t writingSoon_ = 0;  // the running write is a large change's: stood down, it stays soon
  std::uint8_t enabled_ = 1;
  double grace_ = 8.0;
  double cool_ = 30.0;
  std::string archive_;
  std::string pathFile_;
  std::string notedProject_;           // the project NoteProjectFile was told of
  SnapshotProjectFile notedProjectFile_;
  std::string folder_;
  std::string pendingArchive_;
  std::string pendingPathFile_;
  std::string closedFile_;
  std::string pendingClosedFile_;
  std::string exitMarkFile_;
  std::uint8_t exitMarked_ = 0;   // this run's exit mark is on disk
  std::uint64_t exitMarkToken_ = 0;  // its token, which a loss note of it carries
  std::uint8_t earlyExit_ = 0;    // the running write is the one StartExitWrite began
  std::uint8_t earlyKept_ = 0;    // that write finished whole and was collected
  std::string earlyProject_;
  FileLock exitMarkLock_;
  int slot_ = 1;
  FileLock runLock_;
  FileLock archiveLock_;  // this run's archive, where a lock's file can be removed (file_lock.h)
  FileLock waitingRoom_;
  SaveFault untoldFault_ = SaveFault::kNone;
  std::string untoldDetail_;
  std::uint8_t failureTold_ = 0;
  std::unique_ptr<Autosaver> spare_;
  RecoverySnapshot stray_;  // see DropStrayWhenCovered
  // The last writes' cel entries, for the next write to reuse; only a write touches it, and
  // whatever drops it stands the write down first.
  CelEntryCache cache_;
};

// "recover.velmo" and "recover.path" in the recovery folder.
std::string RecoveryArchivePath();
std::string RecoverPathFile();

}  // namespace velmo
