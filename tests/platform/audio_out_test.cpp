/*
 * Drives AudioOut through play, append, stop and close, and checks status codes, the samples it
 * reports as played and how often it opened a device. Each test switches on RecordPlayed before
 * playing, so Played() can be compared with the input without hearing anything. Tests that need a
 * device go through Plays, and skip where the platform may have none.
 */
#include "platform/audio_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace velmo {
namespace {

// SDL's silent driver plays in real time without hardware, so every Linux run has a device.
// Under wine waveOut may have none: there a play may answer kStatusBadFormat, never crash.
#ifdef _WIN32
constexpr bool kDeviceMayBeMissing = true;
#else
constexpr bool kDeviceMayBeMissing = false;
#endif

class AudioOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // Overwrites any value already set, so a test starts on the silent driver whatever the
    // environment or an earlier test chose.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
  }
  // Plays and tells whether the rest of the test can look at what was played.
  bool Plays(AudioOut& out, const std::vector<std::int16_t>& pcm, std::int32_t rate, std::int32_t channels,
             double start) {
    const Status s = out.Play(pcm.data(), pcm.size(), rate, channels, start);
    // Only this status, and only where a device may be missing, is excused. Any other failure is
    // recorded by the check below before false makes the caller stop.
    if (kDeviceMayBeMissing && s == kStatusBadFormat) return false;
    EXPECT_EQ(s, kOk);
    return s == kOk;
  }
};

std::vector<std::int16_t> Ramp(std::size_t n) {
  std::vector<std::int16_t> v(n);
  // Neighbouring values differ by 7, so a play that starts one value off is noticed. The cast
  // keeps the low 16 bits: index 5110 gives 32770, stored as -32766. As 7 is odd, values repeat
  // only after 65536 entries.
  for (std::size_t i = 0; i < n; ++i) v[i] = std::int16_t(i * 7 - 3000);
  return v;
}

TEST_F(AudioOutTest, RefusesBadArguments) {
  AudioOut out;
  out.RecordPlayed(true);
  const std::vector<std::int16_t> pcm = Ramp(100);
  struct Case {
    const std::int16_t* samples;
    std::size_t count;
    std::int32_t rate, channels;
  };
  // Each case spoils one argument and leaves the others valid, so a wrong answer points at that
  // argument.
  const Case cases[] = {{nullptr, 100, 8000, 1}, {pcm.data(), 0, 8000, 1}, {pcm.data(), 100, 0, 1},
                        {pcm.data(), 100, -8000, 1}, {pcm.data(), 100, 8000, 0}, {pcm.data(), 100, 8000, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(out.Play(c.samples, c.count, c.rate, c.channels, 0.0), kStatusInvalid);
    EXPECT_TRUE(out.Played().empty());
    EXPECT_FALSE(out.Playing());
  }
  EXPECT_EQ(out.DeviceOpens(), 0) << "nothing is opened for a refused play";
}

TEST_F(AudioOutTest, PlaysFromTheStartOffsetOn) {
  const std::vector<std::int16_t> pcm = Ramp(8000 * 2 * 3);  // 3 s of stereo at 8 kHz
  struct Case {
    double start;
    std::size_t offset;  // values skipped
  };
  // The start time is rounded down to a whole frame, then multiplied by the channels. 1.00001 s is
  // frame 8000.08, so 8000 frames or 16000 values are skipped; 2.99999 s is frame 23999.92, which
  // leaves just the last frame. Negative and NaN starts skip nothing.
  const Case cases[] = {{0.0, 0},           {-2.5, 0},      {std::nan(""), 0},
                        {0.5, 4000 * 2},    {1.00001, 8000 * 2}, {2.99999, 23999 * 2}};
  AudioOut out;
  out.RecordPlayed(true);
  for (const Case& c : cases) {
    if (!Plays(out, pcm, 8000, 2, c.start)) GTEST_SKIP() << "no sound device";
    // The same AudioOut serves all cases, so equality also shows that a play replaces the samples
    // recorded by the one before.
    EXPECT_EQ(out.Played(), std::vector<std::int16_t>(pcm.begin() + std::ptrdiff_t(c.offset), pcm.end()))
        << c.start;
  }
  out.Stop();
  EXPECT_FALSE(out.Playing());
  EXPECT_TRUE(out.Played().empty());
}

TEST_F(AudioOutTest, AStartPastTheEndPlaysNothing) {
  const std::vector<std::int16_t> pcm = Ramp(8000);
  AudioOut out;
  out.RecordPlayed(true);
  // 8000 mono samples at 8000 Hz last one second, so 1.0 is the earliest start with nothing left.
  // The huge and infinite starts do not fit an integer frame number and still have to give kOk.
  for (const double start : {1.0, 1.5, 1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(out.Play(pcm.data(), pcm.size(), 8000, 1, start), kOk) << start;
    EXPECT_TRUE(out.Played().empty());
    EXPECT_FALSE(out.Playing());
  }
}

TEST_F(AudioOutTest, AppendQueuesMoreAfterWhatIsPlaying) {
  // Long enough to be still playing when the checks and appends below run, since Append needs a
  // play in progress.
  const std::vector<std::int16_t> head = Ramp(48000 * 2);  // one second of stereo
  const std::vector<std::int16_t> rest = Ramp(48000 * 2 * 4);
  AudioOut out;
  out.RecordPlayed(true);
  EXPECT_EQ(out.Append(rest.data(), rest.size()), kStatusInvalid) << "nothing is playing yet";
  if (!Plays(out, head, 48000, 2, 0.0)) GTEST_SKIP() << "no sound device";
  EXPECT_TRUE(out.Playing());
  EXPECT_EQ(out.Append(rest.data(), 3), kStatusInvalid) << "half a frame";
  EXPECT_EQ(out.Append(nullptr, 2), kStatusInvalid);
  EXPECT_EQ(out.Append(rest.data(), 0), kStatusInvalid);
  ASSERT_EQ(out.Append(rest.data(), rest.size()), kOk);
  std::vector<std::int16_t> both = head;
  both.insert(both.end(), rest.begin(), rest.end());
  // Also proves that the three refused appends above added nothing.
  EXPECT_EQ(out.Played(), both);

  // A new play replaces everything; after a stop there is nothing to append to.
  if (!Plays(out, rest, 48000, 2, 0.0)) GTEST_SKIP() << "no sound device";
  EXPECT_EQ(out.Played(), rest);
  out.Stop();
  EXPECT_EQ(out.Append(rest.data(), rest.size()), kStatusInvalid);
}

TEST_F(AudioOutTest, KeepsTheDeviceForOneFormatAndReopensOnAChange) {
  const std::vector<std::int16_t> pcm = Ramp(4800);
  AudioOut out;
  out.RecordPlayed(true);
  if (!Plays(out, pcm, 48000, 1, 0.0)) GTEST_SKIP() << "no sound device";
  // A different start with the same rate and channels must not count as a new format.
  ASSERT_TRUE(Plays(out, pcm, 48000, 1, 0.01));
  EXPECT_EQ(out.DeviceOpens(), 1);
  ASSERT_TRUE(Plays(out, pcm, 44100, 2, 0.0));
  EXPECT_EQ(out.DeviceOpens(), 2);
  EXPECT_EQ(out.Played(), pcm);
  ASSERT_TRUE(Plays(out, pcm, 44100, 2, 0.0));
  EXPECT_EQ(out.DeviceOpens(), 2);
  // Close gives up the device, so even an unchanged format needs a new open.
  out.Close();
  ASSERT_TRUE(Plays(out, pcm, 44100, 2, 0.0));
  EXPECT_EQ(out.DeviceOpens(), 3) << "closed devices are opened again";
}

#ifndef _WIN32
TEST_F(AudioOutTest, AMissingDeviceIsReportedOnce) {
  setenv("SDL_AUDIODRIVER", "velmo-no-such-driver", 1);
  const std::vector<std::int16_t> pcm = Ramp(800);
  AudioOut out;
  out.RecordPlayed(true);
  ::testing::internal::CaptureStderr();
  const Status first = out.Play(pcm.data(), pcm.size(), 8000, 1, 0.0);
  const Status second = out.Play(pcm.data(), pcm.size(), 8000, 1, 0.0);
  // A different format fails for the same reason and must not add a second line to the output.
  const Status third = out.Play(pcm.data(), pcm.size(), 22050, 2, 0.0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, kStatusBadFormat);
  EXPECT_EQ(second, kStatusBadFormat);
  EXPECT_EQ(third, kStatusBadFormat);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(err.rfind("[audio_out] ", 0), 0u) << err;
  // The first line break is also the last character, which means exactly one line was written.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line for the same failure: " << err;
  EXPECT_TRUE(out.Played().empty());

  // With a working driver again, the next play opens a device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  out.Close();
  EXPECT_EQ(out.Play(pcm.data(), pcm.size(), 8000, 1, 0.0), kOk);
}
#endif

}  // namespace
}  // namespace velmo
