#pragma once
// ZipReader: reads an archive of stored entries, from a file or from bytes in memory. Opening
// reads only the archive's end and its central directory; each entry is read from the file when
// asked for, so an archive of gigabytes costs the memory of its directory and of the entries taken.
// Each entry's CRC-32 is verified when it is read, so a damaged entry is reported instead of
// loaded. Archives in the ZIP64 form (sizes, offsets or counts past the classic fields) are read.
//
// Entries must lie before the central directory; one that overlaps it or runs past the end is
// refused when read, like one whose CRC differs.
// Limits (io/zip_limits.h, the writer's too): at most kZipMaxEntries entries and a directory of at
// most kZipMaxDirectoryBytes, refused when the archive is opened; entries of at most
// kZipMaxEntryBytes, refused when read. Every field is checked in 64 bits against the file's size
// before anything is allocated for it. Compressed, encrypted or multi-disk archives are refused as
// a whole (kStatusBadFormat).
//
// Threads: after Open, Has, EntryNames, ReadEntry and CheckEntries may be called from several
// threads at once (reads name their own offsets; no file position is shared).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/job_progress.h"
#include "io/zip_limits.h"
#include "model/status.h"
#include "platform/read_only_file.h"

namespace velmo {

// Why an entry could not be read, so a caller can tell a user "damaged" from "missing".
enum class ZipEntryFault {
  kNone,
  kMissing,     // no entry of that name
  kMisplaced,   // no local header where the directory says, one that disagrees with the directory
                // on the entry's size or CRC-32, or data that runs into the directory
  kChecksum,    // its bytes do not match the CRC-32 the directory records
  kTooLarge,    // larger than kZipMaxEntryBytes, or the memory for it cannot be had
  kUnreadable,  // the system failed the read (or the file shrank since it was opened)
  kCancelled,   // CheckEntries stopped between blocks: its progress's cancel was raised
};

// What CheckEntries found: kNone, or the first entry at fault and why.
struct ZipEntryCheck {
  ZipEntryFault fault = ZipEntryFault::kNone;
  std::string name;  // the entry at fault, as the directory names it
  bool Ok() const { return fault == ZipEntryFault::kNone; }
};

class ZipReader {
 public:
  // kStatusNotFound when the file cannot be opened; kStatusBadFormat when it is not an archive we
  // can read or its directory passes the limits. The file stays open until the reader is closed,
  // opened again or destroyed.
  Status Open(const std::string& path);
  // The same over bytes already in memory (taken over by the reader).
  Status OpenMemory(std::vector<std::uint8_t> bytes);
  void Close();

  bool Has(std::string_view name) const;
  // Names in central-directory order. They are bytes from the file: pass them through
  // EntryPathUnder before any of them becomes a path.
  std::vector<std::string> EntryNames() const;
  // What the directory records of the entry at `index` (EntryNames order): its size and CRC-32.
  // False past the last entry.
  bool DirectoryRecord(std::size_t index, std::uint64_t& size, std::uint32_t& crc) const;
  // The first entry of that name; false when missing, out of bounds or its CRC-32 differs.
  bool ReadStored(std::string_view name, std::vector<std::uint8_t>& out) const {
    return ReadEntry(name, out) == ZipEntryFault::kNone;
  }
  // The same, telling why it failed; `out` is empty unless the result is kNone.
  ZipEntryFault ReadEntry(std::string_view name, std::vector<std::uint8_t>& out) const;

  // Judges every entry of the directory (duplicates too) as ReadEntry would read it, without
  // holding any entry whole: the local header stands where the directory says, with its signature
  // and the directory's size and CRC-32; the data lies wholly before the directory and within
  // kZipMaxEntryBytes; and the CRC-32 of the bytes on disk, streamed in blocks of a few hundred
  // KiB, matches. Returns the first fault in directory order with the entry's name.
  //
  // For a writer judging its own output before it replaces anything: open the finished temporary
  // with Open, call CheckEntries, and put the file in place only when it is Ok() (and Has the
  // entries the writer added). Costs one read of the archive and memory of one block.
  // With `progress`, each block read adds its bytes to progress->bytes (a watch sees a long check
  // move), and a raised cancel stops the check before the next block with kCancelled.
  ZipEntryCheck CheckEntries(JobProgress* progress = nullptr) const;

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;  // of the local header
  };
  Status Index();
  bool ReadAt(std::uint64_t offset, void* to, std::size_t count) const;
  // Where the entry's data starts, after the checks its local header allows.
  ZipEntryFault LocateData(const Entry& e, std::uint64_t& start) const;
  // One entry judged as CheckEntries does, through `block` (sized on first use).
  ZipEntryFault CheckEntry(const Entry& e, std::vector<std::uint8_t>& block, JobProgress* progress) const;
  // The entry's data from `start`, `step` bytes at a time, each block's CRC-32 taken while it is in
  // cache: laid end to end from `to` (room for all of it) when `advance`, else each over the last
  // (`to` holds one step). kChecksum when the CRC-32 differs from the directory's. With
  // `progress`: counted and cancelled as CheckEntries says.
  ZipEntryFault ReadBlocks(const Entry& e, std::uint64_t start, std::uint8_t* to, std::size_t step, bool advance,
                           JobProgress* progress) const;

  // Where the bytes come from: a file read at offsets, or bytes handed over.
  ReadOnlyFile file_;
  std::vector<std::uint8_t> given_bytes_;
  std::uint64_t size_ = 0;
  std::vector<Entry> entries_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> first_;  // name -> first entry
  std::uint64_t directory_offset_ = 0;
};

// For tests of a check that is cancelled midway: `hook` is called after each block CheckEntries
// reads, with the progress it was given. Null: nothing is called.
using CheckBlockHook = void (*)(JobProgress* progress);
void SetCheckBlockHookForTests(CheckBlockHook hook);

}  // namespace velmo
