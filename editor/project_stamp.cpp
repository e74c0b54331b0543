#include "editor/project_stamp.h"

#include "io/file_digest.h"
#include "io/recent_projects.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// The file a stamp of `path` looks at.
std::string StampedFile(const std::string& path) {
  return QueryPathTarget(path) == PathKind::kFolder ? path + "/project.json" : path;
}

// The same file, of the same size, with only its times changed: a `chmod` or a `touch`, or
// another film of just that size written in place.
bool TimesAlone(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.node == b.node && a.size == b.size && !(a == b);
}

}  // namespace

ProjectStamp TakeProjectIdentity(const std::string& path) {
  ProjectStamp stamp;
  stamp.path = path;
  if (path.empty()) return stamp;
  stamp.look = QueryFileIdentity(StampedFile(path), stamp.identity);
  return stamp;
}

void AddProjectDigest(ProjectStamp& stamp) {
  stamp.digested = false;
  if (stamp.look != FileLook::kFound) return;
  const std::string file = StampedFile(stamp.path);
  std::uint64_t digest = 0;
  if (!FileDigest(file, digest)) return;
  // A write that landed while the file was read: the digest may be of neither film.
  FileIdentity after;
  if (QueryFileIdentity(file, after) != FileLook::kFound || !(after == stamp.identity)) return;
  stamp.digest = digest;
  stamp.digested = true;
}

ProjectStamp TakeProjectStamp(const std::string& path) {
  ProjectStamp stamp = TakeProjectIdentity(path);
  AddProjectDigest(stamp);
  return stamp;
}

ProjectOnDisk CompareProjectStamp(const ProjectStamp& recorded, const ProjectStamp& now) {
  if (recorded.path.empty() || recorded.path != now.path) return ProjectOnDisk::kUnknown;
  if (recorded.look == FileLook::kUnreadable || now.look == FileLook::kUnreadable) return ProjectOnDisk::kUnknown;
  if (now.look == FileLook::kMissing) return ProjectOnDisk::kGone;
  // Something stands where nothing stood when stamped: someone else put it there.
  if (recorded.look == FileLook::kMissing) return ProjectOnDisk::kChanged;
  if (recorded.identity == now.identity) return ProjectOnDisk::kAsRecorded;
  if (!TimesAlone(recorded.identity, now.identity) || !recorded.digested) return ProjectOnDisk::kChanged;
  if (!now.digested) return ProjectOnDisk::kUnknown;
  return recorded.digest == now.digest ? ProjectOnDisk::kAsRecorded : ProjectOnDisk::kChanged;
}

bool SaveAsksBeforeOverwrite(const ProjectStamp& recorded, const std::string& path, ContentLook content) {
  ProjectStamp now = TakeProjectIdentity(path);
  ProjectOnDisk verdict = CompareProjectStamp(recorded, now);
  // Only a file whose times alone changed is read, and only off the UI thread.
  if (verdict == ProjectOnDisk::kUnknown && content == ContentLook::kRead && recorded.digested &&
      recorded.look == FileLook::kFound && now.look == FileLook::kFound && TimesAlone(recorded.identity, now.identity)) {
    AddProjectDigest(now);
    verdict = CompareProjectStamp(recorded, now);
  }
  return verdict == ProjectOnDisk::kChanged;
}

bool WrittenAfter(const ProjectStamp& stamp, std::int64_t moment) {
  return stamp.look == FileLook::kFound && ChangedAfter(stamp.identity, moment);
}

ProjectStamp StampOfSameFile(const ProjectStamp& stamp, const std::string& path) {
  if (stamp.path.empty() || path.empty()) return {};
  if (stamp.path == path) return stamp;
  // A name that leads nowhere now is kept as written, and then matches only itself.
  if (CanonicalPathKey(stamp.path) != CanonicalPathKey(path)) return {};
  ProjectStamp same = stamp;
  same.path = path;
  return same;
}

std::string ChangedOnDiskText(const std::string& path) {
  const std::string name = FileNameOf(path);
  return (name.empty() ? std::string("The project file") : name) + " was changed by another program since you opened it";
}

SnapshotProjectFile SnapshotRecordOf(const ProjectStamp& stamp) {
  SnapshotProjectFile record;
  if (stamp.path.empty() || stamp.look != FileLook::kFound) return record;
  record.known = true;
  record.identity = stamp.identity;
  record.digest = stamp.digest;
  record.digested = stamp.digested;
  return record;
}

ProjectStamp StampFromSnapshot(const std::string& path, const SnapshotProjectFile& record) {
  ProjectStamp stamp;
  if (!record.known || path.empty()) return stamp;  // no stamp: the save asks nothing, as before
  stamp.path = path;
  stamp.look = FileLook::kFound;
  stamp.identity = record.identity;
  stamp.digest = record.digest;
  stamp.digested = record.digested;
  return stamp;
}

}  // namespace velmo
