/*
 * Builds the list of pose packs from the subfolders of one folder. Each subfolder holding at least
 * one sequence image becomes a pack, labelled by its pose.ini when that can be read. Limits on
 * entries and file names bound the work, and the result is sorted by name.
 */
#include "editor/pose_packs.h"

#include <algorithm>
#include <cstdio>

#include "editor/import_actions.h"
#include "io/pose_ini.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {

namespace {

// "a, b, c and 4 more": the skipped folders, named as far as a console line reasonably goes.
std::string NameSome(const std::vector<std::string>& names, std::size_t from) {
  constexpr std::size_t kNamed = 8;
  std::string text;
  for (std::size_t i = from; i < names.size() && i < from + kNamed; ++i) text += (i == from ? "" : ", ") + names[i];
  // With 12 names from index 0, eight are listed and "and 4 more" follows. Callers pass a from
  // within the list, so the unsigned subtraction cannot wrap.
  if (names.size() - from > kNamed) text += " and " + std::to_string(names.size() - from - kNamed) + " more";
  return text;
}

}  // namespace

void ScanPosePackFolder(const std::string& folder, std::vector<PosePack>& list, const PoseScanLimits& limits) {
  list.clear();
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return;
  std::sort(names.begin(), names.end());  // which entries the limits keep does not depend on the file system
  if (names.size() > limits.folders) {
    std::fprintf(stderr, "[pose] %zu entries in %s; only the first %zu are looked at, skipped: %s\n", names.size(),
                 folder.c_str(), limits.folders, NameSome(names, limits.folders).c_str());
    names.resize(limits.folders);
  }
  std::size_t filesRead = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = folder + PathSeparator() + names[i];
    if (QueryPath(path) != PathKind::kFolder) continue;
    std::vector<std::string> entries;
    if (!ListFolder(path, entries)) continue;
    // Every entry counts, not just images, and the folder that crosses the limit is itself
    // skipped. With a limit of 100, folders of 60 and 50 entries give 110, so only the first is
    // kept.
    filesRead += entries.size();
    if (filesRead > limits.files) {
      std::fprintf(stderr, "[pose] stopped after %zu file names in %s (at most %zu are read), skipped: %s\n",
                   filesRead, folder.c_str(), limits.files, NameSome(names, i).c_str());
      break;
    }
    const std::int32_t count = std::int32_t(SequenceImages(path, entries).size());
    if (count == 0) continue;
    PosePack pack;
    pack.name = names[i];
    pack.path = path;
    pack.frameCount = count;
    const std::string ini = path + PathSeparator() + "pose.ini";
    PoseIni labels;
    // A missing or unreadable file is no error: the pack keeps its folder name.
    if (QueryPath(ini) == PathKind::kFile && ReadPoseIni(ini, labels)) {
      if (!labels.name.empty()) pack.name = labels.name;
      if (labels.hasCredit) pack.credit = labels.credit;
    }
    list.push_back(std::move(pack));
  }
  // Sorted again because labels may have replaced folder names; the path settles the order of
  // equal names.
  std::sort(list.begin(), list.end(), [](const PosePack& a, const PosePack& b) {
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  });
}

void ScanPosePacks(std::vector<PosePack>& list) { ScanPosePackFolder(DataFilePath("poses"), list); }

}  // namespace velmo
