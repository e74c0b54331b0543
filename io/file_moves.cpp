#include "io/file_moves.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include "io/png_sequence_exporter.h"
#include "platform/file_ops.h"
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
  if (MovesTouchOpenProject(path)) return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  errno = 0;
  if (RemoveFile(path)) return {};
  return MovesFailedAt(path, errno);
}

WriteOutcome RemoveTreeOutcome(const std::string& path) {
  if (path.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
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
  if (MovesTouchOpenProject(from) || MovesTouchOpenProject(to))
    return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  const PathKind there = QueryPath(to);
  if (there != PathKind::kMissing)
    return MovesFailed(kStatusWriteFailed, there == PathKind::kFolder ? SaveFault::kFolderInTheWay : SaveFault::kOther);
  errno = 0;
  if (RenamePath(from, to)) return {};
  return MovesFailedAt(to, errno);
}

WriteOutcome ReplaceOutcome(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  if (MovesTouchOpenProject(from) || MovesTouchOpenProject(to))
    return MovesFailed(kStatusBadFormat, SaveFault::kOpenProject);
  if (QueryPath(to) == PathKind::kFolder) return MovesFailed(kStatusWriteFailed, SaveFault::kFolderInTheWay);
  errno = 0;
  if (ReplaceFileWith(from, to)) return {};
  return MovesFailedAt(to, errno);
}

WriteOutcome MakeFoldersOutcome(const std::string& path) {
  if (path.empty()) return MovesFailed(kStatusInvalid, SaveFault::kOther);
  errno = 0;
  if (MakeFolders(path)) return {};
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
