#include "io/save_fault.h"

#include <cerrno>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

std::string FaultFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

SaveFault SaveFaultOfSystemError(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return SaveFault::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return SaveFault::kNoPermission;
    case EISDIR: return SaveFault::kFolderInTheWay;
    case ENOENT: return SaveFault::kNoFolder;
    case ENOTDIR: return SaveFault::kNotAFolder;
#ifdef ELOOP
    case ELOOP: return SaveFault::kLinkCircle;
#endif
    default: return SaveFault::kOther;
  }
}

SaveFault SaveFaultOfSystemError(int error, const std::string& path) {
  // A file that refuses to be replaced is told as the file's own protection, not the folder's.
  if ((error == EPERM || error == EACCES) && QueryPathTarget(path) == PathKind::kFile) {
    const int refusal = FileReplaceRefusal(path);
    if (refusal == EACCES) return SaveFault::kReadOnlyFile;
    if (refusal != 0) return SaveFault::kProtectedFile;
  }
  if (error != ENOENT && error != ENOTDIR) return SaveFaultOfSystemError(error);
  // The nearest part of the path that is there tells which: the folder itself refusing a new
  // file (as /proc does), a file where a folder should be, or folders that are gone.
  const std::string folder = FaultFolderOf(path);
  std::string at = folder;
  for (int depth = 0; depth < 4096; ++depth) {
    switch (QueryPathTarget(at)) {
      case PathKind::kFolder:
        if (at != folder) return SaveFault::kNoFolder;
        return error == ENOENT ? SaveFault::kNoPermission : SaveFault::kNotAFolder;
      case PathKind::kFile:
      case PathKind::kOther: return SaveFault::kNotAFolder;
      case PathKind::kMissing:
      case PathKind::kLink: break;
    }
    const std::string up = FaultFolderOf(at);
    if (up == at) break;
    at = up;
  }
  return SaveFaultOfSystemError(error);
}

}  // namespace velmo
