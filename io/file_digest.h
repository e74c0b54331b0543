#pragma once
// A digest of a file's contents, to tell a file whose permissions or times alone were changed (a
// `chmod`, a `touch`, a backup tool setting attributes) from one another writer wrote.

#include <cstdint>
#include <string>

namespace velmo {

// The file's CRC-32 in the high half and its Adler-32 in the low half: two sums of unlike kinds,
// so two different films of one size give one digest only by a rare chance. Reads the whole file
// (links followed). False when it cannot be read to its end.
bool FileDigest(const std::string& path, std::uint64_t& out);

}  // namespace velmo
