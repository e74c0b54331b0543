#pragma once
// wav_io: RIFF/WAVE to interleaved signed 16-bit samples and back. Reads 8, 16, 24 and 32-bit
// integer PCM, 32 and 64-bit float, and 8-bit mu-law and A-law (plain or extensible headers,
// whose speaker mask WavFacts hands back); writes plain 16-bit PCM only. A file cut short in its
// sound reads as the whole frames it holds.
//
// Limits: files of kMaxWavFileBytes or more are refused; the samples never outgrow the input,
// and nothing is allocated before the header has been walked and the sample count is known.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::uint64_t kMaxWavFileBytes = 0x7FFFFFFF;

// What a WAV file turned out to be, so a caller can tell the user why it was not read whole.
enum class WavVerdict {
  kRead,            // read whole (perhaps with no sound: an empty data chunk)
  kReadCutShort,    // the sound stops before the length its header names; the whole frames there were read
  kNotWav,          // no RIFF/WAVE header
  kCutShort,        // the file ends inside its header, or before its first whole frame of sound
  kNoSound,         // a whole header that names no sound data
  kDamaged,         // no format chunk, no channels or no sample rate
  kUnreadEncoding,  // an encoding this reader does not decode: see formatTag and bits
};

inline constexpr std::uint32_t kWavTagPcm = 1;
inline constexpr std::uint32_t kWavTagMsAdpcm = 2;
inline constexpr std::uint32_t kWavTagFloat = 3;
inline constexpr std::uint32_t kWavTagALaw = 6;
inline constexpr std::uint32_t kWavTagMuLaw = 7;
inline constexpr std::uint32_t kWavTagImaAdpcm = 0x11;
inline constexpr std::uint32_t kWavTagMp3 = 0x55;

struct WavFacts {
  WavVerdict verdict = WavVerdict::kNotWav;
  std::uint32_t formatTag = 0;  // an extensible header's sub-format in place of 0xFFFE
  std::uint32_t bits = 0;       // bits per sample as the header gives them
  std::uint64_t framesNamed = 0;  // frames the data chunk's size names
  std::uint64_t framesHeld = 0;   // whole frames the file holds (and were read)
  std::uint32_t channelMask = 0;  // an extensible header's speaker positions; 0 when it names none
};

// kOk, or kStatusBadFormat when the data is not usable. The outs are zeroed and emptied
// first; on failure the samples stay empty. The sample count is cut to whole frames. `facts`,
// when given, says what the file is (always set, on success too).
Status DecodeWav(const std::uint8_t* data, std::size_t size, std::uint32_t& rate, std::uint32_t& channels,
                 std::vector<std::int16_t>& samples, WavFacts* facts = nullptr);

// True when the bytes begin as a RIFF/WAVE file does.
bool LooksLikeWav(const std::uint8_t* data, std::size_t size);

// kStatusNotFound when the file cannot be opened, kStatusBadFormat when it is too short, too large,
// unreadable or not usable.
Status LoadWavFile(const std::string& path, std::uint32_t& rate, std::uint32_t& channels,
                   std::vector<std::int16_t>& samples);

// The 44-byte header and the samples. kStatusInvalid for a rate or channel count below 1 (as
// signed values) or no samples; kStatusBadFormat when a header field would overflow (byte
// counts past 4 GiB, more than 32767 channels).
Status EncodeWav16(std::vector<std::uint8_t>& out, std::uint32_t rate, std::uint32_t channels,
                   const std::vector<std::int16_t>& samples);

// Writes beside the target and moves the file into place, so a failed save leaves the old file (or none) and
// never a partial one. The status of EncodeWav16; kStatusNotFound when the file cannot be created;
// kStatusWriteFailed for a short write or a failing close; kStatusBadFormat when the move into place fails.
Status SaveWavFile(const std::string& path, std::uint32_t rate, std::uint32_t channels,
                   const std::vector<std::int16_t>& samples, SaveFault* fault = nullptr);

}  // namespace velmo
