#include "io/staged_file.h"

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include "io/path_form.h"
#include "io/project_archive_look.h"
#include "io/run_writes.h"
#include "io/temporary_sweep.h"
#include "io/write_target.h"
#include "platform/file_identity.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

std::mutex& OpenProjectMutex() {
  static std::mutex m;
  return m;
}

std::string& OpenProjectSlot() {
  static std::string path;
  return path;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.node == b.node; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::function<void(const std::string&)>& TemporaryMadeHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace

void SetTemporaryMadeHookForTests(std::function<void(const std::string&)> hook) { TemporaryMadeHook() = std::move(hook); }

void SetOpenProjectPath(const std::string& path) {
  const std::lock_guard<std::mutex> lock(OpenProjectMutex());
  OpenProjectSlot() = path;
}

std::string OpenProjectPath() {
  const std::lock_guard<std::mutex> lock(OpenProjectMutex());
  return OpenProjectSlot();
}

bool IsOpenProject(const std::string& path) {
  const std::string project = OpenProjectPath();
  if (project.empty() || path.empty()) return false;
  FileIdentity open;
  if (QueryFileIdentity(project, open) != FileLook::kFound) return false;
  FileIdentity at;
  if (QueryFileIdentity(path, at) == FileLook::kFound && SameFile(at, open)) return true;
  // Inside a folder project: one of the folders on the way is the project's. A new file has no
  // identity yet, so the walk starts at its folder.
  if (QueryPathTarget(project) != PathKind::kFolder) return false;
  std::string folder = FolderOf(path);
  for (int depth = 0; depth < 256; ++depth) {
    FileIdentity f;
    if (QueryFileIdentity(folder, f) == FileLook::kFound && SameFile(f, open)) return true;
    const std::string up = FolderOf(folder);
    if (up == folder) break;
    folder = up;
  }
  return false;
}

SaveFault ProbeWrite(const std::string& target) {
  StagedFile probe;
  StageOptions options;
  options.sweep = false;  // a look, not a write: asked again at each change of the target
  if (probe.Create(target, options) != kOk) return probe.fault() == SaveFault::kNone ? SaveFault::kOther : probe.fault();
  probe.Discard();
  return SaveFault::kNone;
}

bool IsProjectPath(const std::string& given) {
  // "X/" names a folder: a file standing at X is no folder, so no folder project either.
  const std::string path = WithoutEndSeparators(given);
  const PathKind kind = QueryPathTarget(path);
  if (kind == PathKind::kFolder) return QueryPathTarget(path + "/project.json") == PathKind::kFile;
  if (kind != PathKind::kFile || EndsInSeparator(given)) return false;
  return IsProjectArchive(path);
}

StagedFile::~StagedFile() { Discard(); }

Status StagedFile::Create(const std::string& target, const std::string& extension) {
  StageOptions options;
  options.extension = extension;
  return Create(target, options);
}

Status StagedFile::Create(const std::string& target, const StageOptions& options) {
  Discard();
  fault_ = SaveFault::kNone;
  if (target.empty()) return kStatusInvalid;
  // "X/" names a folder, never the file X: what stands there says why nothing is written.
  if (EndsInSeparator(target)) {
    fault_ = LookAtTargetKind(target, TargetShape::kFile, options.role).fault;
    return kStatusInvalid;
  }
  // A link stays a link: the file it leads to, link after link, is the one replaced, made anew
  // where it points when it is not there yet. A circle of links leads nowhere.
  std::string destination;
  errno = 0;
  if (!ResolveLinkChain(target, destination)) {
    fault_ = SaveFaultOfSystemError(errno, target);
    return kStatusNotFound;
  }
  // What stands there, as a warning before the write saw it (LookAtTarget): the open project, a
  // device or a pipe (its name belongs to the system: "/dev/null"), a folder, or a file marked
  // unchangeable is refused before anything is written, not after the whole file was.
  if (const TargetLook look = LookAtTargetKind(destination, TargetShape::kFile, options.role); !look.Writable()) {
    fault_ = look.fault;
    return kStatusBadFormat;
  }
  // A write of the target is where what a stopped writer of it left goes: before this one's
  // temporary is made, so a disk that those filled has the room again.
  if (options.sweep) {
    const std::string named = options.keepExtension ? options.extension : std::string();
    static_cast<void>(SweepDeadTemporaries(destination, named));  // a count: each removal is logged
  }
  TemporaryNaming naming;
  naming.keepExtension = options.keepExtension;
  naming.extension = options.extension;
  std::string made;
  errno = 0;
  std::FILE* f = CreateTemporaryBeside(destination, made, options.text, naming);
  if (!f) {
    fault_ = SaveFaultOfSystemError(errno, destination);
    return kStatusNotFound;
  }
  file_ = f;
  closeFailed_ = false;
  path_ = std::move(made);
  destination_ = std::move(destination);
  if (TemporaryMadeHook()) TemporaryMadeHook()(path_);
  return kOk;
}

bool StagedFile::CloseFile() { return Close(true); }

bool StagedFile::Close(bool toDisk) {
  if (!file_) return !closeFailed_;
  // Where the writing ended: the file on the disk must be that long once closed. A system that
  // takes the bytes and drops them (a full drive under some systems' caches) is caught here.
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int flushError = errno;
  // In 64 bits: a project past 2 GiB is checked like any other file.
  std::uint64_t at = 0;
  const std::int64_t written = flushed && FilePosition(file_, at) ? std::int64_t(at) : -1;
  errno = 0;
  bool ok = toDisk ? FlushAndClose(file_) : std::fclose(file_) == 0;
  int error = errno;
  if (!flushed) {
    ok = false;
    error = flushError;  // the first failure is the cause; the close only repeats it
  }
  file_ = nullptr;
  if (!ok) {
    closeFailed_ = true;
    fault_ = SaveFaultOfSystemError(error);
    return false;
  }
  const std::int64_t onDisk = written > 0 ? FileSize(path_) : -1;
  if (onDisk >= 0 && onDisk < written) {
    closeFailed_ = true;
    fault_ = SaveFault::kNotAllOnDisk;
  }
  return !closeFailed_;
}

Status StagedFile::MoveIntoPlace(bool toDisk) {
  if (path_.empty()) return kStatusInvalid;
  if (!Close(toDisk)) return kStatusWriteFailed;
  errno = 0;
  FileIdentity placed;
  if (!PutTemporaryInPlace(path_, destination_, &placed)) {
    const int error = errno;
    fault_ = SaveFaultOfSystemError(error, destination_);
    errno = error;
    return kStatusBadFormat;
  }
  NoteFileWrittenByThisRun(placed);
  path_.clear();
  return kOk;
}

Status StagedFile::Commit(bool toDisk) {
  if (path_.empty()) return kStatusInvalid;
  if (!Close(toDisk)) {
    Discard();
    return kStatusWriteFailed;
  }
  errno = 0;
  FileIdentity placed;
  if (!PutTemporaryInPlace(path_, destination_, &placed)) {
    fault_ = SaveFaultOfSystemError(errno, destination_);
    Discard();
    return kStatusBadFormat;
  }
  NoteFileWrittenByThisRun(placed);
  path_.clear();
  destination_.clear();
  return kOk;
}

void StagedFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  if (!path_.empty()) DiscardTemporary(path_);
  path_.clear();
  destination_.clear();
}

SaveFault StagedFile::FaultOfFailedWrite() {
  // Room for a few blocks of any file system: a disk with less than this left is full.
  constexpr std::size_t kRoomBytes = 64 * 1024;
  if (path_.empty()) return SaveFault::kNone;
  errno = 0;
  std::FILE* f = OpenFile(path_, "ab");
  if (!f) return fault_ = SaveFaultOfSystemError(errno, path_);
  static const std::vector<char> zeros(kRoomBytes, 0);
  errno = 0;
  const bool wrote = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size() && std::fflush(f) == 0;
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  const int closeError = errno;
  if (wrote && closed) return SaveFault::kNone;
  return fault_ = SaveFaultOfSystemError(wrote ? closeError : error);
}

std::string StagedFile::Release() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  std::string kept = std::move(path_);
  if (!kept.empty()) LetGoOfTemporary(kept);
  path_.clear();
  destination_.clear();
  return kept;
}

WriteOutcome WriteWholeFile(const std::string& target, std::string_view bytes, const WholeFileOptions& options) {
  WriteOutcome out;
  StagedFile staged;
  StageOptions stage;
  stage.keepExtension = options.keepExtension;
  stage.text = options.text;
  stage.role = options.role;
  stage.sweep = options.sweep;
  if (const Status s = staged.Create(target, stage); s != kOk) {
    out.fault = staged.fault();
    out.status = s == kStatusInvalid || s == kStatusBadFormat ? s : kStatusNotFound;
    return out;
  }
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), staged.file()) != bytes.size()) {
    out.fault = SaveFaultOfSystemError(errno);
    out.status = kStatusWriteFailed;
    staged.Discard();
    return out;
  }
  out.status = staged.Commit(options.toDisk);
  if (out.status != kOk) out.fault = staged.fault();
  return out;
}

Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size, SaveFault* fault) {
  WholeFileOptions options;
  options.toDisk = false;
  options.keepExtension = true;
  options.sweep = false;
  const WriteOutcome out =
      WriteWholeFile(target, std::string_view(reinterpret_cast<const char*>(bytes), bytes ? size : 0), options);
  if (fault) *fault = out.fault;
  return out.status;
}

}  // namespace velmo
