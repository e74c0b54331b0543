/*
 * Stamps the text "Hg" onto a cel of translucent paper and checks the pixels, the swatch plane,
 * the undo history and the redraw box. PaperApp fills in the film and the text tool's state, a
 * test changes the one setting it is about, and StampTextWithFont reads both from the app and
 * reports its outcome. Paper then gives the cel to compare. The last test goes through PlaceText
 * and CancelText instead, for what they leave in the tool's state.
 */
#include "app/text_stamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "model/cut.h"
#include "model/layer.h"
#include "paint/selection_mask.h"
#include "paint/text_rasterizer.h"
#include "tests/paint/test_font.h"

namespace velmo {
namespace {

constexpr std::uint32_t kPaper = 0xA0503C28u;  // premultiplied (40, 60, 80, 160)
// It has to differ from kNoSwatch, or a stamped pixel could not be told from an untouched one.
constexpr std::uint16_t kPaperSwatch = 3;
constexpr BrushColor kInk{200, 40, 10, 255};

// A 64 x 48 film, one cel layer, a 4-frame cut; frame 0 holds a cel of translucent paper whose
// every pixel belongs to swatch 3. The text tool is placing "Hg" at (10, 8) in kInk, 20 px.
std::unique_ptr<AppState> PaperApp() {
  auto app = std::make_unique<AppState>();
  Document doc(64, 48);
  doc.AddLayer("ink");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  Cel* cel = doc.NewCel("paper");
  cel->raster.Fill(kPaper);
  EXPECT_EQ(cel->indexPlane.Allocate(64, 48), kOk);
  // The plane keeps swatches in a stored form, so the raw fill goes through StoredSwatch, while
  // Get later answers with plain 3.
  std::fill(cel->indexPlane.stored.begin(), cel->indexPlane.stored.end(), StoredSwatch(kPaperSwatch));
  doc.CutAt(0)->Track(0)->Expose(0, cel->id);
  app->editor.AdoptDoc(std::move(doc));
  TextToolState& t = app->requests.textTool;
  t.placing = true;
  t.anchor = {10.0f, 8.0f};
  t.text = "Hg";
  t.size = 20;
  t.color = kInk;
  return app;
}

const Cel& Paper(const AppState& app) { return *app.editor.document.CelById(0); }

// Selected at 128 left of x = 32, not at all right of it.
void HalfSelectLeft(AppState& app) {
  SelectionMask& mask = app.requests.select.selection;
  mask.Resize(64, 48);
  mask.all = 0;
  for (std::int32_t y = 0; y < 48; ++y)
    for (std::int32_t x = 0; x < 32; ++x) mask.coverage[std::size_t(y) * 64 + std::size_t(x)] = 128;
  // Comes after the coverage is written, since the bounds are worked out from it.
  mask.RecomputeBounds();
  app.requests.select.hasSelection = true;
}

TEST(TextStamp, InkBlendsByCoverageTimesSelectionAndStaysInside) {
  REQUIRE_FONT();
  auto app = PaperApp();
  HalfSelectLeft(*app);
  TextBitmap bitmap;
  ASSERT_TRUE(RenderTextWithFont(*font, "Hg", 20.0f, bitmap));
  // The reference bitmap is placed by its origin relative to the anchor; 10, 8 and the size 20
  // above must match what PaperApp sets.
  const std::int32_t left = 10 + bitmap.originX, top = 8 + bitmap.originY;
  ASSERT_LT(left, 32);
  ASSERT_GT(left + bitmap.width, 32) << "the text should cross the selection's edge";

  ASSERT_EQ(StampTextWithFont(*app, font), TextStampResult::kStamped);

  const Cel& cel = Paper(*app);
  std::int32_t full = 0, partial = 0;
  for (std::int32_t y = 0; y < 48; ++y)
    for (std::int32_t x = 0; x < 64; ++x) {
      const bool inBox = x >= left && y >= top && x < left + bitmap.width && y < top + bitmap.height;
      const std::uint32_t cover =
          inBox ? bitmap.coverage[std::size_t(y - top) * std::size_t(bitmap.width) + std::size_t(x - left)] : 0;
      // Whole-number division as the blend expects: full cover gives 128, cover 100 gives 12800 /
      // 255 = 50, and cover 1 gives 128 / 255 = 0, so such a faint edge pixel must stay paper and
      // keep its swatch.
      const std::uint32_t k = (x < 32 ? 128u : 0u) * cover / 255u;
      const std::uint32_t px = cel.raster.GetPixel(x, y);
      if (k == 0) {
        ASSERT_EQ(px, kPaper) << x << "," << y;
        ASSERT_EQ(cel.indexPlane.Get(x, y), kPaperSwatch) << x << "," << y;
        continue;
      }
      // Full cover is held against worked-out constants, so a mistake shared with the formula in
      // the other branch would still show.
      if (cover == 255) {
        // (200 x 128 + 127 x 40 + 127) / 255 = 120, and so on; alpha (255 x 128 + 127 x 160 + 127) / 255.
        ASSERT_EQ(px, PackRgba(120, 50, 45, 208)) << x << "," << y;
        ++full;
      } else {
        // With k = 50 the red is (200 x 50 + 205 x 40 + 127) / 255 = 71. Channels run from red in
        // the low byte to alpha in the high one.
        const std::uint32_t c[4] = {kInk.r, kInk.g, kInk.b, 255};
        const std::uint32_t old[4] = {40, 60, 80, 160};
        for (int i = 0; i < 4; ++i)
          ASSERT_EQ((px >> (8 * i)) & 0xFF, (c[i] * k + (255 - k) * old[i] + 127) / 255) << x << "," << y << " #" << i;
        ++partial;
      }
      EXPECT_EQ(cel.indexPlane.Get(x, y), kNoSwatch) << "text is no swatch's colour";
    }
  // Without these, a stamp that never reached one of the branches would pass unnoticed.
  EXPECT_GT(full, 0);
  EXPECT_GT(partial, 0);
}

TEST(TextStamp, IsOneUndoStepThatUndoRestoresExactly) {
  REQUIRE_FONT();
  auto app = PaperApp();
  // Copies, because Paper returns the live cel, which the stamp is about to change.
  const Image before = Paper(*app).raster;
  const SwatchIndexPlane planeBefore = Paper(*app).indexPlane;
  ASSERT_EQ(StampTextWithFont(*app, font), TextStampResult::kStamped);
  const Image after = Paper(*app).raster;
  ASSERT_NE(after.pixels, before.pixels);
  Editor& ed = app->editor;
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.UndoLabel(), "Text");
  EXPECT_LE(app->damage.x0, app->damage.x1) << "the touched box is redrawn";

  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(Paper(*app).raster.pixels, before.pixels);
  EXPECT_EQ(Paper(*app).indexPlane.stored, planeBefore.stored);
  ASSERT_EQ(ed.history.Redo(ed.document), kOk);
  EXPECT_EQ(Paper(*app).raster.pixels, after.pixels);
}

TEST(TextStamp, OnAnEmptyFrameTheNewCelJoinsTheSameStep) {
  REQUIRE_FONT();
  auto app = PaperApp();
  app->editor.playhead = 2;  // frames 1 to 3 are empty
  const ExposureTrack& track = *app->editor.document.CutAt(0)->Track(0);
  ASSERT_LT(track.At(2), 0);
  ASSERT_EQ(StampTextWithFont(*app, font), TextStampResult::kStamped);
  EXPECT_GE(track.At(2), 0);
  // Making the cel and inking it must share one step, so that a single undo also empties the frame
  // again.
  ASSERT_EQ(app->editor.history.Count(), 1);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  EXPECT_LT(track.At(2), 0);
}

TEST(TextStamp, InkReachesOnlyTheCel) {
  REQUIRE_FONT();
  struct Case {
    const char* name;
    CanvasPoint anchor;
    TextStampResult result;
  } cases[] = {
      {"over the bottom right corner", {50.0f, 36.0f}, TextStampResult::kStamped},
      {"over the top left corner", {-14.0f, -12.0f}, TextStampResult::kStamped},
      {"wholly off the canvas", {70.0f, 10.0f}, TextStampResult::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = PaperApp();
    app->requests.textTool.anchor = c.anchor;
    // At this size the text is large enough to leave ink on the canvas even from the anchor (-14,
    // -12).
    app->requests.textTool.size = 40;
    const std::int32_t slots = app->editor.document.CelSlotCount();
    EXPECT_EQ(StampTextWithFont(*app, font), c.result);
    EXPECT_EQ(app->editor.history.Count(), c.result == TextStampResult::kStamped ? 1 : 0);
    EXPECT_EQ(app->editor.document.CelSlotCount(), slots);
    EXPECT_EQ(Paper(*app).raster.pixels.size(), std::size_t(64) * 48 * 4);
    if (c.result == TextStampResult::kStamped) {
      // The damage box includes its last column and row, so on 64 x 48 it may reach 63 and 47 but
      // no further.
      EXPECT_GE(app->damage.x0, 0);
      EXPECT_GE(app->damage.y0, 0);
      EXPECT_LE(app->damage.x1, 63);
      EXPECT_LE(app->damage.y1, 47);
    }
  }
}

TEST(TextStamp, RefusalsAndEmptyTextsChangeNothingAndRecordNothing) {
  struct Case {
    const char* name;
    std::function<void(AppState&)> setup;
    bool withFont;
    TextStampResult result;
    bool notice;
  } cases[] = {
      {"empty text", [](AppState& a) { a.requests.textTool.text.clear(); }, true, TextStampResult::kNothing, false},
      {"only blanks", [](AppState& a) { a.requests.textTool.text = " \t\n "; }, true, TextStampResult::kNothing,
       false},
      {"locked layer", [](AppState& a) { a.editor.document.LayerAt(0)->locked = true; }, true,
       TextStampResult::kLocked, true},
      {"linework layer", [](AppState& a) { a.editor.document.LayerAt(0)->kind = kLayerLinework; }, true,
       TextStampResult::kLinework, true},
      {"no font", [](AppState&) {}, false, TextStampResult::kNoFont, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that need a font are passed over when the test font is missing; the "no font" row hands
    // over null on purpose and runs regardless.
    const TextFont* font = c.withFont ? testing::TestFont() : nullptr;
    if (c.withFont && font == nullptr) continue;
    auto app = PaperApp();
    c.setup(*app);
    const std::int32_t slots = app->editor.document.CelSlotCount();
    EXPECT_EQ(StampTextWithFont(*app, font), c.result);
    EXPECT_EQ(app->editor.history.Count(), 0);
    EXPECT_EQ(app->editor.document.CelSlotCount(), slots);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) ASSERT_EQ(Paper(*app).raster.GetPixel(x, y), kPaper);
    const StrokeState& s = app->requests.stroke;
    // An age below the limit means the notice is showing. Only the two layer refusals raise it, at
    // the text's anchor, whose x is 10.
    EXPECT_EQ(s.noticeAge < kLayerNoticeSeconds, c.notice);
    if (c.notice) {
      EXPECT_EQ(s.noticePoint.x, 10.0f);
    }
  }
}

TEST(TextStamp, PlaceEndsPlacingAndClearsTheTextCancelKeepsIt) {
  auto app = PaperApp();
  CancelText(*app);
  EXPECT_FALSE(app->requests.textTool.placing);
  EXPECT_EQ(app->requests.textTool.text, "Hg");
  // The cancel ended placing but kept "Hg", so setting the flag again is enough to have a text
  // ready to place.
  app->requests.textTool.placing = true;
  // The lock also makes the result the same whichever font PlaceText finds, so this test needs no
  // test font.
  app->editor.document.LayerAt(0)->locked = true;  // refused or not, placing is over
  PlaceText(*app);
  EXPECT_FALSE(app->requests.textTool.placing);
  EXPECT_TRUE(app->requests.textTool.text.empty());
  EXPECT_EQ(app->editor.history.Count(), 0);
}

}  // namespace
}  // namespace velmo
