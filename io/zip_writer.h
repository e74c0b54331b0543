#pragma once
// ZipWriter: writes a ZIP archive of stored (uncompressed) entries, readable by any ZIP tool.
// Projects, brush packs and bug reports are written with it.
//
// An entry whose size or local-header offset reaches 0xFFFFFFFF, and a directory whose offset or
// size does, or that lists 65,535 entries or more, is written in the ZIP64 form (the extra field
// 0x0001 in its headers; the ZIP64 end record and locator before the end record); an archive inside
// every classic limit is written without any ZIP64 record, as it always was.
//
// Limits (io/zip_limits.h, the reader's too, so what is written opens): at most kZipMaxEntries
// entries, entries of at most kZipMaxEntryBytes, a directory of at most kZipMaxDirectoryBytes, names
// below 65536 bytes. Names must pass IsSafeEntryName. After any failed write the archive is broken:
// every later call answers kStatusWriteFailed and the caller closes it and deletes the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "io/staged_file.h"
#include "io/zip_limits.h"
#include "model/status.h"

namespace velmo {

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
  // kStatusBadFormat for a name that is unsafe or 65536 bytes or longer, a size past kZipMaxEntryBytes, an
  // entry past kZipMaxEntries or one whose record would take the directory past kZipMaxDirectoryBytes;
  // kStatusWriteFailed after a short write (now or earlier).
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

  // For tests of readers at small sizes: every entry and the end of the archive are written in
  // the ZIP64 form, every classic field they replace holding all ones. Before the first entry.
  void ForceZip64ForTests() { forceZip64_ = true; }
  // For tests at the 4 GiB limits without writing gigabytes: an entry of `size` zero bytes, its
  // CRC-32 worked out without them, left as a hole in the file (no disk space where the file system
  // keeps holes). Statuses as AddEntry's.
  Status AddZerosForTests(const std::string& name, std::uint64_t size);

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // of the local header
  };
  Status Start(const std::string& target, WriteRole role, bool commitAtFinish);
  // AddEntryWithCrc's body; with `hole`, `size` zeros are skipped over instead of `data` written.
  Status Append(const std::string& name, const void* data, std::uint64_t size, std::uint32_t crc, bool hole);
  // Whether the entry's sizes, its local-header offset, and its directory record take the ZIP64 form.
  bool Zip64Sizes(std::uint64_t size) const;
  bool Zip64Offset(const Entry& e) const;
  bool Zip64Record(const Entry& e) const;
  std::size_t RecordBytes(const Entry& e) const;
  StagedFile staged_;
  std::FILE* file_ = nullptr;  // staged_'s stream while the archive is written
  bool commitAtFinish_ = false;
  std::vector<Entry> entries_;
  std::uint64_t offset_ = 0;          // where the next local header goes
  std::uint64_t directoryBytes_ = 0;  // the directory's size with the entries so far
  bool forceZip64_ = false;
  std::vector<std::uint8_t> header_;  // the local header being written, kept to save an allocation per entry
  bool finished_ = false;
  bool failed_ = false;  // a write came up short: offsets on disk no longer match ours
  int systemError_ = 0;
};

}  // namespace velmo
