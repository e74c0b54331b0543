#pragma once
// zlib streams (RFC 1950) for the PNG codec and the index-plane payload: deflate at level 8 and
// whole-buffer inflate. Every call is independent and thread-safe without a lock: each thread
// keeps its own compressor and decompressor.
//
// Limits: inflate never writes past the size its caller gives; a stream that would unpack to
// more is refused, never grown into.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

// The deflate level of every PNG and index plane the program writes for the user.
constexpr int kZlibLevel = 8;
// The level of a recovery snapshot's PNGs: several times faster than kZlibLevel for files a
// fifth to a half larger, so an exit that keeps a long film finishes in seconds.
constexpr int kZlibQuickLevel = 1;

// How hard a compressor works: the smallest stream (kZlibLevel) or a quick one (kZlibQuickLevel).
enum class DeflateEffort { kSmallest, kQuick };

// Appends the zlib stream of `size` bytes to `out`. False when the compressor cannot be had.
[[nodiscard]] bool ZlibCompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
                                DeflateEffort effort = DeflateEffort::kSmallest);

// Inflates a whole zlib stream into exactly `outSize` bytes: true only when the stream is intact
// (checksum included) and unpacks to that size, not a byte more or less.
[[nodiscard]] bool ZlibInflateExact(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                                    std::size_t outSize);

// Inflates a whole zlib stream of unknown length into `out` (replaced), refusing one that would
// unpack to more than `cap` bytes. Memory grows by steps from a small first buffer, so a hostile
// stream costs at most the cap, never what it claims.
[[nodiscard]] bool ZlibInflateBounded(const std::uint8_t* in, std::size_t inSize, std::size_t cap,
                                      std::vector<std::uint8_t>& out);

}  // namespace velmo
