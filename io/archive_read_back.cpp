#include "io/archive_read_back.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "io/zip_reader.h"

namespace velmo {
namespace {

ReadBackResult Disagrees(std::string cause) { return ReadBackResult{false, std::move(cause)}; }

ReadBackResult Cancelled() { return ReadBackResult{false, {}, true}; }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string EntryWord(std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// Why an entry the directory lists does not read, in the user's words.
std::string EntryFaultCause(ZipEntryFault fault, const std::string& name) {
  switch (fault) {
    case ZipEntryFault::kNone: break;
    case ZipEntryFault::kMissing: return "the entry " + Quoted(name) + " cannot be found in it";
    case ZipEntryFault::kMisplaced:
      return "the entry " + Quoted(name) +
             " does not lie where its directory says (no header there, or its data runs into the directory)";
    case ZipEntryFault::kChecksum:
      return "the entry " + Quoted(name) + " does not match the checksum its directory records";
    case ZipEntryFault::kTooLarge: return "the entry " + Quoted(name) + " is larger than Velmo can read";
    case ZipEntryFault::kUnreadable: return "the entry " + Quoted(name) + " could not be read again once written";
    case ZipEntryFault::kCancelled: break;  // not a disagreement: ReadBackArchive says cancelled
  }
  return {};
}

}  // namespace

ReadBackResult ReadBackArchive(const std::string& path, const std::vector<WrittenEntry>& written,
                               JobProgress* progress) {
  if (CancelRequested(progress)) return Cancelled();
  ZipReader reader;
  if (const Status s = reader.Open(path); s != kOk)
    return Disagrees(s == kStatusBadFormat ? "Velmo's reader does not take it as an archive"
                                           : "it could not be opened again once written");
  const std::vector<std::string> listed = reader.EntryNames();
  if (listed.size() != written.size())
    return Disagrees("its directory lists " + EntryWord(listed.size()) + " where " + EntryWord(written.size()) +
                     " were written");
  // The reader finds an entry by its first name: a second of one name would never be read.
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (CancelRequested(progress)) return Cancelled();
    const WrittenEntry& w = written[i];
    if (listed[i] != w.name)
      return Disagrees("entry " + std::to_string(i + 1) + " of its directory is " + Quoted(listed[i]) + " where " +
                       Quoted(w.name) + " was written");
    if (!seen.insert(w.name).second)
      return Disagrees("the entry " + Quoted(w.name) + " was written twice, and only the first can be read");
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    if (!reader.DirectoryRecord(i, size, crc)) return Disagrees(EntryFaultCause(ZipEntryFault::kMissing, w.name));
    if (size != w.size)
      return Disagrees("the entry " + Quoted(w.name) + " holds " + std::to_string(size) + " bytes where " +
                       std::to_string(w.size) + " were written");
    // CheckEntries below checks the bytes on disk against the directory's checksum; this checks
    // that checksum is the one written.
    if (crc != w.crc) return Disagrees("the entry " + Quoted(w.name) + " reads back with other bytes than were written");
  }
  // Every header, place and checksum, streamed a block at a time: no entry is held whole.
  const ZipEntryCheck check = reader.CheckEntries(progress);
  if (check.fault == ZipEntryFault::kCancelled) return Cancelled();
  if (!check.Ok()) return Disagrees(EntryFaultCause(check.fault, check.name));
  return ReadBackResult{true, {}};
}

}  // namespace velmo
