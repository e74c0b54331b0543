#pragma once
// ReadBackArchive: a written archive judged by the reader that opens it. A writer and a reader
// that disagree (on a size limit, an offset, a checksum) make files that save and never open
// again; every archive the program writes is read back this way before it replaces anything.
//
// Built on the reader that opens projects, so what it accepts is exactly what an open accepts.
// Cost: one read of the archive, a block at a time (ZipReader::CheckEntries); nothing held whole.

#include <cstdint>
#include <string>
#include <vector>

#include "io/job_progress.h"

namespace velmo {

// An entry as the writer wrote it.
struct WrittenEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // CRC-32 of its bytes
};

struct ReadBackResult {
  bool matches = false;
  // When it does not: what disagreed, in the user's words, naming the entry ("the entry
  // \"cels/0003.png\" holds 10 bytes where 12 were written"); no stop at the end.
  std::string cause;
  // The check was stopped by the progress's cancel: neither a match nor a disagreement (`cause`
  // is empty), and the archive must not replace anything.
  bool cancelled = false;
};

// Whether the archive at `path` reads back as exactly `written`: the reader opens it, its
// directory lists those entries in that order, each entry's header lies where the directory says
// with its data before the directory, and each reads back with the size and CRC-32 written.
// The first disagreement is the cause. With `progress`, the bytes read are counted in it and a
// raised cancel ends the read-back before its next block (ZipReader::CheckEntries), cancelled.
[[nodiscard]] ReadBackResult ReadBackArchive(const std::string& path, const std::vector<WrittenEntry>& written,
                                             JobProgress* progress = nullptr);

}  // namespace velmo
