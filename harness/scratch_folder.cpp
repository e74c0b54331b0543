/*
 * Holds a folder through folder_, keeping its path in path_ only when creation succeeded, and
 * builds paths to names inside it by converting from UTF-8 and back.
 */
#include "harness/scratch_folder.h"

#include "assets/brush_files.h"
#include "platform/paths.h"

namespace velmo::harness {

ScratchFolder::ScratchFolder(const std::string& name) {
  if (folder_.Make(TempFolder(), name + "-").ok()) path_ = folder_.path();
}

// The folder goes with folder_.
ScratchFolder::~ScratchFolder() = default;

std::string ScratchFolder::File(const std::string& name) const {
  return PathToUtf8(PathFromUtf8(path_) / PathFromUtf8(name));
}

}  // namespace velmo::harness
