#pragma once
// sound_file: a sound file read by what it holds, whatever its name: RIFF/WAVE goes to the WAV
// reader, an ID3 tag or an MPEG audio frame at the start to the MP3 reader. Only when the bytes
// say neither does the name count: a name ending in ".mp3" lets the MP3 reader look for frames
// past leading junk, as it always has.
//
// Limits: files larger than kMaxSoundFileBytes are refused before anything is read; each reader
// keeps its own limits (see wav_io.h and mp3_io.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/mp3_io.h"
#include "io/wav_io.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::uint64_t kMaxSoundFileBytes = kMaxMp3FileBytes;

enum class SoundKind {
  kUnknown,  // neither a WAV nor an MP3 by its bytes
  kEmpty,    // no bytes at all
  kWav,
  kMp3,
};

// What the bytes begin as. An MP3 is an ID3v2 tag or a whole MPEG audio frame header at byte 0.
SoundKind SniffSound(const std::uint8_t* data, std::size_t size);

// What a read found, for telling the user why a file was not read (or not read whole).
struct SoundFacts {
  SoundKind kind = SoundKind::kUnknown;
  WavFacts wav;        // when kind is kWav
  Mp3Refused mp3;      // when kind is kMp3 and the stream was refused
  bool tooLarge = false;     // larger than kMaxSoundFileBytes
  bool unreadable = false;   // the file could not be read whole
};

// Decodes by what the bytes hold. kOk with the samples; kStatusBadFormat (or the MP3 reader's
// kStatusInvalid) when they cannot be used, the samples then empty. `nameSaysMp3` lets the MP3
// reader search bytes that begin as neither kind. `facts` is always set.
Status DecodeSound(const std::uint8_t* data, std::size_t size, bool nameSaysMp3, std::int32_t& sampleRate,
                   std::int32_t& channels, std::vector<std::int16_t>& samples, SoundFacts& facts);

// kStatusNotFound when the file cannot be opened; kStatusBadFormat when it is too large or cannot
// be read whole (facts say which); otherwise DecodeSound over its bytes, its name's extension
// giving `nameSaysMp3`.
Status ReadSoundFile(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
                     std::vector<std::int16_t>& samples, SoundFacts& facts);

}  // namespace velmo
