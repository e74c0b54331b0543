/*
 * Turns a sound file's bytes into 16-bit samples, choosing the decoder by content. ReadSoundFile
 * loads the bytes and passes them to DecodeSound, which asks SniffSound for the kind and hands
 * over to DecodeWav or DecodeMp3. Both clear the outputs and the facts first, so an early return
 * leaves nothing from a previous sound.
 */
#include "io/sound_file.h"

#include "io/read_file.h"

namespace velmo {
namespace {

bool NameEndsInMp3(const std::string& path) {
  if (path.size() < 4) return false;
  const char* end = path.c_str() + path.size() - 4;
  // Setting bit 0x20 lower-cases the letters, so ".MP3" and ".mp3" both match.
  return end[0] == '.' && (end[1] | 0x20) == 'm' && (end[2] | 0x20) == 'p' && end[3] == '3';
}

}  // namespace

SoundKind SniffSound(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return SoundKind::kEmpty;
  if (LooksLikeWav(data, size)) return SoundKind::kWav;
  return StartsLikeMp3(data, size) ? SoundKind::kMp3 : SoundKind::kUnknown;
}

Status DecodeSound(const std::uint8_t* data, std::size_t size, bool nameSaysMp3, std::int32_t& sampleRate,
                   std::int32_t& channels, std::vector<std::int16_t>& samples, SoundFacts& facts) {
  facts = SoundFacts{};
  sampleRate = 0;
  channels = 0;
  samples.clear();
  facts.kind = SniffSound(data, size);
  if (facts.kind == SoundKind::kWav) {
    std::uint32_t rate = 0, count = 0;
    const Status s = DecodeWav(data, size, rate, count, samples, &facts.wav);
    if (s != kOk) return s;
    // Rate and channels are set only after the decoder succeeds; on a failed WAV both stay 0.
    sampleRate = std::int32_t(rate);
    channels = std::int32_t(count);
    return kOk;
  }
  // Empty input has a kind of its own, so a zero-byte file named ".mp3" never reaches the decoder
  // and ends as kStatusBadFormat.
  if (facts.kind == SoundKind::kMp3 || (facts.kind == SoundKind::kUnknown && nameSaysMp3)) {
    const Status s = DecodeMp3(data, size, sampleRate, channels, samples, &facts.mp3);
    // A name's word alone proves nothing: only frames found make the file an MP3.
    if (s == kOk || facts.mp3.version != 0) facts.kind = SoundKind::kMp3;
    return s;
  }
  return kStatusBadFormat;
}

Status ReadSoundFile(const std::string& path, std::int32_t& sampleRate, std::int32_t& channels,
                     std::vector<std::int16_t>& samples, SoundFacts& facts) {
  facts = SoundFacts{};
  sampleRate = 0;
  channels = 0;
  samples.clear();
  std::vector<std::uint8_t> bytes;
  const ReadFileResult read = ReadWholeFile(path, kMaxSoundFileBytes, bytes);
  if (read == ReadFileResult::kCannotOpen) return kStatusNotFound;
  if (read != ReadFileResult::kOk) {
    // Exactly one of the two flags is set here; a file that cannot be opened sets neither and is
    // told by its status.
    facts.tooLarge = read == ReadFileResult::kTooLarge;
    facts.unreadable = !facts.tooLarge;
    return kStatusBadFormat;
  }
  return DecodeSound(bytes.data(), bytes.size(), NameEndsInMp3(path), sampleRate, channels, samples, facts);
}

}  // namespace velmo
