/*
 * Checks how PlayRangeFor turns a start time into an offset and a count of interleaved values, at
 * 4 stereo frames a second so the numbers stay small.
 */
#include "platform/audio_play_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velmo {
namespace {

TEST(PlayRange, WholeFramesFromTheStartTime) {
  const std::vector<std::int16_t> pcm(21, 1);  // ten stereo frames and one stray value
  struct Case {
    const char* name;
    double start;
    std::size_t offset, values;
  } cases[] = {
      {"from the start", 0.0, 0, 20},
      {"negative plays from 0", -3.0, 0, 20},
      {"NaN plays from 0", std::nan(""), 0, 20},
      {"one second in at 4 Hz", 1.0, 8, 12},
      {"a fraction rounds down to a frame", 0.6, 4, 16},
      {"past the end plays nothing", 3.0, 0, 0},
      {"infinitely far plays nothing", std::numeric_limits<double>::infinity(), 0, 0},
  };
  // At 0.6 s the frame is 2.4, rounded down to 2: offset 4, leaving 16 of the 20 values in whole
  // frames. The stray 21st is left out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayRange r;
    ASSERT_EQ(PlayRangeFor(pcm.data(), pcm.size(), 4, 2, c.start, r), kOk);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.values, c.values);
  }
  PlayRange r;
  // Unlike a start past the end, which is kOk with an empty range, unusable input is refused.
  EXPECT_EQ(PlayRangeFor(nullptr, 4, 4, 2, 0.0, r), kStatusInvalid);
  EXPECT_EQ(PlayRangeFor(pcm.data(), 0, 4, 2, 0.0, r), kStatusInvalid);
  EXPECT_EQ(PlayRangeFor(pcm.data(), pcm.size(), 0, 2, 0.0, r), kStatusInvalid);
  EXPECT_EQ(PlayRangeFor(pcm.data(), pcm.size(), 4, 0, 0.0, r), kStatusInvalid);
}

}  // namespace
}  // namespace velmo
