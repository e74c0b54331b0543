#include "io/project_archive_look.h"

#include "io/zip_reader.h"
#include "platform/path_ops.h"

namespace velmo {

bool IsProjectArchive(const std::string& path) {
  if (QueryPathTarget(path) != PathKind::kFile) return false;  // never opens a pipe or a device
  // The project reader's own open, which reads the archive's end and directory, never its entries:
  // a look of its own would drift from what opens (it once refused archives past 2 GiB).
  ZipReader zip;
  return zip.Open(path) == kOk && zip.Has("project.json");
}

}  // namespace velmo
