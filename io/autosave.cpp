#include "io/autosave.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "io/exit_loss_note.h"
#include "io/exit_write_mark.h"
#include "io/file_moves.h"
#include "io/project_io.h"
#include "io/replace_file.h"
#include "io/staged_file.h"
#include "io/temporary_sweep.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"
#include "platform/main_loop_wake.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// The project file's record after the path: a NUL (no path holds one), a word that names the
// form, then its identity and digest in decimal. A side file without it (an earlier version's)
// names the project alone.
constexpr const char* kRecordWord = "velmo-file-1";

// Written beside itself and moved into place, like every file the program rewrites. False when
// the side file could neither be written nor taken away: an older one left beside the new
// archive would name another film's project, and a Restore's first Save would write over it.
// `fault` then says why.
bool WritePathFile(const std::string& file, const std::string& projectPath, const SnapshotProjectFile& record,
                   SaveFault* fault) {
  std::string text = projectPath;
  if (record.known && !projectPath.empty()) {
    const FileIdentity& id = record.identity;
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, " %llu %llu %llu %lld %lld %d %llu", (unsigned long long)id.device,
                  (unsigned long long)id.node, (unsigned long long)id.size, (long long)id.modified,
                  (long long)id.changed, record.digested ? 1 : 0, (unsigned long long)record.digest);
    text += '\0';
    text += kRecordWord;
    text += numbers;
    text += '\n';
  }
  if (ReplaceFileContents(file, text, false, fault) == ReplaceResult::kOk) return true;
  // Without a side file the snapshot restores as a film never saved, which names no project.
  return RemoveFileOutcome(file).ok();
}

// The record written by WritePathFile after the NUL; unknown for anything else.
SnapshotProjectFile ParseRecord(const std::string& text) {
  SnapshotProjectFile record;
  const std::string word = kRecordWord;
  if (text.compare(0, word.size(), word) != 0) return record;
  unsigned long long device = 0, node = 0, size = 0, digest = 0;
  long long modified = 0, changed = 0;
  int digested = 0;
  if (std::sscanf(text.c_str() + word.size(), " %llu %llu %llu %lld %lld %d %llu", &device, &node, &size, &modified,
                  &changed, &digested, &digest) != 7)
    return record;
  record.known = true;
  record.identity.device = device;
  record.identity.node = node;
  record.identity.size = size;
  record.identity.modified = modified;
  record.identity.changed = changed;
  record.digested = digested == 1;
  record.digest = record.digested ? digest : 0;
  return record;
}

void RunWrite(AutosaveJob* job, const Document* doc, std::string archive, std::string pathFile,
              std::string projectPath, SnapshotProjectFile record, CelEntryCache* reuse) {
  // A snapshot is written often and read rarely, and an exit waits for it: quick PNGs, and only
  // the cels changed since the last snapshot are encoded again.
  SaveCheck told;  // no last look: the snapshots are this run's own
  told.notReadBack = [job](const std::string& cause) { job->faultDetail = cause; };
  Status status =
      SaveProject(*doc, archive, &job->progress, &job->fault, &told, &job->written, DeflateEffort::kQuick, reuse);
  // Only now that the archive is in place may the side file name its project: a path written
  // earlier could end up beside an older archive of another film.
  if (status == kOk && !WritePathFile(pathFile, projectPath, record, &job->fault)) status = kStatusWriteFailed;
  job->status.store(status);
  job->done.exchange(1);
  WakeMainLoop();  // the next frame's tick collects the write
}

constexpr const char* kKeptPrefix = "recover-kept-";
constexpr const char* kRunPrefix = "recover-run-";

// n of "<prefix><n><suffix>" (n from 1, written without leading zeros, at most three digits),
// 0 for any other name.
int NumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > 3 || digits[0] == '0') return 0;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A file of a run slot's or of a waiting snapshot's ("recover.velmo", "recover-run-2.path",
// "recover-kept-3.closed", ...): its unfinished writes are the start-up sweep's.
bool IsRecoveryFileName(const std::string& name) {
  return name.compare(0, 8, "recover.") == 0 || name.compare(0, 8, "recover-") == 0;
}

// The words of a mark file; a mark without known words is the oldest kind, a run kept at exit.
struct StoryWords {
  SnapshotStory story;
  const char* words;
};
constexpr StoryWords kStoryWords[] = {
    {SnapshotStory::kKeptAtExit, "closed with unsaved work"},
    {SnapshotStory::kPutOff, "put off"},
    {SnapshotStory::kRestoreCancelled, "restore cancelled"},
    {SnapshotStory::kRestoreFailed, "restore failed"},
    {SnapshotStory::kExitUnfinished, "closed; the later changes could not be written"},
};

// n of "recover-kept-<n>.velmo", 0 for any other name.
int KeptNumber(const std::string& name) { return NumberedName(name, kKeptPrefix, ".velmo"); }

// The folder and any missing parents above it; whether it is there afterwards.
bool MakeFolderChain(const std::string& folder) {
  if (folder.empty()) return false;
  if (QueryPathTarget(folder) == PathKind::kFolder) return true;
  const std::size_t cut = folder.find_last_of("/\\");
  if (cut != std::string::npos && cut > 0) {
    const std::string parent = folder.substr(0, cut);
    // "C:" is a drive, not a folder to make.
    if (!(parent.size() == 2 && parent[1] == ':') && !MakeFolderChain(parent)) return false;
  }
  return MakeFolder(folder);
}

// Whether a spare folder is there to look in (a link to a folder counts).
bool FolderThere(const std::string& folder) { return QueryPathTarget(folder) == PathKind::kFolder; }

// Removes a file of the recovery folder's own; one that stays is logged with what it leads to
// (`stays`): nothing here is the user's work, but a stale side file names another snapshot's
// project or story. Whether it is gone.
bool RemoveOwnFile(const std::string& path, const char* stays) {
  errno = 0;
  if (RemoveFile(path)) return true;
  const int error = errno;
  std::fprintf(stderr, "[autosave] could not remove %s (%s); %s\n", path.c_str(), std::strerror(error), stays);
  return false;
}

constexpr const char* kStaleSide = "a snapshot may be offered with another one's project or story";
constexpr const char* kStaleMark = "the snapshot may be offered again, told as it was before";
constexpr const char* kStaleExitMark = "the next start looks at this exit's write again and may tell its loss twice";

// A file moved along with its snapshot; a missing one leaves nothing stale at the target.
void MoveSideFile(const std::string& from, const std::string& to) {
  if (!RemoveOwnFile(to, kStaleSide)) return;  // told; the move would only fail on it too
  if (QueryPath(from) == PathKind::kFile) static_cast<void>(ReplaceFileWith(from, to));  // a side note only: a missing one reads as none, and the snapshot itself is what restores the work
}

}  // namespace

std::string RecoveryArchivePath() { return RecoveryFolder() + PathSeparator() + "recover.velmo"; }
std::string RecoverPathFile() { return RecoveryFolder() + PathSeparator() + "recover.path"; }

Autosaver::Autosaver() : Autosaver(RecoveryFolder()) {}

Autosaver::Autosaver(std::string folder) { UseFolder(folder); }

void Autosaver::UseFolder(const std::string& folder) {
  folder_ = folder;
  runLock_.Release();
  archiveLock_.Release();
  waitingRoom_.Release();
  UseSlot(1);
  pendingArchive_ = folder + PathSeparator() + "recover-pending.velmo";
  pendingPathFile_ = folder + PathSeparator() + "recover-pending.path";
  pendingClosedFile_ = folder + PathSeparator() + "recover-pending.closed";
}

std::string Autosaver::SlotBase(int n) const {
  return folder_ + PathSeparator() + (n == 1 ? std::string("recover") : kRunPrefix + std::to_string(n));
}

void Autosaver::UseSlot(int n) {
  slot_ = n;
  const std::string base = SlotBase(n);
  archive_ = base + ".velmo";
  pathFile_ = base + ".path";
  closedFile_ = base + ".closed";
  exitMarkFile_ = base + kExitWriteMarkSuffix;
}

bool Autosaver::HoldRunFiles(bool mayTakeFilled) {
  // The spare folder's slot, where it is there already: its own snapshots are set aside only
  // around a slot this run holds. Taken once, for the run's life.
  if (spare_ && !spare_->runLock_.Held() && FolderThere(spare_->folder_))
    static_cast<void>(spare_->HoldRunFiles(mayTakeFilled && spare_->HoldsWaitingRoom()));
  for (int n = 1; n <= kMaxRunSlots; ++n) {
    FileLock lock;
    const LockOutcome outcome = lock.TryHold(SlotBase(n) + ".lock");
    if (outcome == LockOutcome::kUnavailable) return false;  // the folder cannot be written at all
    if (outcome == LockOutcome::kBusy) continue;             // a live run's
    const std::string archive = SlotBase(n) + ".velmo";
    if (QueryPath(archive) != PathKind::kMissing) {
      if (!mayTakeFilled) continue;
      // A live run whose lock's file was removed still holds its snapshot.
      FileLock snapshot;
      if (snapshot.TryHoldExisting(archive) == LockOutcome::kBusy) continue;
    }
    UseSlot(n);
    runLock_ = std::move(lock);
    return true;
  }
  std::printf("[autosave] every run slot in %s is taken; this run's snapshot is not guarded\n", folder_.c_str());
  return false;
}

bool Autosaver::HoldWaitingRoom() {
  const bool held = waitingRoom_.TryHold(folder_ + PathSeparator() + "recover-offers.lock") == LockOutcome::kHeld;
  if (held && spare_ && FolderThere(spare_->folder_)) static_cast<void>(spare_->HoldWaitingRoom());
  return held;
}

void Autosaver::ReleaseWaitingRoom() {
  waitingRoom_.Release();
  if (spare_) spare_->ReleaseWaitingRoom();
}

void Autosaver::UseSpareFolder(const std::string& folder) {
  if (folder.empty() || folder == folder_) {
    spare_.reset();
    return;
  }
  spare_ = std::make_unique<Autosaver>(folder);
}

std::string Autosaver::SpareFolder() const { return spare_ ? spare_->folder_ : std::string(); }

std::vector<std::string> Autosaver::Folders() const {
  std::vector<std::string> out{folder_};
  if (spare_) out.push_back(spare_->folder_);
  return out;
}

// The spare's own snapshots are its business only while this run holds its slot and its room.
static bool SpareOffers(const std::unique_ptr<Autosaver>& spare) {
  return spare && spare->HoldsWaitingRoom() && spare->HoldsRunFiles();
}

bool Autosaver::SetAsideEndedRuns() {
  bool pending = SetAsidePendingRecovery();
  if (SpareOffers(spare_)) pending = spare_->SetAsideEndedRuns() || pending;
  std::vector<std::string> names;
  if (!ListFolder(folder_, names)) return pending;
  std::vector<int> slots;
  for (const std::string& name : names) {
    const int n = name == "recover.velmo" ? 1 : NumberedName(name, kRunPrefix, ".velmo");
    if (n >= 1 && n <= kMaxRunSlots && n != slot_) slots.push_back(n);
  }
  std::sort(slots.begin(), slots.end());
  for (const int n : slots) {
    const std::string base = SlotBase(n);
    FileLock lock;
    if (lock.TryHold(base + ".lock") != LockOutcome::kHeld) continue;  // that run still lives
    // Held across the move, so the run cannot be a live one that lost its lock's file.
    FileLock snapshot;
    if (snapshot.TryHoldExisting(base + ".velmo") == LockOutcome::kBusy) continue;
    pending = SetAside(base + ".velmo", base + ".path", base + ".closed") || pending;
  }
  return pending;
}

bool Autosaver::TakeUntoldFailure(SaveFault& fault, std::string* detail) {
  if (failureTold_ || untoldFault_ == SaveFault::kNone) return false;
  failureTold_ = 1;
  fault = untoldFault_;
  if (detail) *detail = untoldDetail_;
  return true;
}

void Autosaver::NoteWriteResult(Status status, SaveFault fault, const std::string& detail) {
  if (status == kOk || status == kStatusCancelled) return;
  if (untoldFault_ != SaveFault::kNone) return;
  untoldFault_ = fault == SaveFault::kNone ? SaveFault::kOther : fault;
  untoldDetail_ = detail;
}

Autosaver::~Autosaver() {
  if (worker_) {
    worker_->progress.cancel.store(1);
    if (worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
  }
}

void Autosaver::Configure(bool enabled, double graceSeconds, double coolSeconds) {
  enabled_ = enabled ? 1 : 0;
  grace_ = graceSeconds > 0.5 ? graceSeconds : 0.5;
  cool_ = coolSeconds > 0.5 ? coolSeconds : 0.5;
}

void Autosaver::NoteProjectFile(const std::string& projectPath, const SnapshotProjectFile& file) {
  notedProject_ = projectPath;
  notedProjectFile_ = file;
}

void Autosaver::NoteChange(double now) {
  earlyKept_ = 0;
  lastChange_ = now;
  dirty_ = 1;
}

void Autosaver::NoteLargeChange(double now) {
  NoteChange(now);
  soon_ = 1;
}

void Autosaver::Tick(double now, const Document& doc, bool unsavedChanges, bool busy, const std::string& projectPath) {
  if (worker_ && worker_->done.load() != 0) {
    if (worker_->thread.joinable()) worker_->thread.join();
    const Status status = worker_->status.load();
    NoteWriteResult(status, worker_->fault, worker_->faultDetail);
    if (status == kOk) archiveLock_ = std::move(worker_->written);
    if (status == kOk) DropStrayWhenCovered();
    worker_.reset();
    lastSave_ = now;
    // The early exit write landed whole while the run went on (the session did not end, or its
    // end has not come yet): the snapshot holds the film, so the mark has nothing left to say.
    if (earlyExit_) {
      earlyKept_ = status == kOk ? 1 : 0;
      EndExitWrite();
    }
    // A write that failed (a full disk, a locked file) left the film unprotected: try again
    // after the next pause instead of waiting for another edit.
    if (status != kOk && status != kStatusCancelled) dirty_ = 1;
  }
  if (worker_) return;
  KeepSlot();
  if (!enabled_ || busy || !unsavedChanges || !dirty_) return;
  if (now < NextWriteAt()) return;
  StartWrite(doc, projectPath);
}

double Autosaver::SecondsToNextWrite(double now, bool unsavedChanges, bool busy) const {
  if (worker_ || !enabled_ || busy || !unsavedChanges || !dirty_) return std::numeric_limits<double>::infinity();
  return std::max(0.0, NextWriteAt() - now);
}

double Autosaver::NextWriteAt() const {
  if (soon_) return lastChange_ + std::min(grace_, kLargeChangeGraceSeconds);
  return std::max(lastChange_ + grace_, lastSave_ + cool_);
}

void Autosaver::StartWrite(const Document& doc, const std::string& projectPath) {
  if (worker_) StopWorker();
  dirty_ = 0;
  writingSoon_ = soon_;
  soon_ = 0;
  worker_ = std::make_unique<AutosaveJob>();
  worker_->thread = std::thread(RunWrite, worker_.get(), &doc, archive_, pathFile_, projectPath,
                                projectPath == notedProject_ ? notedProjectFile_ : SnapshotProjectFile{}, &cache_);
}

void Autosaver::StopWorker() {
  earlyKept_ = 0;  // a change is coming: what the early write kept is no longer the film
  if (!worker_) return;
  worker_->progress.cancel.store(1);
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
  dirty_ = 1;
  if (writingSoon_) soon_ = 1;
}

void Autosaver::KeepSlot() {
  const std::string lockFile = SlotBase(slot_) + ".lock";
  if (!runLock_.Held() || runLock_.Names(lockFile)) return;
  FileLock again;
  const LockOutcome outcome = again.TryHold(lockFile);
  if (outcome == LockOutcome::kHeld && again.Names(lockFile)) {
    runLock_ = std::move(again);
    std::printf("[autosave] %s was removed while this run held it; held again\n", lockFile.c_str());
    return;
  }
  // Gone again, or the folder refuses it for now: the next check tries again.
  if (outcome != LockOutcome::kBusy) return;
  // A run started while the name was gone and took the slot for its own.
  const std::string archive = archive_;
  const std::string pathFile = pathFile_;
  FileLock snapshot = std::move(archiveLock_);
  runLock_.Release();
  if (!HoldRunFiles(false)) {
    archiveLock_ = std::move(snapshot);
    return;
  }
  // The lock goes with the archive, so no other run sees it unheld on the way.
  if (snapshot.Names(archive) && ReplaceFileWith(archive, archive_)) {
    archiveLock_ = std::move(snapshot);
    if (QueryPath(pathFile) == PathKind::kFile) static_cast<void>(ReplaceFileWith(pathFile, pathFile_));  // a side note only: the archive moved, and it is what restores the work
  } else {
    dirty_ = 1;  // the film is written to the new slot after the next pause
  }
  std::printf("[autosave] another run took this run's slot after %s was removed; this run now keeps %s\n",
              lockFile.c_str(), archive_.c_str());
}

void Autosaver::Clear() {
  StopWorker();
  EndExitWrite();
  KeepSlot();
  // The work is in its project file: a snapshot that stays is offered at the next start as work a
  // crash left, which it is not.
  static_cast<void>(RemoveOwnFile(archive_, "the saved work may be offered again at the next start"));  // told in the log: the film is saved
  static_cast<void>(RemoveOwnFile(pathFile_, kStaleSide));  // told in the log
  static_cast<void>(RemoveOwnFile(closedFile_, kStaleSide));  // told in the log
  archiveLock_.Release();
  cache_.Drop();
  DropStrayWhenCovered();
}

void Autosaver::DropStrayWhenCovered() {
  if (stray_.archive.empty()) return;
  if (const WriteOutcome out = DropSnapshot(stray_); !out.ok())
    std::fprintf(stderr, "[autosave] could not remove the spare folder's snapshot %s; it may be offered again\n",
                 stray_.archive.c_str());
  stray_ = RecoverySnapshot{};
}

bool Autosaver::RecoveryExists() const { return QueryPath(archive_) == PathKind::kFile; }

std::string Autosaver::ReadRecoverPath() const { return ReadSideFile(pathFile_); }

std::string Autosaver::ReadPendingRecoverPath() const { return ReadSideFile(pendingPathFile_); }

bool Autosaver::PendingRecoveryExists() const { return QueryPath(pendingArchive_) == PathKind::kFile; }

bool Autosaver::SetAsidePendingRecovery() { return SetAside(archive_, pathFile_, closedFile_); }

bool Autosaver::SetAside(const std::string& archive, const std::string& pathFile, const std::string& closedFile) {
  if (QueryPath(archive) != PathKind::kFile) return PendingRecoveryExists();
  if (PendingRecoveryExists()) {
    // The user put an earlier snapshot off ("Not Now") and another run has ended uncleanly
    // since: the newer one is offered, the older one stays on disk under a name of its own.
    // Its project path and mark go with it: it is offered again, after the newer one.
    for (int n = 1; n <= kMaxKeptSnapshots; ++n) {
      const std::string base = folder_ + PathSeparator() + kKeptPrefix + std::to_string(n);
      if (QueryPath(base + ".velmo") != PathKind::kMissing) continue;
      if (!ReplaceFileWith(pendingArchive_, base + ".velmo")) break;
      MoveSideFile(pendingPathFile_, base + ".path");
      MoveSideFile(pendingClosedFile_, base + ".closed");
      std::printf("[autosave] an older snapshot kept as %s.velmo\n", base.c_str());
      break;
    }
  }
  // The mark belongs to the archive it was written beside and to no later one.
  static_cast<void>(RemoveOwnFile(pendingClosedFile_, kStaleMark));  // told in the log
  if (!ReplaceFileWith(archive, pendingArchive_)) {
    static_cast<void>(RemoveOwnFile(closedFile, kStaleMark));  // told in the log
    return PendingRecoveryExists();
  }
  static_cast<void>(RemoveOwnFile(pendingPathFile_, kStaleSide));  // told in the log
  if (QueryPath(pathFile) == PathKind::kFile) static_cast<void>(ReplaceFileWith(pathFile, pendingPathFile_));  // a side note only: the archive moved, and it is what restores the work
  if (QueryPath(closedFile) == PathKind::kFile) static_cast<void>(ReplaceFileWith(closedFile, pendingClosedFile_));  // a side note only: the archive moved, and it is what restores the work
  return true;
}

void Autosaver::MarkKeptAtExit(bool whole) {
  if (!RecoveryExists()) return;
  const std::string_view mark =
      whole ? "closed with unsaved work\n" : "closed; the later changes could not be written\n";
  if (const WriteOutcome out = WriteWholeFile(closedFile_, mark); !out.ok())
    std::fprintf(stderr, "[autosave] could not mark the snapshot kept at exit (status %d)\n", int(out.status));
  // The run is done with its snapshot: it is the next start's once the run's slot is free.
  archiveLock_.Release();
}

bool Autosaver::PendingKeptAtExit() const {
  return PendingRecoveryExists() && PendingSnapshot().story == SnapshotStory::kKeptAtExit;
}

void Autosaver::AdoptPendingRecovery() { AdoptSnapshot(PendingSnapshot()); }

WriteOutcome Autosaver::ClearPending() { return DropSnapshot(PendingSnapshot()); }

void Autosaver::AdoptSnapshot(const RecoverySnapshot& snapshot) {
  StopWorker();
  cache_.Drop();  // the film is another now; its cels are keyed afresh by the next write
  KeepSlot();
  dirty_ = 0;  // the live pair is about to hold exactly the film
  static_cast<void>(RemoveOwnFile(pathFile_, kStaleSide));  // told in the log
  FileLock taken;  // moves with the archive: it is this run's from the moment it is in place
  static_cast<void>(taken.TryHoldExisting(snapshot.archive));
  const bool moved = ReplaceFileWith(snapshot.archive, archive_);
  if (moved) archiveLock_ = std::move(taken);
  else dirty_ = 1;  // write a fresh one after the pause
  // One in the spare folder that cannot come here (another disk, or this one full) stays as it
  // is, to be offered again should this run crash, until this run's own snapshot holds the film.
  const std::string here = folder_ + PathSeparator();
  if (!moved && snapshot.archive.compare(0, here.size(), here) != 0 && QueryPath(snapshot.archive) == PathKind::kFile) {
    taken.Release();
    static_cast<void>(RemoveOwnFile(snapshot.markFile, kStaleMark));  // told in the log
    static_cast<void>(RemoveOwnFile(closedFile_, kStaleMark));  // told in the log
    stray_ = snapshot;
    stray_.markFile.clear();
    return;
  }
  if (QueryPath(snapshot.pathFile) == PathKind::kFile) static_cast<void>(ReplaceFileWith(snapshot.pathFile, pathFile_));  // a side note only: the archive moved, and it is what restores the work
  // From here on the film is this run's: a crash is a crash.
  static_cast<void>(RemoveOwnFile(snapshot.markFile, kStaleMark));  // told in the log
  static_cast<void>(RemoveOwnFile(closedFile_, kStaleMark));  // told in the log
}

WriteOutcome Autosaver::DropSnapshot(const RecoverySnapshot& snapshot) {
  // The archive first: while it stands the snapshot is offered again, its side files with it.
  for (const std::string* file : {&snapshot.archive, &snapshot.pathFile, &snapshot.markFile}) {
    if (file->empty()) continue;
    if (const WriteOutcome out = RemoveFileOutcome(*file); !out.ok()) return out;
  }
  return {};
}

void Autosaver::MarkSnapshot(const RecoverySnapshot& snapshot, SnapshotStory story) {
  if (snapshot.markFile.empty() || QueryPath(snapshot.archive) != PathKind::kFile) return;
  for (const StoryWords& w : kStoryWords)
    if (w.story == story) static_cast<void>(ReplaceFileContents(snapshot.markFile, std::string(w.words) + "\n"));  // the mark's words only: a mark that keeps its earlier words still marks the snapshot
  if (story == SnapshotStory::kCrash) static_cast<void>(RemoveOwnFile(snapshot.markFile, kStaleMark));  // told in the log
}

RecoverySnapshot Autosaver::Describe(std::string archive, std::string pathFile, std::string markFile) const {
  RecoverySnapshot s;
  s.projectPath = ReadSideFile(pathFile, &s.projectFile);
  if (QueryPath(markFile) == PathKind::kFile) {
    s.story = SnapshotStory::kKeptAtExit;
    const std::string words = ReadSideFile(markFile);
    for (const StoryWords& w : kStoryWords)
      if (words == w.words) s.story = w.story;
  }
  s.savedAt = FileModifiedSeconds(archive);
  s.archive = std::move(archive);
  s.pathFile = std::move(pathFile);
  s.markFile = std::move(markFile);
  return s;
}

RecoverySnapshot Autosaver::PendingSnapshot() const {
  return Describe(pendingArchive_, pendingPathFile_, pendingClosedFile_);
}

std::vector<RecoverySnapshot> Autosaver::WaitingSnapshots() const {
  std::vector<RecoverySnapshot> out = WaitingHere();
  if (!SpareOffers(spare_)) return out;
  std::vector<RecoverySnapshot> more = spare_->WaitingHere();
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  std::stable_sort(out.begin(), out.end(),
                   [](const RecoverySnapshot& a, const RecoverySnapshot& b) { return a.savedAt > b.savedAt; });
  return out;
}

std::vector<RecoverySnapshot> Autosaver::WaitingHere() const {
  struct Found {
    RecoverySnapshot snapshot;
    int order;  // the pending snapshot first, then the higher numbers, among equal times
  };
  std::vector<Found> found;
  if (PendingRecoveryExists()) found.push_back({PendingSnapshot(), kMaxKeptSnapshots + 1});
  std::vector<std::string> names;
  if (ListFolder(folder_, names)) {
    for (const std::string& name : names) {
      const int n = KeptNumber(name);
      if (n < 1 || n > kMaxKeptSnapshots) continue;
      const std::string base = folder_ + PathSeparator() + kKeptPrefix + std::to_string(n);
      if (QueryPath(base + ".velmo") != PathKind::kFile) continue;
      found.push_back({Describe(base + ".velmo", base + ".path", base + ".closed"), n});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.snapshot.savedAt != b.snapshot.savedAt) return a.snapshot.savedAt > b.snapshot.savedAt;
    return a.order > b.order;
  });
  std::vector<RecoverySnapshot> out;
  out.reserve(found.size());
  for (Found& f : found) out.push_back(std::move(f.snapshot));
  return out;
}

void Autosaver::ClearUnfinishedWrites() {
  // Every slot's, not only this run's: a live run's writes are held by it and stay (io/temporary_sweep.h).
  static_cast<void>(SweepDeadTemporariesIn(folder_, IsRecoveryFileName));  // a count: each removal is logged
  if (spare_) static_cast<void>(SweepDeadTemporariesIn(spare_->folder_, IsRecoveryFileName));  // a count: each removal is logged
}

Status Autosaver::WriteBeforeExit(const Document& doc, const std::string& projectPath, ExitWait wait,
                                  SaveFault* fault) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  const bool sameFilm = !dirty_ && projectPath == earlyProject_;
  if (earlyKept_ && sameFilm) {
    if (fault) *fault = SaveFault::kNone;
    return kOk;
  }
  if (earlyExit_ && worker_ && sameFilm) {
    // The session's first word started this very write: it is waited for, not begun again.
    ExitWriteWatch early(0.0, wait);
    while (worker_->done.load() == 0 && !early.GiveUp(seconds(), worker_->progress))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (worker_->done.load() == 0) worker_->progress.cancel.store(1);
    if (worker_->thread.joinable()) worker_->thread.join();
    const Status status = worker_->status.load();
    const SaveFault why = worker_->fault;
    NoteWriteResult(status, why, worker_->faultDetail);
    if (fault) *fault = status == kOk ? SaveFault::kNone : why == SaveFault::kNone ? SaveFault::kOther : why;
    if (status == kOk) archiveLock_ = std::move(worker_->written);
    if (status == kOk) DropStrayWhenCovered();
    worker_.reset();
    dirty_ = status == kOk ? 0 : 1;
    earlyKept_ = status == kOk ? 1 : 0;
    if (status == kOk) EndExitWrite();  // whole: a later cut-off has nothing left to lose
    return status;
  }
  StopWorker();
  KeepSlot();
  BeginExitWrite(projectPath);
  AutosaveJob job;
  std::promise<void> finished;
  std::future<void> written = finished.get_future();
  job.thread = std::thread([&] {
    RunWrite(&job, &doc, archive_, pathFile_, projectPath,
             projectPath == notedProject_ ? notedProjectFile_ : SnapshotProjectFile{}, &cache_);
    finished.set_value();
  });
  // Given up, the write is cancelled at its next cel or read-back block, and the last whole
  // snapshot stays in place.
  ExitWriteWatch watch(seconds(), wait);
  while (!watch.GiveUp(seconds(), job.progress)) {
    if (written.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) break;
  }
  if (written.wait_for(std::chrono::seconds(0)) != std::future_status::ready) job.progress.cancel.store(1);
  job.thread.join();
  const Status status = job.status.load();
  NoteWriteResult(status, job.fault, job.faultDetail);
  if (fault) *fault = status == kOk ? SaveFault::kNone : job.fault == SaveFault::kNone ? SaveFault::kOther : job.fault;
  if (status == kOk) archiveLock_ = std::move(job.written);
  if (status == kOk) DropStrayWhenCovered();
  dirty_ = status == kOk ? 0 : 1;
  if (status == kOk) EndExitWrite();  // whole: a later cut-off has nothing left to lose
  return status;
}

bool Autosaver::StartExitWrite(const Document& doc, const std::string& projectPath, bool busy) {
  if (busy) return false;
  if (earlyExit_ && worker_ && !dirty_ && projectPath == earlyProject_) return true;  // asked twice
  StopWorker();
  KeepSlot();
  BeginExitWrite(projectPath);
  StartWrite(doc, projectPath);
  earlyExit_ = 1;
  earlyKept_ = 0;
  earlyProject_ = projectPath;
  return true;
}

void Autosaver::BeginExitWrite(const std::string& projectPath) {
  ExitWriteMark mark;
  mark.projectPath = projectPath;
  mark.begunAt = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
  mark.snapshotThere = QueryFileIdentity(archive_, mark.snapshot) == FileLook::kFound;
  mark.token = NewExitMarkToken();
  exitMarkLock_.Release();
  const WriteOutcome out = WriteExitWriteMark(exitMarkFile_, mark);
  if (!out.ok()) {
    // Without it a write cut off goes untold, but the write itself may still go through.
    std::fprintf(stderr, "[autosave] could not mark the exit's write as begun in %s (status %d)\n",
                 exitMarkFile_.c_str(), int(out.status));
    return;
  }
  exitMarked_ = 1;
  exitMarkToken_ = mark.token;
  static_cast<void>(exitMarkLock_.TryHoldExisting(exitMarkFile_));  // where it cannot be held, the slot's lock speaks
}

void Autosaver::EndExitWrite() {
  earlyExit_ = 0;
  exitMarkLock_.Release();
  if (!exitMarked_) return;
  exitMarked_ = 0;
  if (!RemoveFile(exitMarkFile_) && QueryPath(exitMarkFile_) != PathKind::kMissing)
    std::fprintf(stderr, "[autosave] could not remove %s; the next start tells a write that did land from its snapshot\n",
                 exitMarkFile_.c_str());
}

std::string Autosaver::NoteExitLoss(ExitLossNote note) {
  note.mark = exitMarked_ ? exitMarkToken_ : 0;
  const std::string notedIn = WriteExitLossNote(Folders(), note);
  if (notedIn.empty()) return notedIn;  // without a note the mark at least tells the next start
  NoticeExitMarkNoted();
  EndExitWrite();
  return notedIn;
}

void Autosaver::NoteCutOffExitWrites(const std::string& folder, const std::vector<std::string>& noteFolders) {
  std::vector<std::string> names;
  if (folder.empty() || !ListFolder(folder, names)) return;
  for (const std::string& name : names) {
    const std::string slot = name == std::string("recover") + kExitWriteMarkSuffix
                                 ? std::string("recover")
                                 : NumberedName(name, kRunPrefix, kExitWriteMarkSuffix) > 0
                                       ? name.substr(0, name.size() - std::string(kExitWriteMarkSuffix).size())
                                       : std::string();
    if (slot.empty()) continue;
    const std::string base = folder + PathSeparator() + slot;
    const std::string markFile = base + kExitWriteMarkSuffix;
    // Only the mark of a run that has ended: its slot's lock, its snapshot's and its own are free.
    FileLock runHeld, snapshotHeld, markHeld;
    if (runHeld.TryHold(base + ".lock") != LockOutcome::kHeld) continue;
    if (snapshotHeld.TryHoldExisting(base + ".velmo") == LockOutcome::kBusy) continue;
    if (markHeld.TryHoldExisting(markFile) == LockOutcome::kBusy) continue;
    ExitWriteMark mark;
    if (!ReadExitWriteMark(markFile, mark)) continue;  // not one of ours, or gone meanwhile
    markHeld.Release();
    if (ExitLossNoted(noteFolders, mark.token)) {
      // Its run (or a start before this one) wrote the note and ended before the mark went: the
      // note tells it, once.
      std::printf("[autosave] an exit write's loss is noted already: %s\n", markFile.c_str());
      static_cast<void>(RemoveOwnFile(markFile, kStaleExitMark));  // told in the log
      continue;
    }
    const std::string archive = base + ".velmo";
    const bool snapshotThere = QueryPath(archive) == PathKind::kFile;
    if (snapshotThere && !SnapshotIsTheMarked(mark, archive)) {
      // Cut off after its snapshot was in place: the work is there, and offered as any snapshot.
      std::printf("[autosave] an exit write ended with its snapshot in place: %s\n", archive.c_str());
      static_cast<void>(RemoveOwnFile(markFile, kStaleExitMark));  // told in the log
      continue;
    }
    if (snapshotThere) {
      for (const StoryWords& w : kStoryWords)
        if (w.story == SnapshotStory::kExitUnfinished)
          if (const WriteOutcome out = WriteWholeFile(base + ".closed", std::string(w.words) + "\n"); !out.ok())
            std::fprintf(stderr, "[autosave] could not mark %s as kept without its later changes (status %d)\n",
                         archive.c_str(), int(out.status));
    }
    ExitLossNote note;
    note.fault = SaveFault::kOther;
    note.autosaveKept = snapshotThere;
    note.projectPath = mark.projectPath;
    note.cutOff = true;
    note.mark = mark.token;
    if (WriteExitLossNote({folder}, note).empty()) {
      std::fprintf(stderr, "[autosave] an exit write cut off in %s could not be noted; its mark stays\n", base.c_str());
      continue;
    }
    NoticeExitMarkNoted();
    std::printf("[autosave] an exit write cut off before it finished: %s\n", markFile.c_str());
    static_cast<void>(RemoveOwnFile(markFile, kStaleExitMark));  // told in the log
  }
}

Status Autosaver::KeepInSpareAtExit(const Document& doc, const std::string& projectPath, ExitWait wait,
                                    std::string& keptAt, SaveFault* fault) {
  keptAt.clear();
  if (!spare_) return kStatusNotFound;
  if (!MakeFolderChain(spare_->folder_)) {
    if (fault) *fault = SaveFault::kNoPermission;
    return kStatusNotFound;
  }
  if (!spare_->runLock_.Held()) static_cast<void>(spare_->HoldRunFiles(false));
  spare_->notedProject_ = notedProject_;
  spare_->notedProjectFile_ = notedProjectFile_;
  const Status status = spare_->WriteBeforeExit(doc, projectPath, wait, fault);
  // What became of the work is this folder's to note; the spare's mark has said its part.
  spare_->EndExitWrite();
  if (status != kOk) return status;
  spare_->MarkKeptAtExit(true);
  keptAt = spare_->archive_;
  // This folder's snapshot, if any, is older than the one kept there: it would only be offered
  // beside it.
  Clear();
  return kOk;
}

std::string Autosaver::ReadSideFile(const std::string& file, SnapshotProjectFile* record) {
  std::string out;
  std::FILE* f = OpenFileToRead(file);
  if (!f) return out;
  char buf[4096];
  std::size_t n;
  // A path is short; anything past a few pages is not one of our files.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < (1u << 16)) out.append(buf, n);
  std::fclose(f);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  if (const std::size_t nul = out.find('\0'); nul != std::string::npos) {
    if (record) *record = ParseRecord(out.substr(nul + 1));
    out.resize(nul);
  }
  return out;
}

}  // namespace velmo
