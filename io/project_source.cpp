#include "io/project_source.h"

#include "io/archive_names.h"
#include "io/read_file.h"
#include "platform/path_ops.h"

namespace velmo {

EntryFault FolderSource::PathFor(const std::string& name, std::string& path) const {
  path.clear();
  if (name.empty()) return EntryFault::kMissing;  // an object naming no entry names nothing unsafe
  if (EntryPathUnder(folder_, name, path) != kOk) return EntryFault::kUnsafeName;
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
      if (kind == PathKind::kMissing) return EntryFault::kMissing;
      if (kind != (last ? PathKind::kFile : PathKind::kFolder)) return EntryFault::kNotPlainFile;
    }
    start = end + 1;
  }
  return EntryFault::kNone;
}

bool FolderSource::Exists(const std::string& name) const {
  std::string path;
  return PathFor(name, path) == EntryFault::kNone;
}

EntryFault FolderSource::ReadEntry(const std::string& name, std::vector<std::uint8_t>& out) const {
  out.clear();
  std::string path;
  if (const EntryFault fault = PathFor(name, path); fault != EntryFault::kNone) return fault;
  // An archive's entry holds at most kZipMaxEntryBytes; a larger file is not one of ours.
  switch (ReadWholeFile(path, kZipMaxEntryBytes, out)) {
    case ReadFileResult::kOk: return EntryFault::kNone;
    case ReadFileResult::kCannotOpen:
      // Gone between the look and the open, or not ours to read.
      return QueryPath(path) == PathKind::kMissing ? EntryFault::kMissing : EntryFault::kCannotRead;
    case ReadFileResult::kTooLarge:
    case ReadFileResult::kReadFailed: return EntryFault::kCannotRead;
  }
  return EntryFault::kCannotRead;
}

}  // namespace velmo
