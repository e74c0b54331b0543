#include "io/write_target.h"

#include <cerrno>

#include "io/path_form.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// The folder `path` is in; empty for a bare name or a root.
std::string WriteTargetFolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return {};
  return path.substr(0, cut);
}

TargetLook WriteTargetLook(TargetKind kind, SaveFault fault) {
  TargetLook look;
  look.kind = kind;
  look.fault = fault;
  return look;
}

// Where a folder of files is still to be made: the nearest part of the way that is there decides
// whether the folders can be made (a file on the way cannot hold one).
SaveFault WriteTargetFolderWayFault(const std::string& target) {
  for (std::string part = WriteTargetFolderOf(target); !part.empty(); part = WriteTargetFolderOf(part)) {
    const PathKind kind = QueryPathTarget(part);
    if (kind == PathKind::kMissing) {
      std::string ignored;
      if (QueryPath(part) == PathKind::kLink && !ResolveLinkChain(part, ignored)) return SaveFault::kLinkCircle;
      continue;
    }
    if (kind != PathKind::kFolder) return SaveFault::kNotAFolder;
    return ProbeWrite(part + PathSeparator() + FileNameOf(target));
  }
  return SaveFault::kNone;  // a bare name: made in the current folder, which the write itself tries
}

}  // namespace

TargetLook LookAtTargetKind(const std::string& target, TargetShape shape, WriteRole role) {
  if (target.empty()) return WriteTargetLook(TargetKind::kNothing, SaveFault::kOther);
  if (NamesFolderBySeparator(target)) {
    // "X/" names a folder: what stands at X is looked at, and only a folder (or a link to one)
    // is one; a file there is not a folder, as the system itself answers.
    TargetLook look = LookAtTargetKind(WithoutEndSeparators(target), shape, role);
    switch (look.kind) {
      case TargetKind::kFile:
      case TargetKind::kProjectFile:
      case TargetKind::kDevice:
        if (look.fault == SaveFault::kNone || look.fault == SaveFault::kNotAFolder || look.fault == SaveFault::kNotAFile)
          look.fault = SaveFault::kNotAFolder;
        break;
      case TargetKind::kNothing:
        if (look.fault == SaveFault::kNone && shape == TargetShape::kFile) look.fault = SaveFault::kFolderName;
        break;
      case TargetKind::kFolder:
      case TargetKind::kProjectFolder:
      case TargetKind::kOpenProject:
      case TargetKind::kLinkCircle:
        break;
    }
    return look;
  }
  std::string destination;
  errno = 0;
  if (!ResolveLinkChain(target, destination)) {
    const SaveFault why = SaveFaultOfSystemError(errno, target);
    return WriteTargetLook(why == SaveFault::kLinkCircle ? TargetKind::kLinkCircle : TargetKind::kNothing, why);
  }
  const bool projectSave = role == WriteRole::kProjectSave;
  if (!projectSave && IsOpenProject(destination)) return WriteTargetLook(TargetKind::kOpenProject, SaveFault::kOpenProject);
  const bool folderShape = shape == TargetShape::kFolderOfFiles;
  switch (QueryPathTarget(destination)) {
    case PathKind::kMissing:
    case PathKind::kLink:
      return WriteTargetLook(TargetKind::kNothing, SaveFault::kNone);
    case PathKind::kOther:
      return WriteTargetLook(TargetKind::kDevice, SaveFault::kNotAFile);
    case PathKind::kFolder: {
      const TargetKind kind = IsProjectPath(destination) ? TargetKind::kProjectFolder : TargetKind::kFolder;
      return WriteTargetLook(kind, folderShape || projectSave ? SaveFault::kNone : SaveFault::kFolderInTheWay);
    }
    case PathKind::kFile: {
      const TargetKind kind = IsProjectPath(destination) ? TargetKind::kProjectFile : TargetKind::kFile;
      if (folderShape) return WriteTargetLook(kind, SaveFault::kNotAFolder);
      const int refusal = FileReplaceRefusal(destination);
      return WriteTargetLook(kind, refusal == 0 ? SaveFault::kNone : SaveFaultOfSystemError(refusal, destination));
    }
  }
  return WriteTargetLook(TargetKind::kNothing, SaveFault::kNone);
}

TargetLook LookAtTarget(const std::string& target, TargetShape shape) {
  TargetLook look = LookAtTargetKind(target, shape);
  if (!look.Writable()) return look;
  const std::string named = WithoutEndSeparators(target);  // a folder's "X/" past the look above
  if (shape == TargetShape::kFile) {
    look.fault = ProbeWrite(named);
  } else if (look.kind == TargetKind::kNothing) {
    look.fault = WriteTargetFolderWayFault(named);
  } else {
    look.fault = ProbeWrite(named + PathSeparator() + "frame.png");
  }
  return look;
}

}  // namespace velmo
