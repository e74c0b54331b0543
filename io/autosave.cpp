#include "io/autosave.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "io/project_io.h"
#include "io/replace_file.h"
#include "platform/file_ops.h"
#include "platform/main_loop_wake.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// Written beside itself and moved into place, like every file the program rewrites.
void WritePathFile(const std::string& file, const std::string& projectPath) {
  (void)ReplaceFileContents(file, projectPath);
}

void RunWrite(AutosaveJob* job, const Document* doc, std::string archive, std::string pathFile,
              std::string projectPath) {
  const Status status = SaveProject(*doc, archive, &job->progress);
  // Only now that the archive is in place may the side file name its project: a path written
  // earlier could end up beside an older archive of another film.
  if (status == kOk) WritePathFile(pathFile, projectPath);
  job->status.store(status);
  job->done.exchange(1);
  WakeMainLoop();  // the next frame's tick collects the write
}

}  // namespace

std::string RecoveryArchivePath() { return DataFilePath("recover.velmo"); }
std::string RecoverPathFile() { return DataFilePath("recover.path"); }

Autosaver::Autosaver() : Autosaver(DataFolder()) {}

Autosaver::Autosaver(std::string folder) { UseFolder(folder); }

void Autosaver::UseFolder(const std::string& folder) {
  archive_ = folder + PathSeparator() + "recover.velmo";
  pathFile_ = folder + PathSeparator() + "recover.path";
  folder_ = folder;
  pendingArchive_ = folder + PathSeparator() + "recover-pending.velmo";
  pendingPathFile_ = folder + PathSeparator() + "recover-pending.path";
  closedFile_ = folder + PathSeparator() + "recover.closed";
  pendingClosedFile_ = folder + PathSeparator() + "recover-pending.closed";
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

void Autosaver::NoteChange(double now) {
  lastChange_ = now;
  dirty_ = 1;
}

void Autosaver::Tick(double now, const Document& doc, bool unsavedChanges, bool busy, const std::string& projectPath) {
  if (worker_ && worker_->done.load() != 0) {
    if (worker_->thread.joinable()) worker_->thread.join();
    const Status status = worker_->status.load();
    worker_.reset();
    lastSave_ = now;
    // A write that failed (a full disk, a locked file) left the film unprotected: try again
    // after the next pause instead of waiting for another edit.
    if (status != kOk && status != kStatusCancelled) dirty_ = 1;
  }
  if (worker_) return;
  if (!enabled_ || busy || !unsavedChanges || !dirty_) return;
  if (now - lastChange_ < grace_ || now - lastSave_ < cool_) return;
  StartWrite(doc, projectPath);
}

double Autosaver::SecondsToNextWrite(double now, bool unsavedChanges, bool busy) const {
  if (worker_ || !enabled_ || busy || !unsavedChanges || !dirty_) return std::numeric_limits<double>::infinity();
  return std::max(0.0, std::max(lastChange_ + grace_, lastSave_ + cool_) - now);
}

void Autosaver::StartWrite(const Document& doc, const std::string& projectPath) {
  if (worker_) StopWorker();
  dirty_ = 0;
  worker_ = std::make_unique<AutosaveJob>();
  worker_->thread = std::thread(RunWrite, worker_.get(), &doc, archive_, pathFile_, projectPath);
}

void Autosaver::StopWorker() {
  if (!worker_) return;
  worker_->progress.cancel.store(1);
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
  dirty_ = 1;
}

void Autosaver::Clear() {
  StopWorker();
  RemoveFile(archive_);
  RemoveFile(pathFile_);
  RemoveFile(closedFile_);
}

bool Autosaver::RecoveryExists() const { return QueryPath(archive_) == PathKind::kFile; }

std::string Autosaver::ReadRecoverPath() const { return ReadSideFile(pathFile_); }

std::string Autosaver::ReadPendingRecoverPath() const { return ReadSideFile(pendingPathFile_); }

bool Autosaver::PendingRecoveryExists() const { return QueryPath(pendingArchive_) == PathKind::kFile; }

bool Autosaver::SetAsidePendingRecovery() {
  if (!RecoveryExists()) return PendingRecoveryExists();
  if (PendingRecoveryExists()) {
    // The user put an earlier snapshot off ("Not Now") and another run has ended uncleanly
    // since: the newer one is offered, the older one stays on disk under a name of its own.
    for (int n = 1; n < 1000; ++n) {
      const std::string kept = folder_ + PathSeparator() + "recover-kept-" + std::to_string(n) + ".velmo";
      if (QueryPath(kept) != PathKind::kMissing) continue;
      if (ReplaceFileWith(pendingArchive_, kept)) std::printf("[autosave] an older snapshot kept as %s\n", kept.c_str());
      break;
    }
  }
  // The mark belongs to the archive it was written beside and to no later one.
  RemoveFile(pendingClosedFile_);
  if (!ReplaceFileWith(archive_, pendingArchive_)) {
    RemoveFile(closedFile_);
    return PendingRecoveryExists();
  }
  RemoveFile(pendingPathFile_);
  if (QueryPath(pathFile_) == PathKind::kFile) static_cast<void>(ReplaceFileWith(pathFile_, pendingPathFile_));
  if (QueryPath(closedFile_) == PathKind::kFile) static_cast<void>(ReplaceFileWith(closedFile_, pendingClosedFile_));
  return true;
}

void Autosaver::MarkKeptAtExit() {
  if (!RecoveryExists()) return;
  if (std::FILE* f = OpenFile(closedFile_, "wb")) {
    std::fputs("closed with unsaved work\n", f);
    std::fclose(f);
  }
}

bool Autosaver::PendingKeptAtExit() const {
  return PendingRecoveryExists() && QueryPath(pendingClosedFile_) == PathKind::kFile;
}

void Autosaver::AdoptPendingRecovery() {
  StopWorker();
  dirty_ = 0;  // the live pair is about to hold exactly the film
  RemoveFile(pathFile_);
  if (!ReplaceFileWith(pendingArchive_, archive_)) dirty_ = 1;  // write a fresh one after the pause
  if (QueryPath(pendingPathFile_) == PathKind::kFile) static_cast<void>(ReplaceFileWith(pendingPathFile_, pathFile_));
  RemoveFile(pendingClosedFile_);  // from here on the film is this run's: a crash is a crash
}

void Autosaver::ClearPending() {
  RemoveFile(pendingArchive_);
  RemoveFile(pendingPathFile_);
  RemoveFile(pendingClosedFile_);
}

std::string Autosaver::ReadSideFile(const std::string& file) {
  std::string out;
  std::FILE* f = OpenFile(file, "rb");
  if (!f) return out;
  char buf[4096];
  std::size_t n;
  // A path is short; anything past a few pages is not one of our files.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() < (1u << 16)) out.append(buf, n);
  std::fclose(f);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

}  // namespace velmo
