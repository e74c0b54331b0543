#pragma once
// ZipReader: reads an archive of stored entries held whole in memory. Each entry's CRC-32 is
// verified when it is read, so a damaged entry is reported instead of loaded.
//
// Entries must lie before the central directory; one that overlaps it or runs past the end is
// refused when read, like one whose CRC differs.
// Limits: files of kZipMaxArchiveBytes or more are refused; compressed, encrypted or ZIP64
// archives are refused as a whole (kStatusBadFormat).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/status.h"
#include "platform/large_buffer.h"

namespace velmo {

inline constexpr std::uint64_t kZipMaxArchiveBytes = 0x7FFFFFFF;

// Why an entry could not be read, so a caller can tell a user "damaged" from "missing".
enum class ZipEntryFault {
  kNone,
  kMissing,     // no entry of that name
  kMisplaced,   // no local header where the directory says, or its data runs into the directory
  kChecksum,    // its bytes do not match the CRC-32 the directory records
};

class ZipReader {
 public:
  // kStatusNotFound when the file cannot be opened; kStatusBadFormat when it is too large or not
  // an archive we can read.
  Status Open(const std::string& path);
  // The same over bytes already in memory (taken over by the reader).
  Status OpenMemory(std::vector<std::uint8_t> bytes);

  bool Has(std::string_view name) const;
  // Names in central-directory order. They are bytes from the file: pass them through
  // EntryPathUnder before any of them becomes a path.
  std::vector<std::string> EntryNames() const;
  // The first entry of that name; false when missing, out of bounds or its CRC-32 differs.
  bool ReadStored(std::string_view name, std::vector<std::uint8_t>& out) const {
    return ReadEntry(name, out) == ZipEntryFault::kNone;
  }
  // The same, telling why it failed; `out` is empty unless the result is kNone.
  ZipEntryFault ReadEntry(std::string_view name, std::vector<std::uint8_t>& out) const;

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;  // of the local header
  };
  void Clear();
  Status Index();

  // The archive's bytes: read from a file into a buffer that is never zero-filled first (a
  // pass over every page of a large archive), or handed over as a vector.
  LargeBuffer file_bytes_;
  std::vector<std::uint8_t> given_bytes_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<Entry> entries_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> first_;  // name -> first entry
  std::uint64_t directory_offset_ = 0;
};

}  // namespace velmo
