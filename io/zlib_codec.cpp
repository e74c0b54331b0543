#include "io/zlib_codec.h"

// Sections: [libdeflate] the codec where the library is built in, [stb] the fallback of builds
// without it (the Windows cross build), [Shared] what both use.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#if VELMO_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <stb_image.h>
// stb_image_write exports its zlib compressor without declaring it in the header's API part.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);
#endif

namespace velmo {
namespace {

// The first inflate attempt of a stream of unknown length; an index plane of one run needs 6.
constexpr std::size_t kFirstInflateBytes = 64 * 1024;

#if VELMO_HAVE_LIBDEFLATE
// ---- [libdeflate] ----

// A compressor at level 8 holds about a megabyte of match-finder tables: one per thread, made on
// its first encode and freed when the thread ends.
struct ThreadCodec {
  libdeflate_compressor* compressor = nullptr;
  libdeflate_decompressor* decompressor = nullptr;
  ~ThreadCodec() {
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
  }
};

ThreadCodec& Codec() {
  thread_local ThreadCodec codec;
  return codec;
}

libdeflate_compressor* Compressor() {
  ThreadCodec& c = Codec();
  if (!c.compressor) c.compressor = libdeflate_alloc_compressor(kZlibLevel);
  return c.compressor;
}

libdeflate_decompressor* Decompressor() {
  ThreadCodec& c = Codec();
  if (!c.decompressor) c.decompressor = libdeflate_alloc_decompressor();
  return c.decompressor;
}

// How many bytes the stream unpacked to, or -1 when it is broken or larger than `room`
// (-2 then, so the caller may try a larger buffer).
std::int64_t Inflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t room) {
  libdeflate_decompressor* d = Decompressor();
  if (!d) return -1;
  std::size_t got = 0;
  switch (libdeflate_zlib_decompress(d, in, inSize, out, room, &got)) {
    case LIBDEFLATE_SUCCESS: return std::int64_t(got);
    case LIBDEFLATE_INSUFFICIENT_SPACE: return -2;
    default: return -1;
  }
}

}  // namespace

bool ZlibCompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  libdeflate_compressor* c = Compressor();
  if (!c) return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(c, size);
  // A scratch of the worst-case size is only address space until written; the caller's vector
  // receives the bytes actually used.
  auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const std::size_t n = libdeflate_zlib_compress(c, data, size, scratch.get(), bound);
  if (n == 0) return false;
  out.insert(out.end(), scratch.get(), scratch.get() + n);
  return true;
}

#else
// ---- [stb] ----

std::uint32_t Adler32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t a = 1, b = 0;
  while (n > 0) {
    const std::size_t block = std::min<std::size_t>(n, 5552);  // the most bytes before b can overflow
    for (std::size_t i = 0; i < block; ++i) {
      a += p[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    p += block;
    n -= block;
  }
  return b << 16 | a;
}

std::int64_t Inflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t room) {
  if (inSize < 6 || inSize > std::size_t(INT_MAX) || room > std::size_t(INT_MAX)) return -1;
  // stb's fixed-buffer decoder gives the same -1 for a broken stream and for one that needs more
  // room; the caller's retry in a larger buffer settles which it was.
  const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(out), int(room),
                                          reinterpret_cast<const char*>(in), int(inSize));
  if (got < 0) return -2;
  // stb skips the stream's checksum; it is the input's last four bytes, big-endian.
  const std::uint8_t* sum = in + inSize - 4;
  const std::uint32_t expected = std::uint32_t(sum[0]) << 24 | std::uint32_t(sum[1]) << 16 | std::uint32_t(sum[2]) << 8 | sum[3];
  return Adler32(out, std::size_t(got)) == expected ? std::int64_t(got) : -1;
}

}  // namespace

bool ZlibCompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  if (size > std::size_t(INT_MAX)) return false;
  int n = 0;
  unsigned char* packed = stbi_zlib_compress(const_cast<std::uint8_t*>(data), int(size), &n, kZlibLevel);
  if (!packed || n < 0) {
    std::free(packed);
    return false;
  }
  out.insert(out.end(), packed, packed + n);
  std::free(packed);  // stb_image_write allocates with malloc
  return true;
}

#endif
// ---- [Shared] ----

bool ZlibInflateExact(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize) {
  return Inflate(in, inSize, out, outSize) == std::int64_t(outSize);
}

bool ZlibInflateBounded(const std::uint8_t* in, std::size_t inSize, std::size_t cap, std::vector<std::uint8_t>& out) {
  std::size_t n = std::min(cap, kFirstInflateBytes);
  for (;;) {
    // One spare byte: a stream that fills the buffer exactly is told apart from one that needs more.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(n + 1);
    const std::int64_t got = Inflate(in, inSize, buffer.get(), n + 1);
    if (got >= 0 && std::uint64_t(got) <= n) {
      out.assign(buffer.get(), buffer.get() + got);
      return true;
    }
    if (got == -1 || n >= cap) break;
    n = cap / 8 < n ? cap : n * 8;
  }
  out.clear();
  return false;
}

}  // namespace velmo
