#include "editor/project_stamp.h"

#include "platform/path_ops.h"

namespace velmo {

ProjectStamp TakeProjectStamp(const std::string& path) {
  ProjectStamp stamp;
  stamp.path = path;
  if (path.empty()) return stamp;
  const std::string file = QueryPathTarget(path) == PathKind::kFolder ? path + "/project.json" : path;
  stamp.look = QueryFileIdentity(file, stamp.identity);
  return stamp;
}

ProjectOnDisk CompareProjectStamp(const ProjectStamp& recorded, const ProjectStamp& now) {
  if (recorded.path.empty() || recorded.path != now.path) return ProjectOnDisk::kUnknown;
  if (recorded.look == FileLook::kUnreadable || now.look == FileLook::kUnreadable) return ProjectOnDisk::kUnknown;
  if (now.look == FileLook::kMissing) return ProjectOnDisk::kGone;
  // Something stands where nothing stood when stamped: someone else put it there.
  if (recorded.look == FileLook::kMissing) return ProjectOnDisk::kChanged;
  return recorded.identity == now.identity ? ProjectOnDisk::kAsRecorded : ProjectOnDisk::kChanged;
}

bool SaveAsksBeforeOverwrite(const ProjectStamp& recorded, const std::string& path) {
  return CompareProjectStamp(recorded, TakeProjectStamp(path)) == ProjectOnDisk::kChanged;
}

std::string ChangedOnDiskText(const std::string& path) {
  const std::string name = FileNameOf(path);
  return (name.empty() ? std::string("The project file") : name) + " was changed by another program since you opened it";
}

}  // namespace velmo
