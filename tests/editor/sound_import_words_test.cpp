// The words Import Audio uses for a sound file it did not read whole: what the file is, and
// what Velmo reads, for each kind the readers report.
#include "editor/sound_import_words.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The defaults describe plain 16-bit integer samples with no frames counted, so a case spells out
// only the fields its sentence depends on.
SoundFacts Wav(WavVerdict verdict, std::uint32_t tag = 1, std::uint32_t bits = 16, std::uint64_t named = 0,
               std::uint64_t held = 0) {
  SoundFacts f;
  f.kind = SoundKind::kWav;
  f.wav.verdict = verdict;
  f.wav.formatTag = tag;
  f.wav.bits = bits;
  f.wav.framesNamed = named;
  f.wav.framesHeld = held;
  return f;
}

TEST(SoundImportWords, SayWhatTheFileIs) {
  // This tail follows the four unread-encoding sentences and opens with a semicolon because it
  // continues them. The other refusals must come back without it, since the comparison below is on
  // the whole string.
  const std::string reads =
      "; Velmo reads WAV files of 8-, 16-, 24- or 32-bit integer, 32- or 64-bit float, mu-law or A-law samples, "
      "and MP3 files";
  SoundFacts empty;
  empty.kind = SoundKind::kEmpty;
  SoundFacts mpeg2;
  mpeg2.kind = SoundKind::kMp3;
  // The version and rate here come back in the sentence as "MPEG-2" and "22.05 kHz", so 22050 Hz
  // must keep its two decimals.
  mpeg2.mp3 = Mp3Refused{2, 22050};
  // The kind is MP3 but no refused version or rate is filled in, so the words can only say that
  // the file begins as an MP3.
  SoundFacts noFrames;
  noFrames.kind = SoundKind::kMp3;
  // Only the size flag is set and the kind stays at its default. The size must therefore be
  // answered before the kind, or this would read as a file that is neither WAV nor MP3.
  SoundFacts huge;
  huge.tooLarge = true;
  // Three inputs pick the sentence. A path that is not a file is explained by its path kind alone,
  // with default facts. For WAV files the tag and the bits count together: tag 1 with 12 bits and
  // tag 3 with 16 bits are both refused, though 16 bits with tag 1 is readable. A cut-short file
  // is worded by the frames its header named: none means it ended inside the header, 800 named
  // with 0 held means it ended before the first sample.
  const struct {
    PathKind kind;
    Status status;
    SoundFacts facts;
    std::string says;
  } cases[] = {
      {PathKind::kMissing, kStatusNotFound, {}, "the file isn't there"},
      {PathKind::kFolder, kStatusNotFound, {}, "it is a folder"},
      {PathKind::kOther, kStatusNotFound, {}, "it is not a file but a device or pipe"},
      {PathKind::kFile, kStatusBadFormat, huge, "it is larger than the 2 GB Velmo reads"},
      {PathKind::kFile, kStatusBadFormat, empty, "it is empty"},
      {PathKind::kFile, kStatusBadFormat, {}, "it isn't a WAV or MP3 file Velmo can read"},
      {PathKind::kFile, kStatusBadFormat, mpeg2,
       "it is an MPEG-2 MP3 (22.05 kHz), and Velmo reads only MPEG-1 MP3s (32, 44.1 and 48 kHz)"},
      {PathKind::kFile, kStatusInvalid, noFrames, "it begins as an MP3 file but holds no MP3 sound Velmo can read"},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kUnreadEncoding, 1, 12),
       "it is a WAV file whose sound is 12-bit integer samples" + reads},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kUnreadEncoding, 3, 16),
       "it is a WAV file whose sound is 16-bit float samples" + reads},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kUnreadEncoding, 2, 4),
       "it is a WAV file whose sound is compressed as Microsoft ADPCM" + reads},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kUnreadEncoding, 0x22, 16),
       "it is a WAV file whose sound is in an encoding Velmo doesn't know (format 0x0022)" + reads},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kCutShort, 0, 0),
       "it is cut short: the file ends inside its WAV header, before any sound"},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kCutShort, 1, 16, 800, 0),
       "it is cut short: the file ends before its first whole sound sample"},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kNoSound), "it holds no sound"},
      {PathKind::kFile, kOk, Wav(WavVerdict::kRead), "it holds no sound"},
      {PathKind::kFile, kStatusBadFormat, Wav(WavVerdict::kDamaged),
       "it is a WAV file whose header is damaged: it names no sound format, channel count or sample rate Velmo "
       "can use"},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundNotReadWhy(c.kind, c.status, c.facts), c.says);
}

// The figures are never 0 for a sound that has samples: seconds from one second on, milliseconds
// below it.
TEST(SoundImportWords, ACutShortReadSaysHowMuchCameIn) {
  // Each text is frames divided by rate: 66150 / 44100 gives "1.5 s", and 1455 / 44100 is 32.99
  // ms, shown as "33 ms".
  const struct {
    std::uint64_t named, held;
    std::int32_t rate;
    const char *namedText, *heldText;
  } cases[] = {
      {44100 * 3, 66150, 44100, "3.0 s", "1.5 s"},
      {44100, 1455, 44100, "1.0 s", "33 ms"},     // a file cut to 33 ms once read "0.0 s"
      {16000, 2400, 8000, "2.0 s", "300 ms"},
      {8000, 7999, 8000, "1.0 s", "1.0 s"},       // 999.875 ms rounds to a whole second
      {4000, 1, 44100, "91 ms", "less than 1 ms"},  // one sample of 23 microseconds
  };
  for (const auto& c : cases)
    EXPECT_EQ(SoundCutShortNote("take.wav", Wav(WavVerdict::kReadCutShort, 1, 16, c.named, c.held), c.rate),
              std::string("take.wav is cut short: its header names ") + c.namedText +
                  " of sound but the file holds only the first " + c.heldText + ", which Velmo imported.");
  // A file read whole, with 100 frames named and 100 held, gets an empty note.
  EXPECT_EQ(SoundCutShortNote("take.wav", Wav(WavVerdict::kRead, 1, 16, 100, 100), 8000), "");
}

}  // namespace
}  // namespace velmo
