#include "io/file_moves.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include "io/path_form.h"
#include "io/png_sequence_exporter.h"
#include "io/run_writes.h"
#include "platform/file_ops.h"
#include "platform/own_removal.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

WriteOutcome MovesFailed(Status status, SaveFault fault) { return WriteOutcome{status, fault}; }

// The outcome of a step that failed at `path`, from the errno it left (EIO when it left none).
WriteOutcome MovesFailedAt(const std::string& path, int error) {
  return MovesFailed(kStatusWriteFailed, SaveFaultOfSystemError(error != 0 ? error : EIO, path));
}

// The open project is changed by its own save alone: nothing else takes it away or moves it.
bool MovesTouchOpenProject(const std::string& path) { return !OpenProjectPath().empty() && IsOpenProject(path); }

// "X/" names a folder: why a move cannot treat it as one when what stands at X is none (a file or
// a device is not a folder, as the system says); kNone for a folder, a link to one, or nothing.
SaveFault MovesFolderNameFault(const std::string& path) {
  if (!NamesFolderBySeparator(path)) return SaveFault::kNone;
  const std::string name = WithoutEndSeparators(path);
  switch (QueryPathTarget(name)) {
    case PathKind::kFile:
    case PathKind::kOther: return SaveFault::kNotAFolder;
    case PathKind::kMissing: {
      std::string end;
      return QueryPath(name) == PathKind::kLink && !ResolveLinkChain(name, end) ? SaveFault::kLinkCircle
                                                                               : SaveFault::kNone;
    }
    case PathKind::kFolder:
    case PathKind::kLink: break;
  }
  return SaveFault::kNone;
}

// For a move of a file (a removal, a replacement): "X/" names a folder, never a file, so it is
// refused whatever stands there, with what the system would say of it.
SaveFault MovesFileAtFolderNameFault(const std::string& path) {
  if (!NamesFolderBySeparator(path)) return SaveFault::kNone;
  if (const SaveFault fault = MovesFolderNameFault(path); fault != SaveFault::kNone) return fault;
  return QueryPathTarget(WithoutEndSeparators(path)) == PathKind::kFolder ? SaveFault::kFolderInTheWay
                                                                          : SaveFault::kFolderName;
}

// A name no one can guess: the system's random source, not the clock.
std::string MovesUnguessableToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = random();
    for (int d = 0; d < 8; ++d, bits >>= 4) token += kHex[bits & 0xFu];
  }
  return token;
}

}  // namespace

WriteOutcome RemoveFileOutcome(const std::string& path) {
  if (path.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  if (NamesFolderBySeparator(path)) {
    // Nothing there is gone already; anything else is not a file this removes.
    if (QueryPath(WithoutEndSeparators(path)) == PathKind::kMissing) return {};
    return MovesFailed(kStatusWriteFailed, MovesFileAtFolderNameFault(path));
  }
  if (MovesTouchOpenProject(path)) return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  errno = 0;
  if (RemoveFile(path)) return {};
  return MovesFailedAt(path, errno);
}

WriteOutcome RemoveTreeOutcome(const std::string& path) {
  if (path.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  if (NamesFolderBySeparator(path)) {
    if (const SaveFault fault = MovesFolderNameFault(path); fault != SaveFault::kNone)
      return MovesFailed(kStatusWriteFailed, fault);
    return RemoveTreeOutcome(WithoutEndSeparators(path));
  }
  if (MovesTouchOpenProject(path)) return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  errno = 0;
  // Nothing seen there may still be a path that cannot be looked through (a file on the way, a
  // circle of links): removing it as a file says which.
  if (QueryPath(path) == PathKind::kMissing) return RemoveFileOutcome(path);
  if (RemoveTree(path)) return {};
  return MovesFailedAt(path, errno);
}

WriteOutcome RenameOutcome(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  if (NamesFolderBySeparator(from) || NamesFolderBySeparator(to)) {
    for (const std::string& named : {from, to})
      if (const SaveFault fault = MovesFolderNameFault(named); fault != SaveFault::kNone)
        return MovesFailed(kStatusWriteFailed, fault);
    // A folder's name is given to a folder only: a file renamed to "Y/" would not be one.
    const std::string source = WithoutEndSeparators(from);
    if (NamesFolderBySeparator(to) && QueryPath(WithoutEndSeparators(to)) == PathKind::kMissing &&
        QueryPathTarget(source) != PathKind::kFolder && QueryPath(source) != PathKind::kMissing)
      return MovesFailed(kStatusWriteFailed, SaveFault::kNotAFolder);
    return RenameOutcome(source, WithoutEndSeparators(to));
  }
  if (MovesTouchOpenProject(from) || MovesTouchOpenProject(to))
    return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  const PathKind there = QueryPath(to);
  if (there != PathKind::kMissing)
    return MovesFailed(kStatusWriteFailed, there == PathKind::kFolder ? SaveFault::kFolderInTheWay : SaveFault::kOther);
  FileIdentity moving;
  static_cast<void>(QueryEntryIdentity(from, moving));  // none: nothing of this run's to note again
  errno = 0;
  if (RenamePath(from, to)) {
    NoteMovedByThisRun(moving, to);
    return {};
  }
  return MovesFailedAt(to, errno);
}

WriteOutcome ReplaceOutcome(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  for (const std::string& named : {from, to})
    if (const SaveFault fault = MovesFileAtFolderNameFault(named); fault != SaveFault::kNone)
      return MovesFailed(kStatusWriteFailed, fault);
  if (MovesTouchOpenProject(from) || MovesTouchOpenProject(to))
    return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  if (QueryPath(to) == PathKind::kFolder) return MovesFailed(kStatusWriteFailed, SaveFault::kFolderInTheWay);
  FileIdentity moving;
  static_cast<void>(QueryEntryIdentity(from, moving));  // none: nothing of this run's to note again
  errno = 0;
  if (ReplaceFileWith(from, to)) {
    NoteMovedByThisRun(moving, to);
    return {};
  }
  return MovesFailedAt(to, errno);
}

WriteOutcome MakeFoldersOutcome(const std::string& path) {
  if (path.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  if (const SaveFault fault = MovesFolderNameFault(path); fault != SaveFault::kNone)
    return MovesFailed(kStatusWriteFailed, fault);
  errno = 0;
  if (MakeFolders(WithoutEndSeparators(path))) return {};
  return MovesFailedAt(path, errno);
}

PrivateFolder::~PrivateFolder() {
  // Everything in it is this run's own scratch: nothing the user is to be told about is lost.
  if (!path_.empty()) static_cast<void>(RemoveTree(path_));  // scratch only; the next run's name differs
}

WriteOutcome PrivateFolder::Make(const std::string& parent, const std::string& prefix) {
  if (!path_.empty()) static_cast<void>(RemoveTree(path_));  // scratch of this object's last use
  path_.clear();
  if (parent.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  const std::string base = parent + (parent.back() == '/' || parent.back() == '\\' ? "" : std::string(1, PathSeparator()));
  int error = 0;
  // A name that is taken (by chance, or by someone who made it first) is passed over, never used.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate = base + prefix + MovesUnguessableToken();
    errno = 0;
    if (MakeOwnFolder(candidate)) {
      path_ = candidate;
      return {};
    }
    error = errno;
    if (error != EEXIST) return MovesFailedAt(candidate, error);
  }
  return MovesFailedAt(base + prefix, error);
}

}  // namespace velmo
