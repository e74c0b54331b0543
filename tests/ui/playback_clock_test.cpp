/*
 * Runs the playback clock and the loop range against a 36-frame film, passing the time in as plain
 * numbers so that no test waits on a real clock. A first AdvancePlaybackClock anchors the clock;
 * later calls turn the seconds since into frames, then wrap, stop or move the playhead. Clock,
 * playback state and playhead must therefore be carried from call to call. GetLoopRange is judged
 * by the bounds it returns.
 */
#include "ui/playback_clock.h"

#include <gtest/gtest.h>

#include "editor/default_film.h"
#include "editor/frame_wishes.h"
#include "model/document.h"

namespace velmo {
namespace {

// Two 12-frame cuts after a 12-frame first cut: frames 0-11, 12-23, 24-35; the third cut in a
// scene of its own.
Document ThreeCuts(float fps) {
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, 32, 32, fps), kOk);
  doc.cuts[0]->length = 12;
  EXPECT_NE(doc.AddCut("02", 12, 0), nullptr);
  EXPECT_NE(doc.AddScene("SCENE 2"), nullptr);
  EXPECT_NE(doc.AddCut("03", 12, 1), nullptr);
  return doc;
}

struct ClockCase {
  const char* name;
  float fps;
  bool loop;
  LoopMode mode;
  std::int32_t start;
  double seconds;
  std::int32_t expect;
  bool stillPlaying;
};

TEST(PlaybackClock, Cases) {
  // Start plus seconds times fps is the unwrapped frame: 10 + 0.5 * 24 = 22, past the first cut's
  // end since nothing loops. With the loop on, 20 + 4 = 24 wraps to 12 in the cut 12-23, but to 0
  // in the scene 0-23. The extra microsecond keeps four frames from rounding down to three.
  const ClockCase cases[] = {
      {"half a second at 24 fps", 24, false, LoopMode::kCut, 10, 0.5, 22, true},
      {"half a second at 12 fps", 12, false, LoopMode::kCut, 10, 0.5, 16, true},
      {"looping the cut 13-24 wraps", 24, true, LoopMode::kCut, 20, 4.0 / 24.0 + 1e-6, 12, true},
      {"looping the scene covers both cuts", 24, true, LoopMode::kScene, 20, 4.0 / 24.0 + 1e-6, 0, true},
      {"without a loop it stops on the last frame", 24, false, LoopMode::kCut, 30, 1.0, 35, false},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = ThreeCuts(c.fps);
    PlaybackState p;
    p.playing = true;
    p.loopOn = c.loop;
    p.loopMode = c.mode;
    PlaybackClock clock;
    std::int32_t playhead = c.start;
    // Only sets the anchor; the second call measures its seconds from this time.
    AdvancePlaybackClock(clock, p, playhead, doc, 100.0);
    AdvancePlaybackClock(clock, p, playhead, doc, 100.0 + c.seconds);
    EXPECT_EQ(playhead, c.expect);
    EXPECT_EQ(p.playing, c.stillPlaying);
  }
}

TEST(PlaybackClock, MovingThePlayheadByHandContinuesFromThere) {
  const Document doc = ThreeCuts(24);
  PlaybackState p;
  p.playing = true;
  PlaybackClock clock;
  std::int32_t playhead = 0;
  AdvancePlaybackClock(clock, p, playhead, doc, 10.0);
  AdvancePlaybackClock(clock, p, playhead, doc, 10.25);
  EXPECT_EQ(playhead, 6);
  playhead = 20;
  // The playhead is not where the clock left it, so this call anchors anew at 20 and asks for a
  // seek. The next quarter second counts from here: 20 + 6 = 26.
  AdvancePlaybackClock(clock, p, playhead, doc, 10.3);
  EXPECT_TRUE(p.seekRequested);
  EXPECT_EQ(playhead, 20);
  AdvancePlaybackClock(clock, p, playhead, doc, 10.3 + 0.25);
  EXPECT_EQ(playhead, 26);
}

TEST(PlaybackClock, FrameRateChangeTakesEffectOnTheNextAnchor) {
  Document doc = ThreeCuts(24);
  PlaybackState p;
  p.playing = true;
  PlaybackClock clock;
  std::int32_t playhead = 0;
  AdvancePlaybackClock(clock, p, playhead, doc, 0.0);
  doc.fps = 12;
  // The whole second counts at the new rate: 12 frames, not 24.
  AdvancePlaybackClock(clock, p, playhead, doc, 1.0);
  EXPECT_EQ(playhead, 12);
}

// The loop sleeps until the clock says the next frame is due: waking then shows exactly the
// next frame, never the same one again and never one skipped, at any rate and across a wrap.
TEST(PlaybackClock, WakingWhenTheNextFrameIsDueShowsIt) {
  for (const float fps : {24.0f, 23.976f, 12.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(fps);
    const Document doc = ThreeCuts(fps);
    PlaybackState p;
    p.playing = true;
    p.loopOn = true;
    PlaybackClock clock;
    std::int32_t playhead = 20;  // the cut 12-23 loops
    double now = 1000.1;
    AdvancePlaybackClock(clock, p, playhead, doc, now);
    // Forty steps from frame 20 cross the wrap from 23 to 12 four times.
    for (int i = 0; i < 40; ++i) {
      const std::int32_t before = playhead;
      const double wait = SecondsToNextFrame(clock, playhead, doc, now);
      ASSERT_GT(wait, 0.0);
      ASSERT_LE(wait, 1.0 / fps + 0.001);
      now += wait;
      AdvancePlaybackClock(clock, p, playhead, doc, now);
      ASSERT_EQ(playhead, before == 23 ? 12 : before + 1) << "step " << i;
    }
  }
  PlaybackClock stopped;
  EXPECT_EQ(SecondsToNextFrame(stopped, 0, ThreeCuts(24), 5.0), kNoFrameWish);
}

TEST(PlaybackClock, StoppedClockForgetsItsAnchor) {
  const Document doc = ThreeCuts(24);
  PlaybackState p;
  PlaybackClock clock;
  clock.lastShown = 4;
  std::int32_t playhead = 4;
  AdvancePlaybackClock(clock, p, playhead, doc, 1.0);
  EXPECT_EQ(clock.lastShown, -1);
  EXPECT_EQ(playhead, 4);
}

struct RangeCase {
  const char* name;
  LoopMode mode;
  std::int32_t a, b, frame;
  bool ok;
  std::int32_t first, end;
};

TEST(LoopRange, Cases) {
  const Document doc = ThreeCuts(24);
  // The range includes first and excludes end, while marks name frames inclusively: an end mark of
  // 10 gives end 11. A mark of -1 is unset and gives way to the film's edge, reversed marks are
  // swapped, and marks past the film are held to its last frame, 35.
  const RangeCase cases[] = {
      {"cut under the frame", LoopMode::kCut, -1, -1, 15, true, 12, 24},
      {"scene of the frame", LoopMode::kScene, -1, -1, 3, true, 0, 24},
      {"scene of its own", LoopMode::kScene, -1, -1, 30, true, 24, 36},
      {"marks: only the end", LoopMode::kCustom, -1, 10, 0, true, 0, 11},
      {"marks: only the start", LoopMode::kCustom, 30, -1, 0, true, 30, 36},
      {"marks: reversed", LoopMode::kCustom, 20, 5, 0, true, 5, 21},
      {"marks: past the end", LoopMode::kCustom, 50, 60, 0, true, 35, 36},
      {"marks: none set", LoopMode::kCustom, -1, -1, 0, false, 0, 0},
      {"frame past the film", LoopMode::kCut, -1, -1, 99, false, 0, 0},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlaybackState p;
    p.loopMode = c.mode;
    p.loopStart = c.a;
    p.loopEnd = c.b;
    std::int32_t first = 0, end = 0;
    ASSERT_EQ(GetLoopRange(doc, p, c.frame, first, end), c.ok);
    // A refused range promises no bounds, so none are compared.
    if (!c.ok) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
}

}  // namespace
}  // namespace velmo
