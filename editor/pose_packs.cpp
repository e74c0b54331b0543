#include "editor/pose_packs.h"

#include <algorithm>

#include "io/pose_ini.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// The pictures the sequence import will take from the folder: regular files with an image
// extension, hidden "." names (a Mac's "._001.png" companions) left out.
std::vector<std::string> ImageNames(const std::string& folder) {
  std::vector<std::string> names, images;
  if (!ListFolder(folder, names)) return images;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.' || !IsPoseImageFile(FileExtension(name))) continue;
    if (QueryPath(folder + PathSeparator() + name) != PathKind::kFile) continue;
    images.push_back(name);
  }
  return images;
}

}  // namespace

bool IsPoseImageFile(const std::string& extension) {
  std::string lower = extension;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower == ".png" || lower == ".jpg" || lower == ".jpeg" || lower == ".bmp" || lower == ".tga";
}

std::string FileExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

void ScanPosePackFolder(const std::string& folder, std::vector<PosePack>& list) {
  list.clear();
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return;
  for (const std::string& name : names) {
    const std::string path = folder + PathSeparator() + name;
    if (QueryPath(path) != PathKind::kFolder) continue;
    const std::int32_t count = std::int32_t(ImageNames(path).size());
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
