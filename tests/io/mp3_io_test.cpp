/*
 * Checks the MP3 decoder on a short stream built into the test program and, where ffmpeg is
 * installed, on streams that ffmpeg encodes. The built-in stream is copied into a byte vector,
 * cut, damaged or given extra bytes in front, then passed through DecodeMp3Bytes, which gathers
 * the status, format and samples. Results are often compared with a decode of the undamaged
 * stream, counted in frames of 1152 samples for two channels, so 2304 values. GaplessTagFrame and
 * PokeSideInfo write single format fields by byte and bit position. Tests of ReadMp3 go through a
 * scratch folder instead.
 */
#include "io/mp3_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "io/mp3_frame.h"
#include "tests/io/external_tools.h"

#include "harness/mp3_test_stream.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes EmbeddedStream() {
  return Bytes(harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize);
}

// The rate and channels start at -1, which no decode should give, so a test can tell a value the
// decoder set from one it left alone.
struct Decoded {
  Status status = kStatusInvalid;  // until the decoder answers
  std::int32_t rate = -1;
  std::int32_t channels = -1;
  std::vector<std::int16_t> samples;
};

Decoded DecodeMp3Bytes(const Bytes& bytes) {
  Decoded d;
  // A copy of exactly the given length, so that a read past it is caught by the sanitizers.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
  // An empty vector may have a null data(), and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  d.status = DecodeMp3(exact.get(), bytes.size(), d.rate, d.channels, d.samples);
  return d;
}

// Start offsets of the frames of a clean stream.
std::vector<std::size_t> FrameOffsets(const Bytes& bytes) {
  std::vector<std::size_t> offsets;
  std::size_t pos = 0;
  mp3::FrameHeader h;
  // Four bytes are needed for a header. The walk stops at the first place without one, so junk in
  // the middle would hide the frames after it; a last frame that is cut short still counts.
  while (pos + 4 <= bytes.size() && mp3::ParseHeader(bytes.data() + pos, h)) {
    offsets.push_back(pos);
    pos += h.frameLength;
  }
  return offsets;
}

// A 417-byte "Info" frame of the embedded stream's format whose LAME data says delay/padding.
Bytes GaplessTagFrame(int delay, int padding) {
  // At 128 kbit/s and 44100 Hz a frame without its padding byte has 144 * 128000 / 44100 = 417
  // bytes, rounded down. The length must agree with the header, or the next frame would not start
  // where this one ends.
  Bytes frame(417, 0);
  frame[0] = 0xFF; frame[1] = 0xFB; frame[2] = 0x90; frame[3] = 0x44;
  // The tag follows the 4 header bytes and the 32 bytes of stereo MPEG-1 side information, so it
  // starts at byte 36.
  const std::size_t tag = 4 + 32;
  std::memcpy(&frame[tag], "Info", 4);
  std::memcpy(&frame[tag + 120], "LAME", 4);
  // Delay and padding are 12 bits each, packed into three bytes. A delay of 576 (0x240) and a
  // padding of 1000 (0x3E8) give 0x24, 0x03, 0xE8. Larger values than 4095 do not fit.
  frame[tag + 141] = std::uint8_t(delay >> 4);
  frame[tag + 142] = std::uint8_t(((delay & 15) << 4) | (padding >> 8));
  frame[tag + 143] = std::uint8_t(padding & 0xFF);
  return frame;
}

// Sets `bits` bits at bit offset `at` (from the side information's start) of a frame.
void PokeSideInfo(Bytes& bytes, std::size_t frame, int at, int bits, std::uint32_t value) {
  // Bits go in from the highest down, as the format stores them, and the 4 header bytes are
  // skipped. The value 400 in 9 bits at offset 0 is 110010000: the first side information byte
  // becomes 0xC8 and the top bit of the next one is cleared. Neighbouring bits keep their values.
  for (int i = 0; i < bits; ++i) {
    const std::size_t bit = (frame + 4) * 8 + std::size_t(at + i);
    const std::uint8_t mask = std::uint8_t(0x80 >> (bit & 7));
    if ((value >> (bits - 1 - i)) & 1) bytes[bit >> 3] |= mask;
    else bytes[bit >> 3] &= std::uint8_t(~mask);
  }
}

// Stereo MPEG-1 side information: 9 + 3 + 8 bits, then 59 bits per granule and channel.
int GranuleField(int gr, int ch, int offsetInGranule) { return 20 + (gr * 2 + ch) * 59 + offsetInGranule; }

TEST(Mp3Decoder, EmbeddedStreamDecodesToThirteenFullFrames) {
  const Decoded d = DecodeMp3Bytes(EmbeddedStream());
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.rate, 44100);
  EXPECT_EQ(d.channels, 2);
  // The first frame counts too, so it must find its main data without any frame before it.
  EXPECT_EQ(d.samples.size(), 13u * 1152u * 2u);
}

TEST(Mp3Decoder, RefusesInputThatHoldsNoStream) {
  Bytes id3Only = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
  // The tag's size field says 20 and its header takes 10 bytes, so the tag fills these 30 bytes
  // exactly and nothing follows it.
  id3Only.resize(30, 0);
  Bytes text(200, 'a');
  Bytes loneHeader(600, 0);  // one valid-looking header, no second one where its frame ends
  // The frame this header describes is 417 bytes long, so the next header is looked for at 10 +
  // 417 = 427, inside the buffer, where there are zeros.
  std::memcpy(loneHeader.data() + 10, "\xFF\xFB\x90\x44", 4);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"three bytes", {0xFF, 0xFB, 0x90}},
      {"only an ID3v2 tag", id3Only},
      {"text", text},
      {"a lone header", loneHeader},
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeMp3Bytes(c.bytes);
    EXPECT_EQ(d.status, kStatusInvalid) << c.name;
    EXPECT_TRUE(d.samples.empty()) << c.name;
    // Not the -1 that Decoded starts with: a refused stream has its outputs reset. The null input
    // below is different and leaves them as they were.
    EXPECT_EQ(d.rate, 0) << c.name;
  }
  std::int32_t rate = 7, channels = 7;
  std::vector<std::int16_t> samples = {1, 2};
  EXPECT_EQ(DecodeMp3(nullptr, 100, rate, channels, samples), kStatusInvalid);
  EXPECT_EQ(samples, (std::vector<std::int16_t>{1, 2})) << "no input leaves the caller's values alone";
  EXPECT_EQ(rate, 7);
}

TEST(Mp3Decoder, RefusesMpeg2AndMpeg25Streams) {
  // 64 kbit/s at 22050 Hz (MPEG-2) and at 11025 Hz (MPEG-2.5), frames of zeros.
  for (std::uint8_t versionByte : {std::uint8_t(0xF3), std::uint8_t(0xE3)}) {
    mp3::FrameHeader h;
    const std::uint8_t header[4] = {0xFF, versionByte, 0x80, 0xC0};
    // The header itself must parse. The refusal below is then about the MPEG version, and is told
    // apart from kStatusInvalid, the answer to input without a stream.
    ASSERT_TRUE(mp3::ParseHeader(header, h));
    Bytes stream;
    for (int i = 0; i < 4; ++i) {
      const std::size_t at = stream.size();
      // Spacing the frames by the parsed length puts a header exactly where the frame before it
      // ends, so the four frames form a proper stream.
      stream.resize(at + h.frameLength, 0);
      std::memcpy(&stream[at], header, 4);
    }
    const Decoded d = DecodeMp3Bytes(stream);
    EXPECT_EQ(d.status, kStatusBadFormat);
    EXPECT_TRUE(d.samples.empty());
  }
}

TEST(Mp3Decoder, SkipsJunkAndId3BeforeTheFirstFrame) {
  const Decoded plain = DecodeMp3Bytes(EmbeddedStream());
  // Two false starts: 0xFF 0xFB with a bitrate index of 0, and 0xFF 0xE0 right before the real
  // first frame. A search that skipped too far after either would lose that frame, and the samples
  // would differ.
  Bytes junk = {0xFF, 0xFB, 0x00, 0x12, 0x34, 'x', 'y', 0xFF, 0xE0};
  junk.insert(junk.end(), harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize);
  EXPECT_EQ(DecodeMp3Bytes(junk).samples, plain.samples);

  Bytes footer = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 50};  // 50 bytes + header + footer
  footer.resize(70, 0);
  footer.insert(footer.end(), harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize);
  EXPECT_EQ(DecodeMp3Bytes(footer).samples, plain.samples);
}

TEST(Mp3Decoder, GaplessTagTrimsDelayAndPadding) {
  const Decoded plain = DecodeMp3Bytes(EmbeddedStream());
  Bytes tagged = GaplessTagFrame(576, 1000);
  tagged.insert(tagged.end(), harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize);
  const Decoded d = DecodeMp3Bytes(tagged);
  ASSERT_EQ(d.status, kOk);
  // A decoder adds 529 samples of delay of its own, which pushes the sound later: that much more
  // goes at the front and that much less at the back. Times two channels this is 2210 and 942
  // values, leaving 29952 - 2210 - 942 = 26800. The tag frame itself adds no samples.
  const std::size_t front = (576 + 529) * 2, back = (1000 - 529) * 2;
  ASSERT_EQ(d.samples.size(), plain.samples.size() - front - back);
  EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), plain.samples.begin() + std::ptrdiff_t(front)));

  // Cut off mid-frame, the stream did not end cleanly: the padding is not trimmed.
  tagged.resize(tagged.size() - 100);
  const Decoded cut = DecodeMp3Bytes(tagged);
  ASSERT_EQ(cut.status, kOk);
  // The cut costs the whole thirteenth frame, while the front is trimmed as before: 27648 - 2210 =
  // 25438 values.
  EXPECT_EQ(cut.samples.size(), 12u * 1152u * 2u - front);
}

TEST(Mp3Decoder, GaplessTagPastTheFrameIsIgnored) {
  // 32 kbit/s frames are 104 bytes: "Info" fits in the first, but its LAME data would lie 120
  // bytes further, inside the second frame, where this test plants a delay that must not be used.
  const std::uint8_t header[4] = {0xFF, 0xFB, 0x10, 0x44};
  mp3::FrameHeader h;
  ASSERT_TRUE(mp3::ParseHeader(header, h));
  ASSERT_EQ(h.frameLength, 104u);
  Bytes stream(2 * h.frameLength, 0);
  std::memcpy(&stream[0], header, 4);
  std::memcpy(&stream[104], header, 4);
  std::memcpy(&stream[36], "Info", 4);
  // Byte 156 is past the first frame's 104 bytes, so it belongs to the second frame. The decoder
  // has to check the frame's end before it reads the LAME fields.
  std::memcpy(&stream[36 + 120], "LAME", 4);
  // This byte holds the upper eight of the delay's 12 bits: 0x24 << 4 = 576. Were it used, samples
  // would be trimmed from the front and the count below would be short.
  stream[36 + 141] = 0x24;  // delay 576
  const Decoded plain = DecodeMp3Bytes(EmbeddedStream());
  stream.insert(stream.end(), harness::kMp3TestStream, harness::kMp3TestStream + harness::kMp3TestStreamSize);
  const Decoded d = DecodeMp3Bytes(stream);
  ASSERT_EQ(d.status, kOk);
  ASSERT_EQ(d.samples.size(), plain.samples.size() + 2304);  // only the silent second frame is added
  EXPECT_TRUE(std::equal(plain.samples.begin(), plain.samples.end(), d.samples.begin() + 2304));
}

TEST(Mp3Decoder, LargeMainDataBeginSilencesOnlyTheFramesItCannotServe) {
  Bytes stream = EmbeddedStream();
  const auto frames = FrameOffsets(stream);
  ASSERT_EQ(frames.size(), 13u);
  // The first 9 bits of the side information say how many bytes back the frame's main data begins.
  // With 400 there, the frame needs bytes that no earlier frame supplied.
  PokeSideInfo(stream, frames[0], 0, 9, 400);  // the first frame points into nothing
  const Decoded d = DecodeMp3Bytes(stream);
  ASSERT_EQ(d.status, kOk);
  // The unusable frame is left out of the output, not replaced by 1152 silent samples, and the
  // twelve after it still decode.
  EXPECT_EQ(d.samples.size(), 12u * 1152u * 2u);
}

TEST(Mp3Decoder, CorruptGranulesDecodeAsSilenceWithoutReadingOutOfBounds) {
  const Decoded plain = DecodeMp3Bytes(EmbeddedStream());
  // Offsets within a granule's side information: part2_3_length 0, big_values 12,
  // window_switching 33, block_type 34, region0_count 49 (long blocks), table_select 34.
  const struct {
    const char* name;
    // Two cases set more than one field. 0b100 turns window_switching on and leaves block_type 0,
    // which is reserved. 0x7F sets region0_count to 15 and region1_count to 7, more bands than the
    // table has.
    int offset, bits;
    std::uint32_t value;
  } cases[] = {
      {"big_values above 288", 12, 9, 400},
      {"part2_3_length past the reservoir", 0, 12, 4095},
      {"reserved block type", 33, 3, 0b100},
      {"region counts past the band table", 49, 7, 0x7F},
      {"unused Huffman table 4", 34, 5, 4},
  };
  for (const auto& c : cases) {
    Bytes stream = EmbeddedStream();
    const auto frames = FrameOffsets(stream);
    // Damages the second granule's first channel, whose fields start at bit 20 + 2 * 59 = 138;
    // big_values is then at bit 150. Frame 3 has intact frames around it, and frame 12 is the
    // last, with nothing behind it to read.
    for (std::size_t f : {std::size_t(3), std::size_t(12)}) PokeSideInfo(stream, frames[f], GranuleField(1, 0, c.offset), c.bits, c.value);
    const Decoded d = DecodeMp3Bytes(stream);
    ASSERT_EQ(d.status, kOk) << c.name;
    // Unlike a frame without its main data, a damaged granule keeps its place in the output, so
    // the length does not change.
    ASSERT_EQ(d.samples.size(), plain.samples.size()) << c.name;
    // The frames before the damage are untouched.
    EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.begin() + 3 * 2304, plain.samples.begin())) << c.name;
  }
}

TEST(Mp3Decoder, EveryTruncationAndBitFlipStaysInBounds) {
  const Bytes stream = EmbeddedStream();
  // Steps of 37 bytes put the cuts at varying places within the frames, in headers as well as
  // data, and begin with empty input.
  for (std::size_t n = 0; n < stream.size(); n += 37) {
    const Decoded d = DecodeMp3Bytes(Bytes(stream.begin(), stream.begin() + std::ptrdiff_t(n)));
    if (d.status == kOk) {
      EXPECT_EQ(d.samples.size() % 2304, 0u);
    }
  }
  // The fixed seed makes a failure repeatable: mt19937 gives the same numbers on every platform.
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    Bytes damaged = stream;
    for (int k = 0; k < 20; ++k) damaged[rng() % damaged.size()] ^= std::uint8_t(1u << (rng() % 8));
    const Decoded d = DecodeMp3Bytes(damaged);
    // Random damage may or may not leave a decodable stream, so several answers will do. The point
    // is that the decoder returns one of them without reading past the exact-size copy made in
    // DecodeMp3Bytes.
    EXPECT_TRUE(d.status == kOk || d.status == kStatusInvalid || d.status == kStatusBadFormat);
  }
}

TEST(Mp3Decoder, ReadMp3MatchesTheInMemoryDecode) {
  testing::ScratchFolder dir("velmo-mp3");
  const std::string path = dir.File("tone.mp3");
  {
    // The enclosing block closes the file, and so flushes it, before ReadMp3 opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(harness::kMp3TestStream), std::streamsize(harness::kMp3TestStreamSize));
  }
  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  ASSERT_EQ(ReadMp3(path, rate, channels, samples), kOk);
  EXPECT_EQ(samples, DecodeMp3Bytes(EmbeddedStream()).samples);
  EXPECT_EQ(ReadMp3(dir.File("missing.mp3"), rate, channels, samples), kStatusNotFound);
  { std::ofstream empty(dir.File("empty.mp3")); }
  // An empty file gets a status of its own, different from a missing file and from bytes that hold
  // no stream.
  EXPECT_EQ(ReadMp3(dir.File("empty.mp3"), rate, channels, samples), kStatusWriteFailed);
  EXPECT_TRUE(samples.empty());
}

// ---- Against ffmpeg's own decoder -------------------------------------------------------------

struct EncodeCase {
  // Becomes the end of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  int rate;
  const char* args;  // ffmpeg encoder arguments
};

class Mp3AgainstFfmpeg : public ::testing::TestWithParam<EncodeCase> {};

// Puts the little-endian 16-bit samples together byte by byte, so the result does not depend on
// the machine's byte order. An odd last byte is dropped.
std::vector<std::int16_t> ReadPcm(const std::string& path) {
  const auto bytes = testing::ReadAll(path);
  std::vector<std::int16_t> pcm(bytes.size() / 2);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return pcm;
}

TEST_P(Mp3AgainstFfmpeg, PcmWithinOneStepOfFfmpeg) {
  if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  const EncodeCase& c = GetParam();
  testing::ScratchFolder dir("velmo-mp3ff");
  const std::string mp3 = dir.File("in.mp3"), pcm = dir.File("ref.pcm");
  // Tones, a slow sweep, noise and clicks, so that short blocks and every table get used.
  const std::string source =
      "aevalsrc='0.3*sin(2*PI*(200+400*t)*t)+0.1*sin(2*PI*3000*t)+0.05*(random(0)-0.5)"
      "+if(lt(mod(t,0.37),0.003),0.6,0)|0.3*sin(2*PI*660*t)+0.15*(random(1)-0.5)"
      "+if(lt(mod(t,0.29),0.002),-0.7,0)':s=" + std::to_string(c.rate) + ":d=2.5";
  ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -f lavfi -i \"" + source + "\" " + c.args + " \"" + mp3 + "\""));
  // ffmpeg decodes the very file our reader gets, so losses from the encoding are in both results
  // and cancel out.
  ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -i \"" + mp3 + "\" -f s16le -acodec pcm_s16le \"" + pcm + "\""));
  const std::vector<std::int16_t> reference = ReadPcm(pcm);

  std::int32_t rate = 0, channels = 0;
  std::vector<std::int16_t> ours;
  ASSERT_EQ(ReadMp3(mp3, rate, channels, ours), kOk);
  EXPECT_EQ(rate, c.rate);
  // Equal lengths also mean that delay and padding were trimmed just as ffmpeg trims them.
  ASSERT_EQ(ours.size(), reference.size());
  std::size_t close = 0;
  // Widening to int keeps the difference of two 16-bit samples from overflowing. Of 220500 values,
  // at most 220 may be off by more than one step.
  for (std::size_t i = 0; i < ours.size(); ++i) close += std::abs(int(ours[i]) - int(reference[i])) <= 1;
  EXPECT_GE(double(close), 0.999 * double(ours.size())) << close << " of " << ours.size();
}

// The cases span the three MPEG-1 sample rates, constant and variable bitrates, mono and stereo.
// Two are written without a Xing header and so carry no delay or padding to trim by.
INSTANTIATE_TEST_SUITE_P(
    Streams, Mp3AgainstFfmpeg,
    ::testing::Values(
        EncodeCase{"cbr_joint_44k", 44100, "-c:a libmp3lame -b:a 128k"},
        EncodeCase{"cbr_stereo_48k", 48000, "-c:a libmp3lame -b:a 256k -joint_stereo 0"},
        EncodeCase{"cbr_mono_32k", 32000, "-c:a libmp3lame -b:a 64k -ac 1"},
        EncodeCase{"vbr_joint_44k", 44100, "-c:a libmp3lame -q:a 2"},
        EncodeCase{"vbr_low_48k", 48000, "-c:a libmp3lame -q:a 9"},
        EncodeCase{"vbr_mono_44k", 44100, "-c:a libmp3lame -q:a 4 -ac 1"},
        EncodeCase{"cbr_320_no_tags", 44100, "-c:a libmp3lame -b:a 320k -write_xing 0 -id3v2_version 0"},
        EncodeCase{"cbr_32_with_id3", 32000, "-c:a libmp3lame -b:a 32k -id3v2_version 3 -metadata title=tone"},
        EncodeCase{"vbr_id3_no_xing", 48000, "-c:a libmp3lame -q:a 5 -write_xing 0 -id3v2_version 4"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(Mp3AgainstFfmpegFormats, Mpeg2AndMpeg25StreamsAreRefused) {
  if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
  testing::ScratchFolder dir("velmo-mp3v2");
  // The encoder picks the MPEG version by sample rate: 22050 Hz gives MPEG-2 and 11025 Hz
  // MPEG-2.5. These are real encoded files, where the earlier test uses hand-made frames of zeros.
  for (int rate : {22050, 11025}) {
    const std::string mp3 = dir.File("v" + std::to_string(rate) + ".mp3");
    ASSERT_TRUE(testing::RunQuiet("ffmpeg -y -f lavfi -i \"sine=frequency=440:sample_rate=" + std::to_string(rate) +
                                  ":duration=1\" -c:a libmp3lame -b:a 32k \"" + mp3 + "\""));
    std::int32_t r = 0, ch = 0;
    std::vector<std::int16_t> samples;
    EXPECT_EQ(ReadMp3(mp3, r, ch, samples), kStatusBadFormat) << rate;
    EXPECT_TRUE(samples.empty());
  }
}

}  // namespace
}  // namespace velmo
