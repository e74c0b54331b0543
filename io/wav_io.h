#pragma once
// wav_io: RIFF/WAVE to interleaved signed 16-bit samples and back. Reads 8, 16 and 24-bit PCM
// and 32-bit float (plain or extensible); writes plain 16-bit PCM only.
//
// Limits: files of kMaxWavFileBytes or more are refused; the samples never outgrow the input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::uint64_t kMaxWavFileBytes = 0x7FFFFFFF;

// kOk, or kStatusBadFormat when the data is not usable. The outs are zeroed and emptied
// first; on failure the samples stay empty. The sample count is cut to whole frames.
Status DecodeWav(const std::uint8_t* data, std::size_t size, std::uint32_t& rate, std::uint32_t& channels,
                 std::vector<std::int16_t>& samples);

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
