#pragma once
// Test helper: every archive the program writes is damaged on disk between its writer's Finish and
// its read-back, for as long as a ReadBackDamageScope lives, as a writer that put wrong bytes would.

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/checked_archive_writer.h"
#include "platform/file_ops.h"

namespace velmo::testing {

// Flips the first byte of the first entry's data (its local header is at 0: 30 bytes, then its
// name and extra field). The first entry of every archive the program writes holds bytes.
inline void FlipFirstEntryByte(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) return;
  std::uint8_t header[30] = {};
  if (std::fread(header, 1, sizeof header, f) == sizeof header) {
    const long at = 30L + long(header[26] | header[27] << 8) + long(header[28] | header[29] << 8);
    std::uint8_t byte = 0;
    if (std::fseek(f, at, SEEK_SET) == 0 && std::fread(&byte, 1, 1, f) == 1 && std::fseek(f, at, SEEK_SET) == 0) {
      byte ^= 0x5A;
      std::fwrite(&byte, 1, 1, f);
    }
  }
  std::fclose(f);
}

class ReadBackDamageScope {
 public:
  ReadBackDamageScope() { SetReadBackDamageForTests(&FlipFirstEntryByte); }
  ~ReadBackDamageScope() { SetReadBackDamageForTests(nullptr); }
  ReadBackDamageScope(const ReadBackDamageScope&) = delete;
  ReadBackDamageScope& operator=(const ReadBackDamageScope&) = delete;
};

}  // namespace velmo::testing
