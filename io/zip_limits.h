#pragma once
// What one archive may hold: the writer refuses to make more and the reader refuses to take more,
// so a file that saved always opens. Sizes past 4 GiB and 65,535 entries or more are written in
// the ZIP64 form; the limits below are what memory allows, not what the format does.

#include <cstddef>
#include <cstdint>

namespace velmo {

// Entries in one archive. The reader keeps each entry's name and place in memory (about 100 bytes
// with a short name), so a directory that claims more is refused before anything is reserved. A
// film needs at most three entries per cel, plus its sound tracks and "project.json".
inline constexpr std::size_t kZipMaxEntries = std::size_t(1) << 20;
// The central directory's bytes, read whole when the archive is opened.
inline constexpr std::uint64_t kZipMaxDirectoryBytes = std::uint64_t(128) << 20;
// One entry's bytes, which the reader hands back whole. The largest a film makes is a 16384 x 16384
// cel (1 GiB before compression) or a sound track (below 4 GiB); no entry may also claim more bytes
// than stand in the file before the directory.
inline constexpr std::uint64_t kZipMaxEntryBytes = std::uint64_t(16) << 30;

}  // namespace velmo
