#pragma once
// ZipWriter: writes a ZIP archive of stored (uncompressed) entries, readable by any ZIP tool.
// Projects, brush packs and bug reports are written with it.
//
// Limits: at most kZipMaxEntries entries, names below 65536 bytes, the whole archive below 4 GiB
// (no ZIP64). Names must pass IsSafeEntryName. After any failed write the archive is broken:
// every later call answers kStatusWriteFailed and the caller closes it and deletes the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "io/staged_file.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::size_t kZipMaxEntries = 65535;

class ZipWriter {
 public:
  ZipWriter() = default;
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Writes an archive that replaces `target` when Finish succeeds (through a StagedFile: until then
  // the file at the target stays as it was). kStatusInvalid when an archive is already open;
  // kStatusNotFound when no temporary can be created beside the target (kStatusBadFormat for the
  // open project, which only its own save replaces): Fault() says why.
  Status Open(const std::string& target, WriteRole role = WriteRole::kOther);
  // Opens a temporary beside `target` like Open, but Finish only closes it: the caller makes its
  // last checks and then puts it in place (PutInPlace) or abandons it (Close). Statuses as Open's.
  Status OpenBeside(const std::string& target, WriteRole role = WriteRole::kOther);
  const std::string& TemporaryPath() const { return staged_.path(); }
  // Where PutInPlace puts the archive: the target, or where its links lead.
  const std::string& Destination() const { return staged_.destination(); }
  // After a Finish of an archive opened with OpenBeside: moves it over the destination. On failure
  // (errno set) the temporary is still held, for Close to remove.
  Status PutInPlace() { return staged_.MoveIntoPlace(); }
  // Writes the local header and the data at once. kStatusInvalid without an open archive or after Finish;
  // kStatusBadFormat for a name that is unsafe or 65536 bytes or longer, a size past 0xFFFFFFFF, an archive
  // that would pass 4 GiB, or a 65536th entry; kStatusWriteFailed after a short write (now or earlier).
  Status AddEntry(const std::string& name, const void* data, std::size_t size);
  // AddEntry with the data's CRC-32 (Crc32 of exactly these bytes) worked out by the caller, so
  // writers that prepare entries on several threads keep the checksum off the thread that writes.
  Status AddEntryWithCrc(const std::string& name, const void* data, std::size_t size, std::uint32_t crc);
  // Writes the central directory and closes. kStatusInvalid without an open archive; kStatusWriteFailed
  // after a failed write or when the directory cannot be written and flushed to disk.
  Status Finish();
  // Abandons the archive: its temporary is removed and the target stays as it was.
  void Close();

  // The C library's error number (errno) of the first failed open, write or flush, 0 when none
  // failed or the system gave none: how a caller tells a full disk from a refused folder.
  int SystemError() const { return systemError_; }
  // Why the open, a write, the flush or the move failed, in the user's terms.
  SaveFault Fault() const;

  std::size_t EntryCount() const { return entries_.size(); }
  bool IsOpen() const { return staged_.file() != nullptr; }

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  Status Start(const std::string& target, WriteRole role, bool commitAtFinish);
  StagedFile staged_;
  std::FILE* file_ = nullptr;  // staged_'s stream while the archive is written
  bool commitAtFinish_ = false;
  std::vector<Entry> entries_;
  std::uint32_t offset_ = 0;
  bool finished_ = false;
  bool failed_ = false;  // a write came up short: offsets on disk no longer match ours
  int systemError_ = 0;
};

}  // namespace velmo
