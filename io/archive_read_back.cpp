#include "io/archive_read_back.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "io/crc32.h"
#include "io/zip_reader.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

ReadBackResult Disagrees(std::string cause) { return ReadBackResult{false, std::move(cause)}; }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string EntryWord(std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

}  // namespace

ReadBackResult ReadBackArchive(const std::string& path, const std::vector<WrittenEntry>& written) {
  ZipReader reader;
  if (const Status s = reader.Open(path); s != kOk) {
    const std::int64_t bytes = FileSize(path);
    if (s == kStatusBadFormat && bytes >= 0 && std::uint64_t(bytes) >= kZipMaxArchiveBytes)
      return Disagrees("at " + std::to_string(bytes) + " bytes it is larger than Velmo can open (below " +
                       std::to_string(kZipMaxArchiveBytes) + " bytes)");
    return Disagrees(s == kStatusBadFormat ? "Velmo's reader does not take it as an archive"
                                           : "it could not be opened again once written");
  }
  const std::vector<std::string> listed = reader.EntryNames();
  if (listed.size() != written.size())
    return Disagrees("its directory lists " + EntryWord(listed.size()) + " where " + EntryWord(written.size()) +
                     " were written");
  // The reader finds an entry by its first name: a second of one name would never be read.
  std::unordered_set<std::string_view> seen;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const WrittenEntry& w = written[i];
    if (listed[i] != w.name)
      return Disagrees("entry " + std::to_string(i + 1) + " of its directory is " + Quoted(listed[i]) + " where " +
                       Quoted(w.name) + " was written");
    if (!seen.insert(w.name).second)
      return Disagrees("the entry " + Quoted(w.name) + " was written twice, and only the first can be read");
    switch (reader.ReadEntry(w.name, bytes)) {
      case ZipEntryFault::kNone: break;
      case ZipEntryFault::kMissing: return Disagrees("the entry " + Quoted(w.name) + " cannot be found in it");
      case ZipEntryFault::kMisplaced:
        return Disagrees("the entry " + Quoted(w.name) +
                         " does not lie where its directory says (no header there, or its data runs into the directory)");
      case ZipEntryFault::kChecksum:
        return Disagrees("the entry " + Quoted(w.name) + " does not match the checksum its directory records");
    }
    if (bytes.size() != w.size)
      return Disagrees("the entry " + Quoted(w.name) + " holds " + std::to_string(bytes.size()) + " bytes where " +
                       std::to_string(w.size) + " were written");
    // The reader checked the bytes against the directory's checksum; this checks that checksum
    // is the one written.
    if (Crc32(bytes.data(), bytes.size()) != w.crc)
      return Disagrees("the entry " + Quoted(w.name) + " reads back with other bytes than were written");
  }
  return ReadBackResult{true, {}};
}

}  // namespace velmo
