#include "editor/pose_packs.h"

#include <algorithm>

#include "editor/import_actions.h"
#include "io/pose_ini.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {

void ScanPosePackFolder(const std::string& folder, std::vector<PosePack>& list) {
  list.clear();
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return;
  for (const std::string& name : names) {
    const std::string path = folder + PathSeparator() + name;
    if (QueryPath(path) != PathKind::kFolder) continue;
    const std::int32_t count = std::int32_t(FolderImages(path).size());
    if (count == 0) continue;
    PosePack pack;
    pack.name = name;
    pack.path = path;
    pack.frameCount = count;
    const std::string ini = path + PathSeparator() + "pose.ini";
    PoseIni labels;
    if (QueryPath(ini) == PathKind::kFile && ReadPoseIni(ini, labels)) {
      if (!labels.name.empty()) pack.name = labels.name;
      if (labels.hasCredit) pack.credit = labels.credit;
    }
    list.push_back(std::move(pack));
  }
  std::sort(list.begin(), list.end(), [](const PosePack& a, const PosePack& b) {
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
}

void ScanPosePacks(std::vector<PosePack>& list) { ScanPosePackFolder(DataFilePath("poses"), list); }

}  // namespace velmo
