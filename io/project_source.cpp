#include "io/project_source.h"

#include "io/archive_names.h"
#include "io/read_file.h"
#include "platform/path_ops.h"

namespace velmo {

bool FolderSource::PathFor(const std::string& name, std::string& path) const {
  if (EntryPathUnder(folder_, name, path) != kOk) return false;
  // Every part below the folder must be a plain folder or, for the last, a plain file: a link
  // inside an unpacked project could point anywhere on the disk.
  std::string partial = folder_;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (end > start) {
      partial += '/';
      partial.append(name, start, end - start);
      const PathKind kind = QueryPath(partial);
      const bool last = end == name.size();
      if (kind != (last ? PathKind::kFile : PathKind::kFolder)) return false;
    }
    start = end + 1;
  }
  return true;
}

bool FolderSource::Exists(const std::string& name) const {
  std::string path;
  return PathFor(name, path);
}

bool FolderSource::Read(const std::string& name, std::vector<std::uint8_t>& out) const {
  out.clear();
  std::string path;
  if (!PathFor(name, path)) return false;
  // Entries live in archives below 2 GiB; a larger file is not one of ours.
  return ReadWholeFile(path, kZipMaxArchiveBytes - 1, out) == ReadFileResult::kOk;
}

}  // namespace velmo
