#pragma once
// The cel entries a recovery snapshot encoded, kept for the next snapshot of the same run: a cel
// whose content is unchanged since then is added to the new archive from these bytes instead of
// being encoded again, so a repeat snapshot of a long film costs about as much as its changes.
//
// The bytes are kept in memory, not as offsets into the last archive: an entry held here is
// what the encoder gave for content with this key, whatever became of the archive since (a
// write cancelled, the file replaced or damaged on disk), so a reuse never depends on reading a
// file back. The memory is bounded (kMaxBytes); cels past the bound are encoded each time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/project_cel_entries.h"
#include "io/zlib_codec.h"
#include "model/cel.h"

namespace velmo {

// A 64-bit key of everything a cel's entries are encoded from (raster size and pixels, index
// plane, strokes) and of its name and generated flag, at the given effort. Pages of the raster or
// plane that were never written are keyed as zeros by their place and never read (reading one
// would make it resident, model/large_pages.h). A few milliseconds for a full-page cel, where
// encoding it takes tens.
std::uint64_t CelContentKey(const Cel& cel, DeflateEffort effort);

class CelEntryCache {
 public:
  // Bounds what a long run keeps beside its film; a repeat snapshot re-encodes only past it.
  static constexpr std::size_t kMaxBytes = std::size_t(384) << 20;

  // Called by the writer before a write of `slots` cel slots.
  void Begin(std::int32_t slots);
  // Slot i's entries from the last write when they were encoded from content with this key;
  // null otherwise. Any thread, for distinct slots at once; never alongside Learn of the same slot.
  std::shared_ptr<const EncodedCelEntries> Find(std::int32_t slot, std::uint64_t key) const;
  // Slot i now holds content with this key, encoded as `entries` (null: an empty slot). Only
  // from the writing thread.
  void Learn(std::int32_t slot, std::uint64_t key, std::shared_ptr<const EncodedCelEntries> entries);
  // Forgets everything (the film was replaced, the snapshot removed).
  void Drop();

  // Slots found (reused) and not found since the last Begin.
  std::int32_t Reused() const { return reused_.load(); }
  std::int32_t Missed() const { return missed_.load(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::shared_ptr<const EncodedCelEntries> entries;
  };
  static std::size_t SizeOf(const EncodedCelEntries& e) {
    return e.png.bytes.size() + e.idx.bytes.size() + e.lin.bytes.size();
  }
  std::vector<Slot> slots_;
  std::size_t bytes_ = 0;
  mutable std::atomic<std::int32_t> reused_{0};
  mutable std::atomic<std::int32_t> missed_{0};
};

}  // namespace velmo
