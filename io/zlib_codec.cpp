#include "io/zlib_codec.h"

// Sections: [libdeflate] the codec, [Shared] the zlib framing around it.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include <libdeflate.h>

#include "io/scratch_pool.h"

namespace velmo {
namespace {

// The first inflate attempt of a stream of unknown length; an index plane of one run needs 6.
constexpr std::size_t kFirstInflateBytes = 64 * 1024;

// ---- [libdeflate] ----

// A compressor at level 8 holds about a megabyte of match-finder tables: codecs are made when
// more encodes run at once than ever before and reused after, never freed. (No thread_local: a
// thread's exit under the Windows runtime may free its storage before its destructors run.)
// A compressor keeps the level it was made with, so each effort has a pool of its own.
class CodecPool {
 public:
  libdeflate_compressor* TakeCompressor(DeflateEffort effort) {
    const bool quick = effort == DeflateEffort::kQuick;
    if (libdeflate_compressor* c = Take(quick ? quickCompressors_ : compressors_)) return c;
    return libdeflate_alloc_compressor(quick ? kZlibQuickLevel : kZlibLevel);
  }
  void GiveCompressor(libdeflate_compressor* codec, DeflateEffort effort) {
    if (!codec) return;
    std::lock_guard<std::mutex> lock(mutex_);
    (effort == DeflateEffort::kQuick ? quickCompressors_ : compressors_).push_back(codec);
  }
  libdeflate_decompressor* TakeDecompressor() {
    if (libdeflate_decompressor* d = Take(decompressors_)) return d;
    return libdeflate_alloc_decompressor();
  }
  template <typename Codec>
  void Give(Codec* codec) {
    if (!codec) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if constexpr (std::is_same_v<Codec, libdeflate_compressor>) {
      compressors_.push_back(codec);
    } else {
      decompressors_.push_back(codec);
    }
  }

 private:
  template <typename Codec>
  Codec* Take(std::vector<Codec*>& free) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free.empty()) return nullptr;
    Codec* codec = free.back();
    free.pop_back();
    return codec;
  }

  std::mutex mutex_;
  std::vector<libdeflate_compressor*> compressors_;
  std::vector<libdeflate_compressor*> quickCompressors_;
  std::vector<libdeflate_decompressor*> decompressors_;
};

CodecPool& Pool() {
  static CodecPool* pool = new CodecPool;  // outlives every thread that may still encode at exit
  return *pool;
}

// A codec borrowed from the pool for one call.
template <typename Codec>
class Lease {
 public:
  explicit Lease(Codec* codec) : codec_(codec) {}
  ~Lease() { Pool().Give(codec_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Codec* get() const { return codec_; }

 private:
  Codec* codec_;
};

// How many bytes the stream unpacked to, or -1 when it is broken or larger than `room`
// (-2 then, so the caller may try a larger buffer).
std::int64_t Inflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t room) {
  const Lease<libdeflate_decompressor> d(Pool().TakeDecompressor());
  if (!d.get()) return -1;
  std::size_t got = 0;
  switch (libdeflate_zlib_decompress(d.get(), in, inSize, out, room, &got)) {
    case LIBDEFLATE_SUCCESS: return std::int64_t(got);
    case LIBDEFLATE_INSUFFICIENT_SPACE: return -2;
    default: return -1;
  }
}

}  // namespace

bool ZlibCompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, DeflateEffort effort) {
  libdeflate_compressor* const c = Pool().TakeCompressor(effort);
  if (!c) return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(c, size);
  // The output goes to a pooled scratch of the worst-case size; the caller's vector receives the
  // bytes actually used.
  const Scratch scratch(bound);
  const std::size_t n = libdeflate_zlib_compress(c, data, size, scratch.get(), bound);
  Pool().GiveCompressor(c, effort);
  if (n == 0) return false;
  out.insert(out.end(), scratch.get(), scratch.get() + n);
  return true;
}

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
