#pragma once
// The MP3 stream that --mp3test decodes, compiled into the program.

#include <cstddef>
#include <cstdint>

namespace velmo::harness {

inline constexpr std::size_t kMp3TestStreamSize = 5433;
extern const std::uint8_t kMp3TestStream[kMp3TestStreamSize];

}  // namespace velmo::harness
