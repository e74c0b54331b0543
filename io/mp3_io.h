#pragma once
// The program's own MP3 decoder: MPEG-1 Audio Layer III (32, 44.1 and 48 kHz, every channel mode
// and standard bitrate) to interleaved signed 16-bit samples. An ID3v2 tag in front is skipped;
// a Xing/Info frame with LAME or Lavc encoder data trims the encoder delay and padding. MPEG-2
// and MPEG-2.5 streams are refused with kStatusBadFormat.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/status.h"

namespace velmo {

// Largest file ReadMp3 takes into memory; the samples it decodes to are several times larger.
inline constexpr std::uint64_t kMaxMp3FileBytes = 0x7FFFFFFF;

// The stream DecodeMp3 refused with kStatusBadFormat, for telling the user which kind it was: its
// MPEG version (2 for MPEG-2, 25 for MPEG-2.5) and its sample rate in Hz; zeros when none was.
struct Mp3Refused {
  std::int32_t version = 0;
  std::int32_t sampleRate = 0;
};

// kOk; kStatusInvalid for a null pointer, fewer than 4 bytes, nothing after an ID3v2 tag or no frame
// found; kStatusBadFormat when the first synchronised stream is not MPEG-1. The out values are reset
// first, except for a null pointer, which leaves them alone; rate and channel count come from the
// first frame. Corrupt granules decode as silence. `refused`, when given, tells a refused stream.
Status DecodeMp3(const std::uint8_t* bytes, std::size_t count, std::int32_t& sampleRate,
                 std::int32_t& channels, std::vector<std::int16_t>& samples, Mp3Refused* refused = nullptr);

// True when the bytes begin as an MP3 file does: an ID3v2 tag, or a Layer III frame header of any
// MPEG version (DecodeMp3 still refuses all but MPEG-1, saying which it found).
bool StartsLikeMp3(const std::uint8_t* bytes, std::size_t count);

// kStatusNotFound when the file cannot be opened; kStatusBadFormat when it is larger than
// kMaxMp3FileBytes; kStatusWriteFailed when it is empty or cannot be read whole; otherwise the
// status of DecodeMp3 on its bytes.
Status ReadMp3(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
               std::vector<std::int16_t>& samples, Mp3Refused* refused = nullptr);

}  // namespace velmo
