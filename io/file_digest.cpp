#include "io/file_digest.h"

#include <cstdio>
#include <vector>

#include "io/crc32.h"
#include "platform/file_ops.h"

namespace velmo {
namespace {

// Adler-32 of the zlib standard, continued over `size` more bytes.
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* data, std::size_t size) {
  constexpr std::uint32_t kBase = 65521;
  // The largest run of bytes whose sums cannot overflow 32 bits before they are reduced.
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = adler & 0xFFFFu, b = adler >> 16;
  while (size > 0) {
    const std::size_t n = size < kRun ? size : kRun;
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

}  // namespace

bool FileDigest(const std::string& path, std::uint64_t& out) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> buffer(std::size_t(1) << 20);
  std::uint32_t crc = 0, adler = 1;
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    crc = Crc32(crc, buffer.data(), n);
    adler = Adler32(adler, buffer.data(), n);
  }
  const bool whole = std::ferror(f) == 0;
  std::fclose(f);
  if (!whole) return false;
  out = (std::uint64_t(crc) << 32) | adler;
  return true;
}

}  // namespace velmo
