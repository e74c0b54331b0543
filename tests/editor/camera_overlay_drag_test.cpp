/*
 * Checks the drag of the camera rectangle on the canvas, from hit-testing the press to the one
 * undoable key a release may leave. A drag takes three calls in order: begin gets the shown
 * rectangle, the keys as they stand and the press point, update may run many times on the drag
 * state alone, and finish writes to the document if something changed. Most expected numbers
 * follow from the rectangle at 50, 40 with size 200 x 100.
 */
#include "editor/camera_overlay_drag.h"

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "model/document.h"

namespace velmo {
namespace {

// A 400 x 300 canvas, one cut of 10 frames with a 200 x 100 camera keyed at frame 0.
struct OverlayFilm {
  Editor ed;
  OverlayFilm() {
    Document doc(400, 300);
    doc.AddLayer("a");
    Cut* cut = doc.AddCut("01", 10, 0);
    CameraKey k;
    k.x = 50;
    k.y = 40;
    k.w = 200;
    k.h = 100;
    SetCameraKey(cut->cameraKeys, k);
    doc.RecountFrames();
    // The key has to be in place before this move; `cut` points into `doc` and is not used
    // afterwards.
    ed.AdoptDoc(std::move(doc));
  }
  const CameraKeyList& Keys() { return ed.document.CutAt(0)->cameraKeys; }
  // Press at `from`, drag through `to`, release on `frame`; whether a step was recorded.
  bool Drag(CanvasPoint from, CanvasPoint to, std::int32_t frame, bool freeRatio = false) {
    CameraOverlayDrag d;
    // A press that grabs nothing also returns false, so false covers both "no drag began" and "no
    // step recorded".
    if (!BeginCameraOverlayDrag(d, CameraRectAt(ed.document, 0, frame, 0), Keys(), from, 9.0f)) return false;
    UpdateCameraOverlayDrag(d, to, freeRatio);
    return FinishCameraOverlayDrag(ed, d, 0, frame);
  }
};

TEST(CameraOverlayDrag, PressGrabsACornerTheInsideOrNothing) {
  const FloatRect r{50, 40, 200, 100};
  struct Case {
    CanvasPoint p;
    std::int32_t handle;
  };
  // The reach of 9 counts per axis and includes its edge: (259, 149) is 9 off the corner (250,
  // 140) both ways and grabs it, while (260, 150) is 10 off and misses. Corners run clockwise from
  // the top-left as 0 to 3.
  for (const Case& c : {Case{{55, 45}, 0}, Case{{245, 31}, 1}, Case{{259, 149}, 2}, Case{{41, 140}, 3},
                        Case{{150, 90}, kHandleMove}, Case{{30, 90}, kHandleNone}, Case{{260, 150}, kHandleNone}}) {
    EXPECT_EQ(CameraHandleAt(r, c.p, 9.0f), c.handle) << c.p.x << "," << c.p.y;
  }
}

TEST(CameraOverlayDrag, ADragThatDidNotMoveRecordsNothing) {
  OverlayFilm f;
  const std::uint32_t pushes = f.ed.history.PushCount();
  EXPECT_FALSE(f.Drag({150, 90}, {150, 90}, 0)) << "moved in place on a keyed frame";
  EXPECT_FALSE(f.Drag({150, 90}, {150, 90}, 5)) << "in place on a frame without a key: no key appears";
  EXPECT_FALSE(f.Drag({50, 40}, {50, 40}, 0)) << "a corner let go where it was";
  EXPECT_EQ(f.ed.history.PushCount(), pushes);
  EXPECT_EQ(f.Keys().size(), 1u);
  // Moved away and back before the release: the keys end as they were.
  CameraOverlayDrag d;
  ASSERT_TRUE(BeginCameraOverlayDrag(d, CameraRectAt(f.ed.document, 0, 0, 0), f.Keys(), {150, 90}, 9.0f));
  UpdateCameraOverlayDrag(d, {190, 120}, false);
  UpdateCameraOverlayDrag(d, {150, 90}, false);
  EXPECT_FALSE(FinishCameraOverlayDrag(f.ed, d, 0, 0));
  EXPECT_EQ(f.ed.history.PushCount(), pushes);
  EXPECT_EQ(d.mode, kHandleNone) << "the drag ends either way";
}

TEST(CameraOverlayDrag, MovingSetsTheKeyAtTheFrameAsOneUndoableStep) {
  OverlayFilm f;
  // The only key, at frame 0, also holds at frame 5, so the drag starts from 50, 40 and the
  // pointer's move of (10, 5) gives 60, 45.
  ASSERT_TRUE(f.Drag({150, 90}, {160, 95}, 5));
  ASSERT_EQ(f.Keys().size(), 2u);
  EXPECT_EQ(f.Keys()[1].frame, 5);
  EXPECT_FLOAT_EQ(f.Keys()[1].x, 60.0f);
  EXPECT_FLOAT_EQ(f.Keys()[1].y, 45.0f);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Camera Key");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(f.Keys().size(), 1u);
}

TEST(CameraOverlayDrag, KeysChangedUnderTheDragAreLeftAlone) {
  OverlayFilm f;
  CameraOverlayDrag d;
  ASSERT_TRUE(BeginCameraOverlayDrag(d, CameraRectAt(f.ed.document, 0, 0, 0), f.Keys(), {150, 90}, 9.0f));
  UpdateCameraOverlayDrag(d, {190, 120}, false);
  f.ed.document.CutAt(0)->cameraKeys.clear();  // an undo took the key away meanwhile
  const std::uint32_t pushes = f.ed.history.PushCount();
  // Begin was given the keys as they stood at the press. Finish has to see that they differ now,
  // or it would bring back a key that was just taken away.
  EXPECT_FALSE(FinishCameraOverlayDrag(f.ed, d, 0, 0));
  EXPECT_TRUE(f.Keys().empty());
  EXPECT_EQ(f.ed.history.PushCount(), pushes);
}

TEST(CameraOverlayDrag, CornersKeepTheRatioAndNeverShrinkBelow32) {
  CameraOverlayDrag d;
  const FloatRect r{50, 40, 200, 100};  // ratio 2, bottom-right corner grabbed: top-left stays
  ASSERT_TRUE(BeginCameraOverlayDrag(d, r, {}, {250, 140}, 9.0f));
  // The free size would be 10 x 10. With the ratio held, the shorter side stops at 32 and the
  // other follows: 32 * 2 = 64.
  UpdateCameraOverlayDrag(d, {60, 50}, false);  // 10 px from the fixed corner
  EXPECT_FLOAT_EQ(d.rect.width, 64.0f);
  EXPECT_FLOAT_EQ(d.rect.height, 32.0f);
  EXPECT_FLOAT_EQ(d.rect.x, 50.0f);
  UpdateCameraOverlayDrag(d, {60, 50}, true);
  EXPECT_FLOAT_EQ(d.rect.width, 32.0f) << "freed, each side is only floored";
  EXPECT_FLOAT_EQ(d.rect.height, 32.0f);
  UpdateCameraOverlayDrag(d, {450, 140}, false);  // wider than the ratio: projected onto it
  EXPECT_NEAR(d.rect.width / d.rect.height, 2.0f, 1e-4f);
  // Each update starts again from the fixed corner, whatever the earlier ones gave: 450 - 50 = 400
  // and 140 - 40 = 100.
  UpdateCameraOverlayDrag(d, {450, 140}, true);
  EXPECT_FLOAT_EQ(d.rect.width, 400.0f);
  EXPECT_FLOAT_EQ(d.rect.height, 100.0f);
  UpdateCameraOverlayDrag(d, {0, 0}, true);  // across the fixed corner: the rectangle flips side
  EXPECT_FLOAT_EQ(d.rect.x, 0.0f);
  EXPECT_FLOAT_EQ(d.rect.y, 0.0f);
  EXPECT_FLOAT_EQ(d.rect.width, 50.0f);
  EXPECT_FLOAT_EQ(d.rect.height, 40.0f);
}

TEST(CameraOverlayDrag, WithoutKeysTheSheetFrameIsShown) {
  Document doc(1920, 1080);
  doc.AddCut("01", 4, 0);
  const FloatRect r = CameraRectAt(doc, 0, 0, 0);
  // Both sides are about 0.765 of the canvas, so the default frame keeps its ratio.
  EXPECT_NEAR(r.width, 1468.7f, 0.1f);
  EXPECT_NEAR(r.height, 826.15f, 0.1f);
}

}  // namespace
}  // namespace velmo
