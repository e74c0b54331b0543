/*
 * Checks the WAV reader and writer against files built byte by byte in memory, and against files
 * ffmpeg writes when it is installed. Fmt and Chunk make the pieces, Riff joins them behind a
 * header, and a declared size that differs from the body makes the damaged files. The tables hand
 * those bytes to DecodeWav and compare status, samples and the WavFacts it fills. Later tests run
 * the encoder's output back through the decoder, save and reload a file on disk, and follow a
 * speaker mask from the decoder through AudioTrack into the mix.
 */
#include "io/wav_io.h"
#include "model/audio_mix.h"
#include "model/audio_track.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as WAV fields are stored, whatever the host's byte order. Bits above
// the sixteenth are dropped: 0x12345 goes in as 45 23.
void Append16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Low half first, so the four bytes come out little-endian: 0x00015888 becomes 88 58 01 00.
void Append32(Bytes& b, std::uint32_t v) {
  Append16(b, v & 0xFFFF);
  Append16(b, v >> 16);
}
// `declared` goes into the size field as given and is not checked against the body, which is how
// the tables make chunks that claim more than they hold. `id` must have at least four characters,
// and just those four are copied, without the terminator. The pad byte follows the real body
// length and is not counted in the size: a body of {1, 2, 3} is written as four bytes.
void AppendChunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t declared) {
  b.insert(b.end(), id, id + 4);
  Append32(b, declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
// The honest form: the size field is the body's real length, before padding.
void AppendChunk(Bytes& b, const char* id, const Bytes& body) { AppendChunk(b, id, body, std::uint32_t(body.size())); }

// Builds the body of a format chunk. A negative `subformat` gives the plain 16-byte form; any
// other gives the 40-byte extensible form, where `tag` should be 0xFFFE and `subformat` carries
// the real encoding. `mask` is written in the extensible form alone. The default of 3 has two bits
// set, which suits stereo.
Bytes Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::int32_t subformat = -1,
          std::uint32_t mask = 3) {
  Bytes f;
  Append16(f, tag);
  Append16(f, channels);
  Append32(f, rate);
  // Worked out in unsigned 32 bits, so it wraps for the huge rate in the decode table: 0x80000000
  // * 1 * 16 leaves 0. Byte rate and frame size are derived here, so a case can't set them apart
  // from the other fields.
  Append32(f, rate * channels * bits / 8);
  Append16(f, channels * bits / 8);
  Append16(f, bits);
  if (subformat >= 0) {
    // The 22 bytes that follow: 2 for valid bits, 4 for the mask and 16 for the sub-format
    // identifier.
    Append16(f, 22);       // extension size
    Append16(f, bits);     // valid bits
    Append32(f, mask);     // channel mask
    // The encoding's tag takes the first two bytes of the 16-byte identifier; the fixed fourteen
    // below complete it.
    Append16(f, std::uint32_t(subformat));
    const std::uint8_t guid_rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.insert(f.end(), guid_rest, guid_rest + 14);
  }
  return f;
}

// RIFF header, the given chunks; the RIFF size is filled in.
Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  // The size counts what follows the first eight bytes: one plain format chunk makes a file of 12
  // + 24 = 36 bytes and a size of 28. Cases that append a chunk after this call leave the size too
  // small, and still expect that chunk to be read.
  const std::uint32_t riff = std::uint32_t(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);  // little-endian hosts only build these fixtures
  return b;
}

// Gives one chunk as bytes of its own, so a case can list chunks in any order, repeat them or
// leave one out.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes c;
  AppendChunk(c, id, body);
  return c;
}

// Copies the bits through an integer and writes the low word first, so the body is little-endian
// and a NaN keeps its bit pattern.
Bytes Doubles(std::initializer_list<double> values) {
  Bytes b;
  for (double v : values) {
    std::uint64_t w;
    std::memcpy(&w, &v, 8);
    Append32(b, std::uint32_t(w));
    Append32(b, std::uint32_t(w >> 32));
  }
  return b;
}

// As Doubles, with one 32-bit word for each value.
Bytes Floats(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    Append32(b, w);
  }
  return b;
}

// A row of the decode table. `samples` is compared for every row, so a refused file must give
// none; `rate` and `channels` are compared only when `status` is kOk.
struct DecodeCase {
  const char* what;
  Bytes file;
  Status status;
  std::uint32_t rate;
  std::uint32_t channels;
  std::vector<std::int16_t> samples;
};

TEST(WavIo, DecodeTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected values follow from the scaling to 16 bits. An 8-bit sample is centred on 128: 255
  // gives (255 - 128) * 256 = 32512. Wider integers keep their top two bytes, so FF 34 12 gives
  // 0x1234. A float is clamped to -1..1, multiplied by 32767 and cut towards zero: 0.5 gives
  // 16383, and -2.0 gives -32767, not -32768.
  const DecodeCase cases[] = {
      {"16-bit pcm", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80})}),
       kOk, 8000, 1, {1, -1, -32768}},
      {"8-bit pcm", Riff({Chunk("fmt ", Fmt(1, 1, 11025, 8)), Chunk("data", {128, 255, 0})}), kOk, 11025, 1,
       {0, 32512, -32768}},
      {"24-bit keeps the upper two bytes",
       Riff({Chunk("fmt ", Fmt(1, 1, 48000, 24)), Chunk("data", {0xFF, 0x34, 0x12, 0x80, 0xFF, 0xFF})}), kOk, 48000, 1,
       {0x1234, -1}},
      {"float clamps and truncates",
       Riff({Chunk("fmt ", Fmt(3, 1, 44100, 32)), Chunk("data", Floats({1.5f, -2.0f, 0.5f, -0.5f}))}), kOk, 44100, 1,
       {32767, -32767, 16383, -16383}},
      {"float NaN is silence", Riff({Chunk("fmt ", Fmt(3, 1, 44100, 32)), Chunk("data", Floats({nan, -nan, 0.25f}))}),
       kOk, 44100, 1, {0, 0, 8191}},
      {"extensible pcm", Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 16, 1)), Chunk("data", {1, 0, 2, 0})}), kOk, 8000, 2,
       {1, 2}},
      {"extensible float", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 8000, 32, 3)), Chunk("data", Floats({1.0f}))}), kOk, 8000,
       1, {32767}},
      {"odd chunk is padded", Riff({Chunk("junk", {1, 2, 3}), Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {7, 0})}),
       kOk, 8000, 1, {7}},
      {"empty data chunk", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {})}), kOk, 8000, 1, {}},
      {"partial frame is dropped",
       Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16)), Chunk("data", {1, 0, 2, 0, 3, 0, 4})}), kOk, 8000, 2, {1, 2}},
      {"later chunks override earlier",
       Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8)), Chunk("data", {0}), Chunk("fmt ", Fmt(1, 1, 9000, 16)),
             Chunk("data", {5, 0, 6, 0})}),
       kOk, 9000, 1, {5, 6}},
      {"no data chunk", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("LIST", Bytes(30, 0))}), kStatusBadFormat, 8000,
       1, {}},
      {"data runs past the end: what is there is read",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16))});
         // The body starts at byte 44, and 44 + 0xFFFFFFF0 in 32 bits wraps to 28. A reader that
         // worked out the chunk's end that way would take it to lie before the start and lose the
         // two samples that are there.
         AppendChunk(b, "data", {1, 0, 2, 0}, 0xFFFFFFF0u);
         return b;
       }(),
       kOk, 8000, 1, {1, 2}},
      {"zero channels", Riff({Chunk("fmt ", Fmt(1, 0, 8000, 16)), Chunk("data", {1, 0})}), kStatusBadFormat, 8000, 0,
       {}},
      {"rate negative as signed", Riff({Chunk("fmt ", Fmt(1, 1, 0x80000000u, 16)), Chunk("data", {1, 0})}),
       kStatusBadFormat, 0x80000000u, 1, {}},
      {"adpcm", Riff({Chunk("fmt ", Fmt(2, 1, 8000, 4)), Chunk("data", Bytes(40, 0))}), kStatusBadFormat, 8000, 1, {}},
      {"32-bit pcm keeps the upper two bytes",
       Riff({Chunk("fmt ", Fmt(1, 1, 8000, 32)), Chunk("data", {0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0x80})}), kOk, 8000,
       1, {0x1234, -32768}},
      {"extensible 32-bit pcm", Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 32, 1)), Chunk("data", Bytes(8, 0xFF))}), kOk,
       8000, 2, {-1, -1}},
      {"64-bit float clamps and truncates", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 64)), Chunk("data", Doubles({0.5, -3.0, nan}))}),
       kOk, 8000, 1, {16383, -32767, 0}},
      // G.711's code points: silence, the loudest of each sign and one step from silence.
      {"mu-law", Riff({Chunk("fmt ", Fmt(7, 1, 8000, 8)), Chunk("data", {0xFF, 0x7F, 0x80, 0x00, 0xFE})}), kOk, 8000, 1,
       {0, 0, 32124, -32124, 8}},
      {"A-law", Riff({Chunk("fmt ", Fmt(6, 1, 8000, 8)), Chunk("data", {0xD5, 0x55, 0xAA, 0x2A})}), kOk, 8000, 1,
       {8, -8, 32256, -32256}},
      {"16-bit mu-law is refused", Riff({Chunk("fmt ", Fmt(7, 1, 8000, 16)), Chunk("data", Bytes(8, 0))}),
       kStatusBadFormat, 8000, 1, {}},
      {"data size unknown runs to the end",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16))});
         // The largest size stands for a length not known when the header was written. Six bytes
         // are present, so three mono frames are expected.
         AppendChunk(b, "data", {3, 0, 4, 0, 5, 0}, 0xFFFFFFFFu);
         return b;
       }(),
       kOk, 8000, 1, {3, 4, 5}},
      {"data cut inside the first frame",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16))});
         // A stereo 16-bit frame needs four bytes and two are here. With no whole frame to give,
         // the file is refused, where the oversized chunk above was read as far as it went.
         AppendChunk(b, "data", {1, 0}, 400);
         return b;
       }(),
       kStatusBadFormat, 8000, 2, {}},
      {"cut inside the format chunk",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16))});
         // The file built above is 36 bytes long and its format body starts at 20, so this leaves
         // ten of the sixteen format bytes.
         b.resize(30);
         return b;
       }(),
       kStatusBadFormat, 0, 0, {}},
      {"only the RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, kStatusBadFormat, 0, 0, {}},
      {"not RIFF", Bytes(64, 'x'), kStatusBadFormat, 0, 0, {}},
      {"short", Bytes(43, 0), kStatusBadFormat, 0, 0, {}},
  };
  for (const DecodeCase& c : cases) {
    // The outputs start with values no row expects, so one the decoder fails to set shows up. The
    // 42 in `samples` also proves that a refused file clears sound left from an earlier call.
    std::uint32_t rate = 99, channels = 99;
    std::vector<std::int16_t> samples{42};
    EXPECT_EQ(DecodeWav(c.file.data(), c.file.size(), rate, channels, samples), c.status) << c.what;
    if (c.status == kOk) {
      EXPECT_EQ(rate, c.rate) << c.what;
      EXPECT_EQ(channels, c.channels) << c.what;
    }
    EXPECT_EQ(samples, c.samples) << c.what;
  }
}

// What the reader says a file is, for the words the user is shown: each malformed or unread
// kind has its own verdict, and a file cut short in its sound says how much it names and holds.
TEST(WavIo, FactsTellWhatTheFileIs) {
  const Bytes whole = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", Bytes(8, 0))});
  // Twenty bytes end just after the format chunk's own header. None of its fields can be read, so
  // the row expects tag and depth to be 0.
  const Bytes cutHeader(whole.begin(), whole.begin() + 20);
  // `named` is the number of frames the data chunk's size claims and `held` the number of whole
  // frames present. Both stay 0 in the rows refused before any sound is measured.
  const struct {
    const char* what;
    Bytes file;
    WavVerdict verdict;
    std::uint32_t tag, bits;
    std::uint64_t named, held;
  } cases[] = {
      {"whole", whole, WavVerdict::kRead, 1, 16, 4, 4},
      {"empty data chunk", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {})}), WavVerdict::kRead, 1, 16, 0, 0},
      {"sound cut short",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16))});
         // At four bytes a frame, 4000 declared bytes name 1000 frames. The ten bytes present hold
         // two, and the last two bytes are dropped.
         AppendChunk(b, "data", Bytes(10, 0), 4000);
         return b;
       }(),
       WavVerdict::kReadCutShort, 1, 16, 1000, 2},
      {"cut inside the first frame",
       [] {
         Bytes b = Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16))});
         // The same claim with half a frame behind it: 1000 named, none held, and the verdict
         // turns from kReadCutShort to kCutShort.
         AppendChunk(b, "data", Bytes(2, 0), 4000);
         return b;
       }(),
       WavVerdict::kCutShort, 1, 16, 1000, 0},
      {"cut inside the header", cutHeader, WavVerdict::kCutShort, 0, 0, 0, 0},
      {"cut after the format", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Bytes{'d', 'a', 't'}}), WavVerdict::kCutShort, 1,
       16, 0, 0},
      {"no data chunk", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("LIST", Bytes(6, 0))}), WavVerdict::kNoSound, 1,
       16, 0, 0},
      {"no format chunk", Riff({Chunk("data", Bytes(8, 0))}), WavVerdict::kDamaged, 0, 0, 0, 0},
      {"no channels", Riff({Chunk("fmt ", Fmt(1, 0, 8000, 16)), Chunk("data", Bytes(8, 0))}), WavVerdict::kDamaged, 1, 16,
       0, 0},
      {"ima adpcm", Riff({Chunk("fmt ", Fmt(0x11, 1, 8000, 4)), Chunk("data", Bytes(8, 0))}), WavVerdict::kUnreadEncoding,
       0x11, 4, 0, 0},
      {"extensible 12-bit", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 8000, 12, 1)), Chunk("data", Bytes(8, 0))}),
       WavVerdict::kUnreadEncoding, 1, 12, 0, 0},
      {"not RIFF", Bytes(64, 'x'), WavVerdict::kNotWav, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    WavFacts facts;
    facts.framesHeld = 99;  // set afresh by every call
    ::testing::internal::CaptureStderr();
    // The status is dropped because the facts are what this table tests. Standard error is
    // captured around the call to keep the messages for refused files out of the test log.
    static_cast<void>(DecodeWav(c.file.data(), c.file.size(), rate, channels, samples, &facts));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(facts.verdict, c.verdict) << c.what;
    EXPECT_EQ(facts.formatTag, c.tag) << c.what;
    EXPECT_EQ(facts.bits, c.bits) << c.what;
    EXPECT_EQ(facts.framesNamed, c.named) << c.what;
    EXPECT_EQ(facts.framesHeld, c.held) << c.what;
    // Ties the facts to the result: the decoder must hand out exactly the whole frames it says the
    // file holds, times the channels.
    EXPECT_EQ(samples.size(), std::size_t(c.held * channels)) << c.what;
  }
}

TEST(WavIo, UnsupportedFormatNamesTagAndDepth) {
  // Float encoding at 16 bits is not read. The message must name the sub-format, 3, and not the
  // 0xFFFE wrapper, which would tell the user nothing about the encoding.
  const Bytes file = Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 8000, 16, 3)), Chunk("data", Bytes(8, 0))});
  std::uint32_t rate, channels;
  std::vector<std::int16_t> samples;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DecodeWav(file.data(), file.size(), rate, channels, samples), kStatusBadFormat);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[wav_io] unsupported format 3 / 16-bit\n");
}

TEST(WavIo, EncodeWritesTheFixedHeaderAndDecodesBack) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  Bytes out;
  ASSERT_EQ(EncodeWav16(out, 22050, 2, samples), kOk);
  ASSERT_EQ(out.size(), 44u + 12u);
  const Bytes header(out.begin(), out.begin() + 44);
  // The sizes follow from the 12 bytes of sound: the RIFF size is 56 - 8 = 48. The byte rate is
  // 22050 * 2 channels * 2 bytes = 88200, stored as 88 58 01 00.
  const Bytes expected = {'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                          16,  0,   0,   0,   1,  0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0,
                          4,   0,   16,  0,   'd', 'a', 't', 'a', 12, 0, 0, 0};
  EXPECT_EQ(header, expected);
  std::uint32_t rate, channels;
  std::vector<std::int16_t> back;
  ASSERT_EQ(DecodeWav(out.data(), out.size(), rate, channels, back), kOk);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(channels, 2u);
  EXPECT_EQ(back, samples);

  // Arguments that can describe no sound are kStatusInvalid: no rate, no channels, a rate one past
  // the largest signed 32-bit value, or no samples. Values that are valid alone but don't fit the
  // header give kStatusBadFormat further down.
  EXPECT_EQ(EncodeWav16(out, 0, 1, samples), kStatusInvalid);
  EXPECT_EQ(EncodeWav16(out, 8000, 0, samples), kStatusInvalid);
  EXPECT_EQ(EncodeWav16(out, 0x80000000u, 1, samples), kStatusInvalid);
  EXPECT_EQ(EncodeWav16(out, 8000, 1, {}), kStatusInvalid);
  // A byte rate past 32 bits or a frame size past 16 bits would wrap in the header.
  EXPECT_EQ(EncodeWav16(out, 0x7FFFFFFF, 2, samples), kStatusBadFormat);
  // 40000 channels of two bytes make a frame of 80000 bytes, which would be stored as 14464 in the
  // 16-bit field.
  EXPECT_EQ(EncodeWav16(out, 8000, 40000, samples), kStatusBadFormat);
}

TEST(WavIo, SaveReplacesWholeFilesAndLeavesNoPartOnFailure) {
  const std::string path = ::testing::TempDir() + "velmo_wav_save_" + testing::RunToken() + ".wav";
  { std::ofstream(path, std::ios::binary) << "old contents"; }
  const std::vector<std::int16_t> samples = {10, 20, 30};
  ASSERT_EQ(SaveWavFile(path, 8000, 1, samples), kOk);
  std::uint32_t rate, channels;
  std::vector<std::int16_t> back;
  ASSERT_EQ(LoadWavFile(path, rate, channels, back), kOk);
  EXPECT_EQ(back, samples);
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));

  // A refused save must leave the file already there as it was, which the reload below proves.
  EXPECT_EQ(SaveWavFile(path, 8000, 1, {}), kStatusInvalid);
  ASSERT_EQ(LoadWavFile(path, rate, channels, back), kOk);  // untouched
  EXPECT_EQ(back, samples);

  const std::string missing = ::testing::TempDir() + "no_such_folder/x.wav";
  EXPECT_EQ(SaveWavFile(missing, 8000, 1, samples), kStatusNotFound);
  EXPECT_EQ(LoadWavFile(missing, rate, channels, back), kStatusNotFound);
  // `back` still held the three samples of the last good load, so this shows that a failed load
  // empties it.
  EXPECT_TRUE(back.empty());

  { std::ofstream(path, std::ios::binary) << "RIFF"; }
  EXPECT_EQ(LoadWavFile(path, rate, channels, back), kStatusBadFormat);
  std::remove(path.c_str());
}

// Files written by ffmpeg in each sample format read back as the same samples that ffmpeg's raw
// output of the same stream gives, converted by the rules above.
// The speakers an extensible header names come back with the samples, so more than two channels
// can be folded by where they stand; a plain header names none.
TEST(WavIo, AnExtensibleHeadersSpeakerMaskIsHandedBack) {
  // Each file holds a single frame, enough for the decoder to accept it. The extensible masks have
  // one bit set for each channel: six in 0x60F, two in 3.
  const struct {
    const char* what;
    Bytes file;
    std::uint32_t mask;
  } cases[] = {
      {"plain 5.1", Riff({Chunk("fmt ", Fmt(1, 6, 8000, 16)), Chunk("data", Bytes(12, 0))}), 0},
      {"extensible 5.1 with side surrounds", Riff({Chunk("fmt ", Fmt(0xFFFE, 6, 8000, 16, 1, 0x60F)), Chunk("data", Bytes(12, 0))}),
       0x60F},
      {"extensible stereo", Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 16, 1)), Chunk("data", Bytes(4, 0))}), 3},
  };
  for (const auto& c : cases) {
    std::uint32_t rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    WavFacts facts;
    ASSERT_EQ(DecodeWav(c.file.data(), c.file.size(), rate, channels, samples, &facts), kOk) << c.what;
    EXPECT_EQ(facts.channelMask, c.mask) << c.what;
  }
}

// A 5.1 file with its sound in the centre alone, as ffmpeg writes it, is heard on both sides of
// the mix at the centre's -3 dB (scaled so the fold cannot clip), not dropped.
TEST(WavIoInterop, AFiveOneFileWithSoundInTheCentreIsHeard) {
#ifdef _WIN32
  GTEST_SKIP() << "interop runs on the Linux build";
#else
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
  const std::string path = ::testing::TempDir() + "velmo_ff_" + testing::RunToken() + "_centre.wav";
  // The pan filter puts the tone in the centre channel alone, so whatever reaches the left or
  // right of the mix can have come only from there.
  const std::string make = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=8000:duration=0.25' "
                           "-af 'pan=5.1|FC=c0' -c:a pcm_s24le '" + path + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  std::ifstream in(path, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), {});
  // Removed as soon as its bytes are in memory, so a failed check below leaves no file behind.
  std::remove(path.c_str());
  std::uint32_t rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
  WavFacts facts;
  ASSERT_EQ(DecodeWav(file.data(), file.size(), rate, channels, samples, &facts), kOk);
  ASSERT_EQ(channels, 6u);
  AudioTrack track;
  // The mask goes along with the samples because a count of six doesn't say which channel is the
  // centre.
  ASSERT_EQ(track.SetPcm("centre", std::int32_t(rate), 6, samples, facts.channelMask), kOk);
  double centre = 0.0, left = 0.0, right = 0.0;
  const PcmBuffer mix = MixAudio({track}, 24.0, 0.0, 0.0);
  ASSERT_EQ(mix.channels, 2);
  // The centre is the third of the six interleaved channels, hence the offset of 2. These are sums
  // of squares, not averages, so the ratios below are gains only while the mix has as many frames
  // as the source.
  for (std::size_t f = 0; f < samples.size() / 6; ++f) centre += double(samples[f * 6 + 2]) * samples[f * 6 + 2];
  for (std::size_t f = 0; f * 2 + 1 < mix.samples.size(); ++f) {
    left += double(mix.samples[f * 2]) * mix.samples[f * 2];
    right += double(mix.samples[f * 2 + 1]) * mix.samples[f * 2 + 1];
  }
  // Guards the divisions below and makes sure that the source was not silent.
  ASSERT_GT(centre, 0.0);
  // The square root turns the ratio of energies into one of amplitudes. -3 dB is a factor of
  // 0.7071, and 0.7071 / (1 + 0.7071 + 0.7071) = 0.2929, the divisor being the front, centre and
  // surround weights that can add up on one side.
  EXPECT_NEAR(std::sqrt(left / centre), 0.2929, 0.01) << "the centre's share of the left side";
  EXPECT_NEAR(std::sqrt(right / centre), 0.2929, 0.01) << "the centre's share of the right side";
#endif
}

TEST(WavIoInterop, FilesFfmpegWritesReadBack) {
#ifdef _WIN32
  GTEST_SKIP() << "interop runs on the Linux build";
#else
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
  // `raw` is the sample format ffmpeg reads each file back in; the laws come back as the 16-bit
  // values they stand for, which must match ours exactly.
  struct Format {
    const char* codec;
    const char* raw;
    // Bytes in one raw sample, not in the WAV file: the two laws take one byte in the file and two
    // here. Together with `isFloat` it picks the conversion below, since s32le and f32le are both
    // four bytes wide.
    int width;
    bool isFloat;
  };
  const Format formats[] = {{"pcm_s16le", "s16le", 2, false}, {"pcm_u8", "u8", 1, false},
                            {"pcm_s24le", "s24le", 3, false}, {"pcm_f32le", "f32le", 4, true},
                            {"pcm_s32le", "s32le", 4, false}, {"pcm_f64le", "f64le", 8, true},
                            {"pcm_mulaw", "s16le", 2, false}, {"pcm_alaw", "s16le", 2, false}};
  const std::string dir = ::testing::TempDir();
  // One ffmpeg run writes every format, a second reads each file back raw: the reference is
  // ffmpeg's own reading of the file, in the file's sample format. Three channels make ffmpeg
  // write the extensible header.
  for (int channels : {1, 3}) {
    const std::string stem = dir + "velmo_ff_" + testing::RunToken() + "_" + std::to_string(channels) + "_";
    std::string make = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=11025:duration=0.2'";
    std::string read = "ffmpeg -v error -y";
    for (const Format& f : formats) {
      // ffmpeg applies options to the output that follows them, so gain, channel count and codec
      // are repeated for every file.
      make += " -af volume=1.5 -ac " + std::to_string(channels) + " -c:a " + f.codec + " '" + stem + f.codec + ".wav'";
      read += std::string(" -i '") + stem + f.codec + ".wav'";
    }
    // A loop of its own, because every input must stand on the command line before the first
    // output. `-map i:a` counts inputs in the order they were added, so both loops must walk
    // `formats` the same way.
    for (std::size_t i = 0; i < std::size(formats); ++i)
      read += " -map " + std::to_string(i) + ":a -f " + formats[i].raw + " '" + stem + formats[i].codec + ".raw'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    ASSERT_EQ(std::system(read.c_str()), 0) << read;
    for (const Format& f : formats) {
      const std::string base = stem + f.codec;
      std::ifstream in(base + ".raw", std::ios::binary);
      const Bytes raw((std::istreambuf_iterator<char>(in)), {});
      std::vector<std::int16_t> expected;
      // Rebuilds the expected samples from ffmpeg's raw bytes without calling the decoder, so the
      // two can be compared. The bound leaves out a last sample that is not whole.
      for (std::size_t i = 0; i + std::size_t(f.width) <= raw.size(); i += std::size_t(f.width)) {
        const std::uint8_t* p = raw.data() + i;
        if (f.width == 1) expected.push_back(std::int16_t((p[0] - 128) * 256));
        if (f.width == 2) expected.push_back(std::int16_t(p[0] | p[1] << 8));
        // The lowest byte is skipped, not rounded in, as the decoder is expected to do; the 32-bit
        // case below skips two.
        if (f.width == 3) expected.push_back(std::int16_t(p[1] | p[2] << 8));
        if (f.width == 4 && !f.isFloat) expected.push_back(std::int16_t(p[2] | p[3] << 8));
        if (f.width == 4 && f.isFloat) {
          float v;
          std::memcpy(&v, p, 4);
          // Clamped before scaling, because a value outside the 16-bit range has no defined result
          // when a float is converted to an integer.
          v = std::fmax(-1.0f, std::fmin(1.0f, v));
          expected.push_back(std::int16_t(v * 32767.0f));
        }
        if (f.width == 8) {
          double v;
          std::memcpy(&v, p, 8);
          v = std::fmax(-1.0, std::fmin(1.0, v));
          // This product stays in double and the one above in float. The result is truncated, so a
          // change of precision could carry a product across a whole number and shift the sample
          // by one.
          expected.push_back(std::int16_t(v * 32767.0));
        }
      }
      std::uint32_t rate, ch;
      std::vector<std::int16_t> samples;
      ASSERT_EQ(LoadWavFile(base + ".wav", rate, ch, samples), kOk) << base;
      EXPECT_EQ(rate, 11025u) << base;
      EXPECT_EQ(ch, std::uint32_t(channels)) << base;
      // 0.2 seconds at 11025 Hz is 2205 frames. The count is checked apart from the contents, so a
      // raw file and a decode that both came out short would not pass as equal.
      EXPECT_EQ(samples.size(), 2205u * std::size_t(channels)) << base;
      EXPECT_EQ(samples, expected) << base;
      std::remove((base + ".wav").c_str());
      std::remove((base + ".raw").c_str());
    }
  }
#endif
}

}  // namespace
}  // namespace velmo
