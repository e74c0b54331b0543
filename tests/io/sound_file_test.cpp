// Sound files read by what they hold: the kind sniffed from the first bytes, the name counting only
// when the bytes say nothing, and what each refusal reports.
#include "io/sound_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/mp3_test_stream.h"
#include "io/wav_io.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Mp3Stream() { return Bytes(harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize); }

// One channel at 8000 Hz, a rate the decode test expects back and can tell from the MP3 stream's
// 44100. The check is an EXPECT because a function that returns a value cannot use ASSERT.
Bytes Wav16(std::vector<std::int16_t> samples) {
  Bytes out;
  EXPECT_EQ(EncodeWav16(out, 8000, 1, samples), kOk);
  return out;
}

// The length comes from strlen, so the closing zero is left out and bytes after an embedded zero
// would be lost; zeros have to be added afterwards.
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

TEST(SoundFile, SniffsTheKindFromTheFirstBytes) {
  // Four bytes in front move the first frame off offset 0, where the sniffer expects it.
  Bytes junkThenMp3 = Text("junk");
  const Bytes mp3 = Mp3Stream();
  junkThenMp3.insert(junkThenMp3.end(), mp3.begin(), mp3.end());
  Bytes id3 = Text("ID3\x04");
  // Pads the four bytes to the ten of an ID3v2 header, with zero flags and size. No frame follows,
  // so the tag alone has to give the kind.
  id3.resize(10, 0);
  // The RIFF case differs from a WAV in its form type at byte 8. Four 0xFF bytes contain a frame
  // sync, but their bitrate and sample rate fields are all ones, which no valid MPEG audio header
  // has.
  const struct {
    const char* what;
    Bytes bytes;
    SoundKind kind;
  } cases[] = {
      {"nothing", {}, SoundKind::kEmpty},
      {"a WAV", Wav16({1, 2}), SoundKind::kWav},
      {"a RIFF that is no WAV", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, SoundKind::kUnknown},
      {"an MP3 frame", mp3, SoundKind::kMp3},
      {"an ID3 tag", id3, SoundKind::kMp3},
      {"an MP3 behind junk", junkThenMp3, SoundKind::kUnknown},
      {"Ogg", Text("OggS not really"), SoundKind::kUnknown},
      {"a frame sync that is no header", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, SoundKind::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(SniffSound(c.bytes.data(), c.bytes.size()), c.kind) << c.what;
}

TEST(SoundFile, DecodesByContentAndTheNameOnlyWhenTheBytesSayNothing) {
  const Bytes mp3 = Mp3Stream();
  Bytes junkThenMp3 = Text("junk");
  junkThenMp3.insert(junkThenMp3.end(), mp3.begin(), mp3.end());
  // The junk-led stream appears twice with only nameSaysMp3 changed: true decodes it at 44100,
  // false refuses it as kUnknown.
  const struct {
    const char* what;
    Bytes bytes;
    bool nameSaysMp3;
    bool read;
    SoundKind kind;
    std::int32_t rate;
  } cases[] = {
      {"a WAV named .mp3", Wav16({5, 6, 7}), true, true, SoundKind::kWav, 8000},
      {"an MP3 named .wav", mp3, false, true, SoundKind::kMp3, 44100},
      {"an MP3 behind junk named .mp3", junkThenMp3, true, true, SoundKind::kMp3, 44100},
      {"an MP3 behind junk named .wav", junkThenMp3, false, false, SoundKind::kUnknown, 0},
      {"text named .mp3", Text("not a sound at all"), true, false, SoundKind::kUnknown, 0},
      {"nothing", {}, false, false, SoundKind::kEmpty, 0},
  };
  for (const auto& c : cases) {
    // Starting values no case expects, so an output left untouched shows up: a refusal must set
    // the rate to 0 and empty the samples.
    std::int32_t rate = -1, channels = -1;
    std::vector<std::int16_t> samples{42};
    SoundFacts facts;
    const Status s = DecodeSound(c.bytes.data(), c.bytes.size(), c.nameSaysMp3, rate, channels, samples, facts);
    EXPECT_EQ(s == kOk, c.read) << c.what;
    EXPECT_EQ(facts.kind, c.kind) << c.what;
    EXPECT_EQ(rate, c.rate) << c.what;
    EXPECT_EQ(samples.empty(), !c.read) << c.what;
  }
}

TEST(SoundFile, ReadsFilesAndSaysWhatCouldNotBeRead) {
  testing::ScratchDir dir{"sound_file"};
  const Bytes wav = Wav16({9, 8, 7, 6});
  ASSERT_TRUE(testing::WriteWhole(dir.File("take.mp3"), std::string(wav.begin(), wav.end())));
  ASSERT_TRUE(testing::WriteWhole(dir.File("empty.wav"), ""));
  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  SoundFacts facts;
  ASSERT_EQ(ReadSoundFile(dir.File("take.mp3"), rate, channels, samples, facts), kOk);
  EXPECT_EQ(facts.kind, SoundKind::kWav);
  EXPECT_EQ(samples, (std::vector<std::int16_t>{9, 8, 7, 6}));
  // The outputs still hold the WAV's four samples and kWav, so the checks below prove that a
  // failed read resets them.
  EXPECT_EQ(ReadSoundFile(dir.File("empty.wav"), rate, channels, samples, facts), kStatusBadFormat);
  EXPECT_EQ(facts.kind, SoundKind::kEmpty);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(ReadSoundFile(dir.File("missing.wav"), rate, channels, samples, facts), kStatusNotFound);
}

}  // namespace
}  // namespace velmo
