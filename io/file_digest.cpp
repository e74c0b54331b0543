/*
 * Reads a file in 1 MiB pieces through two running checksums and packs both into one 64-bit value.
 */
#include "io/file_digest.h"

#include <cstdio>
#include <vector>

#include <libdeflate.h>

#include "io/crc32.h"
#include "platform/read_only_file.h"

namespace velmo {

bool FileDigest(const std::string& path, std::uint64_t& out) {
  std::FILE* f = OpenFileToRead(path);
  if (!f) return false;
  std::vector<unsigned char> buffer(std::size_t(1) << 20);
  std::uint32_t crc = 0, adler = 1;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    crc = Crc32(crc, buffer.data(), n);
    adler = libdeflate_adler32(adler, buffer.data(), n);
  }
  // fread returns 0 at the end and on an error alike; ferror tells them apart, and needs f still
  // open.
  const bool whole = std::ferror(f) == 0;
  std::fclose(f);
  if (!whole) return false;
  out = (std::uint64_t(crc) << 32) | adler;
  return true;
}

}  // namespace velmo
