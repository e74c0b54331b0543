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

#include "model/status.h"

namespace velmo {

inline constexpr std::size_t kZipMaxEntries = 65535;

class ZipWriter {
 public:
  ZipWriter() = default;
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // kStatusInvalid when a file is already open; kStatusNotFound when the path cannot be created.
  Status Open(const std::string& path);
  // Opens a fresh temporary of this writer's own beside `target` (CreateTemporaryBeside), named
  // by TemporaryPath(); the caller puts it in place (PutTemporaryInPlace) once Finish succeeded,
  // or discards it (DiscardTemporary). Statuses as Open's.
  Status OpenBeside(const std::string& target);
  const std::string& TemporaryPath() const { return temporaryPath_; }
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
  // Abandons the archive without a directory; the caller deletes the file.
  void Close();

  // The C library's error number (errno) of the first failed open, write or flush, 0 when none
  // failed or the system gave none: how a caller tells a full disk from a refused folder.
  int SystemError() const { return systemError_; }

  std::size_t EntryCount() const { return entries_.size(); }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  std::FILE* file_ = nullptr;
  std::vector<Entry> entries_;
  std::uint32_t offset_ = 0;
  bool finished_ = false;
  bool failed_ = false;  // a write came up short: offsets on disk no longer match ours
  int systemError_ = 0;
  std::string temporaryPath_;
};

}  // namespace velmo
