/*
 * Tests the timing side of a cut: which cel a track shows at a frame, how camera keys are stored
 * and blended, and how a cut's tracks follow layer edits. Tracks and key lists are plain values
 * built by hand, so a document appears only where a search must know whether a cel is drawn,
 * generated or tombstoned. Reads outside a track give -1 and lookups outside a list give null.
 */
#include <gtest/gtest.h>

#include <climits>

#include "model/camera_key.h"
#include "model/cut.h"
#include "model/document.h"
#include "model/exposure_track.h"

namespace velmo {
namespace {

TEST(ExposureTrack, ExposeGrowsWithEmptyFramesAndIgnoresBadFrames) {
  ExposureTrack t;
  t.Expose(0, 1);
  t.Expose(1, 1);
  t.Expose(-3, 5);
  EXPECT_EQ(t.Length(), 2);
  // Grows the track from 2 frames to 7; the skipped frames 2 to 5 are filled as empty and read as
  // -1.
  t.Expose(6, 9);
  ASSERT_EQ(t.Length(), 7);
  EXPECT_EQ(t.At(2), -1);
  EXPECT_EQ(t.At(6), 9);
  EXPECT_EQ(t.At(-1), -1);
  EXPECT_EQ(t.At(7), -1);
  t.Expose(INT_MAX, 3);  // would wrap frame + 1 and allocate gigabytes
  EXPECT_EQ(t.Length(), 7);
}

TEST(ExposureTrack, KeyFramesStartHeldDrawings) {
  ExposureTrack t;
  // Frame 1 holds the drawing of frame 0. Frame 3 shows the same cel again but after a gap, so it
  // starts a new hold; the empty frame starts none.
  t.cels = {4, 4, kNoCel, 4};
  const bool want[] = {true, false, false, true};
  for (int f = 0; f < 4; ++f) EXPECT_EQ(t.IsKeyFrame(f), want[f]) << f;
  EXPECT_FALSE(t.IsKeyFrame(4));
}

TEST(CameraKeys, SetKeepsFrameOrderAndReplacesInPlace) {
  CameraKeyList keys;
  for (int f : {10, 0, 5}) SetCameraKey(keys, CameraKey{f, float(f)});
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].frame, 0);
  EXPECT_EQ(keys[1].frame, 5);
  EXPECT_EQ(keys[2].frame, 10);
  // The frame is already taken, so the whole key is replaced and the list keeps its length.
  SetCameraKey(keys, CameraKey{5, 77.0f, 1.0f, 2.0f, 3.0f, kEaseBoth, 0.5f});
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].x, 77.0f);
  EXPECT_EQ(keys[1].ease, kEaseBoth);
  EXPECT_TRUE(HasCameraKey(keys, 10));
  EXPECT_EQ(RemoveCameraKey(keys, 4), kStatusNotFound);
  EXPECT_EQ(RemoveCameraKey(keys, 10), kOk);
  EXPECT_EQ(CameraKeyAt(keys, 2), nullptr);
}

TEST(CameraKeys, EvaluateEasesBetweenKeysPerModeAndStrength) {
  struct Case {
    std::int32_t ease;
    float strength;
    std::int32_t frame;
    float x;
  };
  // At full strength slow in follows the fourth power: halfway, 0.5 to the fourth is 0.0625, so x
  // is 6.25. Slow out mirrors it at 93.75. Easing both ways at t = 0.2 gives 8 * 0.0016, so 1.28.
  // Strength is clamped to 0..1, where 0 is linear, and the unknown mode 9 is linear too.
  const Case cases[] = {
      {kEaseLinear, 1.0f, 5, 50.0f},  {kEaseSlowIn, 0.0f, 5, 50.0f},   {kEaseSlowIn, 1.0f, 5, 6.25f},
      {kEaseSlowOut, 1.0f, 5, 93.75f}, {kEaseBoth, 1.0f, 5, 50.0f},    {kEaseBoth, 1.0f, 2, 1.28f},
      {kEaseSlowIn, 2.5f, 5, 6.25f},  {kEaseSlowIn, -1.0f, 5, 50.0f}, {9, 1.0f, 5, 50.0f},
      {kEaseSlowIn, 1.0f, 0, 0.0f},   {kEaseSlowIn, 1.0f, 10, 100.0f},
  };
  for (const Case& c : cases) {
    // The ease under test sits on the earlier key, which governs the span up to the next one.
    CameraKeyList keys{CameraKey{0, 0.0f, 0.0f, 10.0f, 10.0f, c.ease, c.strength}, CameraKey{10, 100.0f, 0.0f, 20.0f, 20.0f}};
    const CameraKey got = EvaluateCamera(keys, c.frame);
    EXPECT_NEAR(got.x, c.x, 1e-3) << "ease " << c.ease << " strength " << c.strength << " frame " << c.frame;
  }
}

TEST(CameraKeys, EvaluateOutsideTheKeysReturnsTheEndKeysWhole) {
  CameraKeyList none;
  // With no keys the result carries the frame asked for, an empty view and full ease strength.
  const CameraKey empty = EvaluateCamera(none, 7);
  EXPECT_EQ(empty.frame, 7);
  EXPECT_EQ(empty.w, 0.0f);
  EXPECT_EQ(empty.easeStrength, 1.0f);

  CameraKeyList one{CameraKey{4, 1.0f, 2.0f, 3.0f, 4.0f, kEaseSlowOut, 0.3f}};
  for (int f : {-100, 4, 100}) {
    const CameraKey k = EvaluateCamera(one, f);
    // The key comes back with its own frame, not the one asked for.
    EXPECT_EQ(k.frame, 4);
    EXPECT_EQ(k.ease, kEaseSlowOut);
  }
  CameraKeyList wide{CameraKey{INT_MIN}, CameraKey{INT_MAX, 100.0f}};
  EXPECT_NEAR(EvaluateCamera(wide, 0).x, 50.0f, 0.01f);  // the span does not overflow
}

TEST(Cut, TrackListEditsMirrorLayerEdits) {
  Cut cut("c", 0, 2);
  EXPECT_EQ(cut.length, 1);
  EXPECT_EQ(cut.id, kNoId);
  cut.tracks[0].Expose(0, 10);
  cut.tracks[1].Expose(0, 11);
  // Inserting past the end pads with empty tracks, so index 5 turns 2 tracks into 6. The erasures
  // then leave the first two.
  cut.InsertTrack(5);
  EXPECT_EQ(cut.TrackCount(), 6);
  cut.EraseTrack(5);
  cut.EraseTrack(4);
  cut.EraseTrack(3);
  cut.EraseTrack(2);
  ExposureTrack t;
  t.Expose(0, 12);
  // Inserts rather than overwrites: the track showing 11 moves up to index 2.
  cut.PutTrack(1, t);
  EXPECT_EQ(cut.Track(1)->At(0), 12);
  EXPECT_EQ(cut.Track(2)->At(0), 11);
  cut.MoveTrack(0, 2);
  EXPECT_EQ(cut.Track(2)->At(0), 10);
  // The tracks show 12, 11, 10 at this point; the order lists old indices, giving 10, 12, 11.
  cut.ReorderTracks({2, 0, 1});
  EXPECT_EQ(cut.Track(0)->At(0), 10);
  cut.ReorderTracks({0, 1});  // wrong length: ignored
  EXPECT_EQ(cut.Track(0)->At(0), 10);
  EXPECT_EQ(cut.Track(3), nullptr);
  EXPECT_EQ(cut.Track(-1), nullptr);
}

TEST(ExposureTrack, DrawnFramesSkipHeldAndGeneratedDrawings) {
  Document doc(4, 4);
  doc.NewCel();                     // 0: drawn
  doc.NewCel()->generated = true;   // 1: an in-between
  doc.NewCel();                     // 2: drawn, later tombstoned
  doc.NewCel();                     // 3: drawn
  doc.TombstoneCel(2);
  ExposureTrack t;
  t.cels = {0, 0, 1, 2, kNoCel, 3};
  // The search starts after frame 0 and stops before the limit. Frame 1 is held, 2 generated, 3
  // tombstoned and 4 empty, which leaves 5; a limit of 5 shuts that out.
  EXPECT_EQ(NextDrawnFrame(doc, t, 0, 6), 5);
  EXPECT_EQ(NextDrawnFrame(doc, t, 0, 5), -1);
  EXPECT_EQ(PrevDrawnFrame(doc, t, 4), 0);
  // A start past the end is brought back to the last frame.
  EXPECT_EQ(PrevDrawnFrame(doc, t, 99), 5);
  EXPECT_EQ(PrevDrawnFrame(doc, t, -1), -1);
}

}  // namespace
}  // namespace velmo
