#include "io/project_archive_look.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "io/zip_format.h"
#include "io/zip_reader.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

constexpr std::string_view kProjectEntry = "project.json";

// `count` bytes at `offset`; false when the file holds fewer.
bool ReadAt(std::FILE* f, std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& out) {
  out.resize(count);
  if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
  return count == 0 || std::fread(out.data(), 1, count, f) == count;
}

bool DirectoryListsProject(std::FILE* f, std::uint64_t size) {
  using namespace zip;
  std::vector<std::uint8_t> head;
  if (!ReadAt(f, 0, 4, head) || Get32(head.data()) != kLocalSignature) return false;
  // The end record, and at most a comment's worth (64 KiB) after it.
  const std::uint64_t tailBytes = std::min<std::uint64_t>(size, kEndRecordBytes + 0xFFFF);
  std::vector<std::uint8_t> tail;
  if (!ReadAt(f, size - tailBytes, std::size_t(tailBytes), tail)) return false;
  std::size_t at = tail.size() - kEndRecordBytes + 1;
  bool found = false;
  while (at-- > 0) {
    if (tail[at] == 0x50 && Get32(tail.data() + at) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  const std::uint32_t count = Get16(tail.data() + at + 10);
  const std::uint64_t directoryBytes = Get32(tail.data() + at + 12);
  const std::uint64_t directoryAt = Get32(tail.data() + at + 16);
  if (directoryAt + directoryBytes > size) return false;
  std::vector<std::uint8_t> directory;
  if (!ReadAt(f, directoryAt, std::size_t(directoryBytes), directory)) return false;
  std::uint64_t pos = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pos + kCentralHeaderBytes > directory.size()) return false;
    const std::uint8_t* r = directory.data() + pos;
    if (Get32(r) != kCentralSignature) return false;
    const std::uint64_t nameBytes = Get16(r + 28);
    const std::uint64_t extraBytes = Get16(r + 30);
    const std::uint64_t commentBytes = Get16(r + 32);
    if (pos + kCentralHeaderBytes + nameBytes > directory.size()) return false;
    const std::string_view name(reinterpret_cast<const char*>(r + kCentralHeaderBytes), std::size_t(nameBytes));
    if (name == kProjectEntry) return true;
    pos += kCentralHeaderBytes + nameBytes + extraBytes + commentBytes;
  }
  return false;
}

}  // namespace

bool IsProjectArchive(const std::string& path) {
  if (QueryPathTarget(path) != PathKind::kFile) return false;  // never opens a pipe or a device
  const std::int64_t size = FileSize(path);
  // The reader takes no archive this large, nor one too small for its end record.
  if (size < std::int64_t(zip::kEndRecordBytes) || std::uint64_t(size) >= kZipMaxArchiveBytes) return false;
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  const bool project = DirectoryListsProject(f, std::uint64_t(size));
  std::fclose(f);
  return project;
}

}  // namespace velmo
