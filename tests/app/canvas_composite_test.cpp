/*
 * Composites frame 1 of a small film into the app's canvas and compares the pixels with a
 * reference. The reference for the onion skin is put together by hand from the rendered frame and
 * a separately drawn skin; the one for a partial update is a whole composite of the same film. One
 * CompositeMemory is passed to successive calls within a test, so the later calls show what counts
 * as a change since the last one.
 */
#include "app/canvas_composite.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/onion_skin.h"
#include "model/cut.h"
#include "paint/compositor.h"

namespace velmo {
namespace {

// One layer, three drawings on frames 0, 1 and 2: a neighbour on each side of frame 1.
std::unique_ptr<AppState> OnionApp() {
  auto app = std::make_unique<AppState>();
  Document doc(40, 30);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", 3, 0);
  for (int f = 0; f < 3; ++f) {
    Cel* cel = doc.NewCel();
    // Each drawing is a slanted stroke 10 pixels right of the one before. On row 8, where y % 4 is
    // 0, the ink sits at x = 5, 15 and 25 for frames 0, 1 and 2, which is where the first test
    // samples.
    for (int y = 5; y < 25; ++y) cel->raster.SetPixel(5 + 10 * f + y % 4, y, PackRgba(10, 10, 10, 255));
    cut->Track(0)->Expose(f, cel->id);
  }
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  app->editor.playhead = 1;
  app->requests.onion.on = true;
  app->requests.onion.framesBefore = 1;
  app->requests.onion.framesAfter = 1;
  app->requests.onion.weight = 0.5f;
  return app;
}

TEST(CanvasComposite, TheOnionSkinGoesUnderTheFrame) {
  auto app = OnionApp();
  CompositeMemory memory;
  ASSERT_TRUE(CompositeCanvas(*app, memory, nullptr).full);

  Image frame;
  ASSERT_EQ(RenderFrame(app->editor.document, 1, frame), kOk);
  Image onion(40, 30);
  DrawOnionSkin(app->editor.document, 1, 0, app->requests.onion, onion, nullptr);
  Image expected = frame;
  LayCanvasOverOnion(expected, onion, nullptr);
  EXPECT_EQ(app->canvas.pixels, expected.pixels);
  EXPECT_NE(app->canvas.GetPixel(5, 8) >> 24, 0u) << "the earlier drawing shows through";
  EXPECT_EQ(app->canvas.GetPixel(15, 8), frame.GetPixel(15, 8)) << "the frame's own ink is on top, untinted";

  // No damage or redraw is asked for here, so the full composite can only come from the changed
  // setting.
  app->requests.onion.framesBefore = 0;
  EXPECT_TRUE(CompositeCanvas(*app, memory, nullptr).full) << "a changed onion setting redraws everything";
  app->requests.onion.on = false;
  EXPECT_TRUE(CompositeCanvas(*app, memory, nullptr).full);
  EXPECT_EQ(app->canvas.pixels, frame.pixels);
}

TEST(CanvasComposite, ADirtyRectangleGivesTheSamePixelsAsAWholeComposite) {
  for (bool onion : {false, true}) {
    SCOPED_TRACE(onion ? "with onion skin" : "without");
    auto app = OnionApp();
    app->requests.onion.on = onion;
    CompositeMemory memory;
    static_cast<void>(CompositeCanvas(*app, memory, nullptr));
    Cel* cel = app->editor.document.CelById(1);
    for (int x = 12; x < 20; ++x) cel->raster.SetPixel(x, 12, PackRgba(200, 0, 0, 255));
    // The raster was written directly, so the edit has to be reported by hand. The rectangle
    // includes its far edge: x runs 12 to 19.
    app->editor.GrowDamage({12, 12, 19, 12});
    const CompositeResult part = CompositeCanvas(*app, memory, nullptr);
    EXPECT_FALSE(part.full);
    EXPECT_EQ(part.rect.x0, 12);
    EXPECT_EQ(part.rect.x1, 19);
    // A copy, because the full composite below draws into the same canvas.
    const Image partial = app->canvas;
    app->editor.MarkRedraw();
    EXPECT_TRUE(CompositeCanvas(*app, memory, nullptr).full);
    EXPECT_EQ(partial.pixels, app->canvas.pixels);
    EXPECT_TRUE(CompositeCanvas(*app, memory, nullptr).rect.Empty()) << "nothing changed, nothing recomposited";
  }
}

TEST(CanvasComposite, PlayheadClamp) {
  // With no frames the answer is 0, not the -1 that count minus one would give.
  EXPECT_EQ(ClampPlayhead(5, 0), 0);
  EXPECT_EQ(ClampPlayhead(-3, 10), 0);
  EXPECT_EQ(ClampPlayhead(10, 10), 9);
  EXPECT_EQ(ClampPlayhead(4, 10), 4);
}

}  // namespace
}  // namespace velmo
