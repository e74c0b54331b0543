/*
 * Picks and assembles the words for a sound file that was refused or read only in part, working
 * from the facts passed in. SoundNotReadWhy goes from the broadest cause to the narrowest: what
 * stands at the path, then how the read failed, then what the contents are, with WavWhy and
 * WavEncodingText giving the WAV details. Its results are sentence fragments, while
 * SoundCutShortNote returns a whole sentence.
 */
#include "editor/sound_import_words.h"

#include <cmath>
#include <cstdio>

#include "editor/import_outcome.h"

namespace velmo {
namespace {

// Follows a semicolon in WavWhy, so it carries no closing full stop.
constexpr const char* kWhatVelmoReads =
    "Velmo reads WAV files of 8-, 16-, 24- or 32-bit integer, 32- or 64-bit float, mu-law or A-law samples, "
    "and MP3 files";

// "22.05" for 22050 Hz, "8" for 8000.
std::string KiloHertzText(std::int32_t hertz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(hertz) / 1000.0);
  // Three decimals hold every whole hertz, and the point stops the stripping of zeros: 40000 gives
  // "40.000", then "40." and "40", never "4".
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// A length of sound that is never shown as nothing when there is some: "1.5 s" to a tenth of a
// second from one second on, "33 ms" below, and "less than 1 ms" for a few samples.
std::string SoundLengthText(std::uint64_t frames, std::int32_t sampleRate) {
  // The rate check also keeps the division below from a zero divisor.
  if (frames == 0 || sampleRate < 1) return "0 s";
  const double seconds = double(frames) / double(sampleRate);
  // Rounded before the unit is chosen, so 0.9996 s becomes 1000 ms and reads "1.0 s", not "1000
  // ms". At 44100 Hz, 10 frames are 0.23 ms and round to 0, giving "less than 1 ms".
  const double ms = std::round(seconds * 1000.0);
  if (ms < 1.0) return "less than 1 ms";
  char text[48];
  if (ms < 1000.0)
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  else
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

// What a WAV's sound is, after "whose sound is ".
std::string WavEncodingText(std::uint32_t tag, std::uint32_t bits) {
  const std::string depth = std::to_string(bits) + "-bit ";
  switch (tag) {
    case kWavTagPcm: return depth + "integer samples";
    case kWavTagFloat: return depth + "float samples";
    case kWavTagALaw: return depth + "A-law samples";
    case kWavTagMuLaw: return depth + "mu-law samples";
    case kWavTagMsAdpcm: return "compressed as Microsoft ADPCM";
    case kWavTagImaAdpcm: return "compressed as IMA ADPCM";
    case 0x31: return "compressed as GSM 6.10";
    case 0x50: return "compressed as MPEG audio";
    case kWavTagMp3: return "compressed as MP3";
    default: break;
  }
  // Room enough for a full 32-bit tag: eight hex digits make 53 characters and the terminator.
  // Shorter tags are padded to four digits.
  char text[64];
  std::snprintf(text, sizeof text, "in an encoding Velmo doesn't know (format 0x%04X)", unsigned(tag));
  return text;
}

std::string WavWhy(const WavFacts& wav) {
  switch (wav.verdict) {
    case WavVerdict::kUnreadEncoding:
      return "it is a WAV file whose sound is " + WavEncodingText(wav.formatTag, wav.bits) + "; " + kWhatVelmoReads;
    case WavVerdict::kCutShort:
      // A nonzero count means the header got as far as naming its sound, which tells the two kinds
      // of cut apart.
      return wav.framesNamed > 0 ? "it is cut short: the file ends before its first whole sound sample"
                                 : "it is cut short: the file ends inside its WAV header, before any sound";
    case WavVerdict::kNoSound:
    case WavVerdict::kRead:  // read whole, and there was nothing in it
      return "it holds no sound";
    case WavVerdict::kDamaged:
      return "it is a WAV file whose header is damaged: it names no sound format, channel count or sample rate "
             "Velmo can use";
    // Any other verdict gets the general sentence below.
    default: break;
  }
  return std::string("it isn't a WAV or MP3 file Velmo can read");
}

}  // namespace

std::string SoundNotReadWhy(PathKind kind, Status status, const SoundFacts& facts) {
  // What stands there is told in the words of every import of one file.
  if (std::string cause = NotAFileCause(kind); !cause.empty()) return cause;
  // The path may have looked like a file while the read found none; the words are then those for a
  // missing file.
  if (status == kStatusNotFound) return NotAFileCause(PathKind::kMissing);
  if (facts.tooLarge) return "it is larger than the 2 GB Velmo reads";
  if (facts.unreadable) return "it could not be read whole";
  switch (facts.kind) {
    case SoundKind::kEmpty: return "it is empty";
    case SoundKind::kWav: return WavWhy(facts.wav);
    case SoundKind::kMp3:
      // A nonzero version marks an MP3 of a kind that isn't read: version 2 at 22050 Hz gives "an
      // MPEG-2 MP3 (22.05 kHz)". Zero falls through to the line about no readable sound.
      if (facts.mp3.version != 0)
        return std::string("it is an ") + (facts.mp3.version == 2 ? "MPEG-2" : "MPEG-2.5") + " MP3 (" +
               KiloHertzText(facts.mp3.sampleRate) + " kHz), and Velmo reads only MPEG-1 MP3s (32, 44.1 and 48 kHz)";
      return "it begins as an MP3 file but holds no MP3 sound Velmo can read";
    case SoundKind::kUnknown: break;
  }
  return "it isn't a WAV or MP3 file Velmo can read";
}

std::string SoundCutShortNote(const std::string& name, const SoundFacts& facts, std::int32_t sampleRate) {
  // Empty means there is nothing to tell, so callers can test the result itself.
  if (facts.kind != SoundKind::kWav || facts.wav.verdict != WavVerdict::kReadCutShort) return {};
  // Both lengths use the same rate: at 44100 Hz, 441000 frames named and 66150 held read as "10.0
  // s" and "1.5 s".
  return name + " is cut short: its header names " + SoundLengthText(facts.wav.framesNamed, sampleRate) +
         " of sound but the file holds only the first " + SoundLengthText(facts.wav.framesHeld, sampleRate) +
         ", which Velmo imported.";
}

}  // namespace velmo
