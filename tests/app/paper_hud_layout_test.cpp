/*
 * Tests the geometry and texts laid out on a sheet of paper around a film's frame, using plain
 * numbers and no window or font. A small two-cut film goes through ComposeSlateTexts to give the
 * slate's five strings, and FitSlateText then picks one size for all of them from the slate's size
 * and a measuring function the test passes in. ComputePaperHud supplies the rectangles from the
 * sheet's width, height and kind, and its valid flag is checked before they are used. No case
 * changes anything a later case reads.
 */
#include "app/paper_hud_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/document.h"

namespace velmo {
namespace {

// A film of two cuts in scene "S1": "A" of 24 frames, then "B" of 48.
Document TwoCutFilm() {
  // A covers film frames 0 to 23 and B frames 24 to 71, so 72 is the first playhead past the end.
  // The rate stays at its default, which acts as 24 in the table below.
  Document doc;
  doc.title = "Moth";
  doc.AddScene("S1");
  doc.AddCut("A", 24, 0);
  doc.AddCut("B", 48, 0);
  return doc;
}

TEST(PaperHud, SlateTexts) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each changes
    // only the document it is given.
    void (*setUp)(Document&);
    // Counted from the start of the film, not of the cut, hence the "24 +" in the cases that land
    // in B.
    std::int32_t playhead;
    SlateTexts want;
  };
  // TIME is the frame within the cut as seconds+frames, then the cut's length in frames: frame 30
  // is 1+06 at 24 fps but 1+00 at 30. With A out of the timeline B starts at 0, so playhead 30 is
  // B's frame 30 and reads 1+06 instead of 0+06. The page stays 2/2 there, because the skipped cut
  // still counts as a page.
  const Case cases[] = {
      {"frame 30 of the 48-frame cut at 24 fps", [](Document&) {}, 24 + 30,
       {"TITLE: Moth", "SC: S1", "CUT: B", "TIME: 1+06 (48)", "PAGE: 2/2"}},
      {"first frame of the film", [](Document&) {}, 0,
       {"TITLE: Moth", "SC: S1", "CUT: A", "TIME: 0+00 (24)", "PAGE: 1/2"}},
      {"empty title", [](Document& d) { d.title.clear(); }, 5,
       {"TITLE: Untitled", "SC: S1", "CUT: A", "TIME: 0+05 (24)", "PAGE: 1/2"}},
      {"scene gone and cut unnamed", [](Document& d) { d.cuts[1]->scene = 7; d.cuts[1]->name.clear(); }, 30,
       {"TITLE: Moth", "SC: -", "CUT: -", "TIME: 0+06 (48)", "PAGE: 2/2"}},
      {"unnamed scene", [](Document& d) { d.scenes[0].name.clear(); }, 0,
       {"TITLE: Moth", "SC: -", "CUT: A", "TIME: 0+00 (24)", "PAGE: 1/2"}},
      {"rate 0 counts as 24", [](Document& d) { d.fps = 0.0f; }, 24 + 30,
       {"TITLE: Moth", "SC: S1", "CUT: B", "TIME: 1+06 (48)", "PAGE: 2/2"}},
      {"a rate rounding to nothing counts as 24", [](Document& d) { d.fps = 0.3f; }, 24 + 25,
       {"TITLE: Moth", "SC: S1", "CUT: B", "TIME: 1+01 (48)", "PAGE: 2/2"}},
      {"29.97 fps is timed at 30", [](Document& d) { d.fps = 29.97f; }, 24 + 30,
       {"TITLE: Moth", "SC: S1", "CUT: B", "TIME: 1+00 (48)", "PAGE: 2/2"}},
      {"playhead past the film", [](Document&) {}, 72,
       {"TITLE: Moth", "SC: -", "CUT: -", "TIME: -", "PAGE: -"}},
      {"cut outside the timeline is skipped", [](Document& d) { d.cuts[0]->inTimeline = false; }, 30,
       {"TITLE: Moth", "SC: S1", "CUT: B", "TIME: 1+06 (48)", "PAGE: 2/2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since setUp edits it.
    Document doc = TwoCutFilm();
    c.setUp(doc);
    EXPECT_EQ(ComposeSlateTexts(doc, c.playhead), c.want);
  }
}

// A title longer than any cell is kept whole (the slate scales and clips it), never cut in the
// middle of a character.
TEST(PaperHud, ALongTitleIsKeptWhole) {
  Document doc = TwoCutFilm();
  // Each pass adds five two-byte letters and a space, 11 bytes, so the title grows from 4 to 1324
  // bytes. A cut at any byte would make the comparison below fail.
  for (int i = 0; i < 120; ++i) doc.title += "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC ";  // "Фильм "
  EXPECT_EQ(ComposeSlateTexts(doc, 0)[0], "TITLE: " + doc.title);
}

TEST(PaperHud, SlateCellsSplitTheWidthInOrder) {
  const auto cells = SlateCells({100.0f, 20.0f, 1000.0f, 50.0f});
  // Each cell starts where the one before it ends: 100 + 340 = 440, 440 + 170 = 610, and the last
  // ends at 980 + 120 = 1100, the slate's right edge. Both arrays need kSlateCellCount entries.
  const float wantX[] = {100.0f, 440.0f, 610.0f, 780.0f, 980.0f};
  const float wantW[] = {340.0f, 170.0f, 170.0f, 200.0f, 120.0f};
  for (std::size_t i = 0; i < kSlateCellCount; ++i) {
    EXPECT_NEAR(cells[i].x, wantX[i], 1e-3f) << i;
    EXPECT_NEAR(cells[i].width, wantW[i], 1e-3f) << i;
    EXPECT_EQ(cells[i].y, 20.0f);
    EXPECT_EQ(cells[i].height, 50.0f);
  }
}

// Every character half as wide as the text is tall.
float HalfEm(std::string_view t, float size) { return 0.5f * size * float(t.size()); }

TEST(PaperHud, SlateTextScale) {
  // One character measures 10 at 20 px, far less than any cell leaves free, so these texts never
  // force a smaller scale.
  const SlateTexts shortTexts{"T", "S", "C", "t", "P"};
  struct Case {
    const char* name;
    SlateTexts texts;
    float width, height;
    // The full size is 0.4 of the slate's height, at most 30, and size is that times scale: 0.4 x
    // 50 = 20, while 0.4 x 100 = 40 is held to 30. Forty characters at 20 px measure 400 against
    // 96 free, a scale of 0.24, which is raised to 0.62 and gives 12.4.
    float scale, size;
    bool drawn;
  };
  // Slate 1000 wide: the inset is 12 a side, so the page cell (120) leaves 96 free.
  const Case cases[] = {
      {"texts that fit keep full size", shortTexts, 1000.0f, 50.0f, 1.0f, 20.0f, true},
      // "PAGE: 12/12" is 11 characters: at 20 px it measures 110 against 96 free.
      {"the tightest cell sets the scale", {"T", "S", "C", "t", "PAGE: 12/12"}, 1000.0f, 50.0f, 96.0f / 110.0f,
       20.0f * 96.0f / 110.0f, true},
      {"never below 0.62", {"T", "S", "C", "t", std::string(40, 'x')}, 1000.0f, 50.0f, 0.62f, 12.4f, true},
      {"at most 30 pixels", shortTexts, 4000.0f, 100.0f, 1.0f, 30.0f, true},
      {"below 7 pixels nothing is drawn", shortTexts, 1000.0f, 17.0f, 1.0f, 6.8f, false},
      {"exactly 7 pixels is drawn", shortTexts, 1000.0f, 17.5f, 1.0f, 7.0f, true},
      {"the clamp can push it under 7", {"T", "S", "C", "t", std::string(40, 'x')}, 1000.0f, 25.0f, 0.62f, 6.2f,
       false},
      {"a slate of no size", shortTexts, 0.0f, 0.0f, 1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SlateTextFit fit = FitSlateText(c.texts, c.width, c.height, HalfEm);
    // This also fails on a NaN, so the slate of no size shows that no 0 / 0 reaches the scale.
    EXPECT_NEAR(fit.scale, c.scale, 1e-4f);
    EXPECT_NEAR(fit.size, c.size, 1e-3f);
    EXPECT_EQ(fit.drawn, c.drawn);
  }
}

// Zoomed far out the slate is a few screen pixels tall: its texts are not drawn, and none is
// measured at a size the interface font would round to nothing (which it refuses).
TEST(PaperHud, AFarZoomedOutSlateIsNeverMeasuredBelowTheSmallestDrawnSize) {
  const PaperHudLayout hud = ComputePaperHud(1920, 1080, 0);
  ASSERT_TRUE(hud.valid);
  const SlateTexts texts = ComposeSlateTexts(TwoCutFilm(), 0);
  struct Case {
    float zoom;
    bool drawn;
  };
  // The slate is 56.16 high at zoom 1, giving texts of about 22 px; at 0.25 the same rule gives
  // about 5.6, under the 7 px limit.
  const Case cases[] = {{0.01f, false}, {0.02f, false}, {0.03f, false}, {0.1f, false}, {0.25f, false}, {1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Starts above any real size, so a zoom at which nothing is measured passes the check at the
    // end.
    float smallest = 1e9f;
    const SlateTextFit fit = FitSlateText(texts, hud.slate.width * c.zoom, hud.slate.height * c.zoom,
                                          [&](std::string_view t, float size) {
                                            smallest = std::min(smallest, size);
                                            return HalfEm(t, size);
                                          });
    EXPECT_EQ(fit.drawn, c.drawn);
    EXPECT_GE(smallest, kSlateMinTextSize);
  }
}

// Wanted values are written to two decimals, so the tolerance is wider than their rounding. A
// failure is reported at a line in here, not at the caller's.
void ExpectRect(const FloatRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.05f);
  EXPECT_NEAR(r.y, y, 0.05f);
  EXPECT_NEAR(r.width, w, 0.05f);
  EXPECT_NEAR(r.height, h, 0.05f);
}

TEST(PaperHud, HdSheetLayout) {
  const PaperHudLayout hud = ComputePaperHud(1920, 1080, 0);
  ASSERT_TRUE(hud.valid);
  ExpectRect(hud.frame, 225.64f, 189.05f, 1468.72f, 826.15f);
  // An assertion that stops the test, because the lines below index guides[1].
  ASSERT_EQ(hud.guides.size(), 2u);
  EXPECT_STREQ(hud.guides[0].label, "FULL FIELD");
  EXPECT_TRUE(hud.guides[0].labelAbove);
  ExpectRect(hud.guides[0].rect, 105.6f, 189.05f, 1708.8f, 826.15f);
  EXPECT_STREQ(hud.guides[1].label, "HD FRAME 16:9");
  EXPECT_FALSE(hud.guides[1].labelAbove);
  ExpectRect(hud.guides[1].rect, hud.frame.x, hud.frame.y, hud.frame.width, hud.frame.height);
  // The slate fills the header band and ends above the frame; the full field's label fits in
  // the gap between them at the largest label size the slate allows (0.3 of its height).
  ExpectRect(hud.slate, 105.6f, 100.49f, 1708.8f, 56.16f);
  // The label goes above the full field, whose top is at 189.05, and the slate ends at 100.49 +
  // 56.16 = 156.65. That leaves 32.4 for a label of about 16.8.
  const CanvasPoint label = GuideLabelCorner(hud.guides[0], 0.3f * hud.slate.height);
  EXPECT_GT(label.y, hud.slate.y + hud.slate.height);
  // Peg holes: centred on the sheet, above the slate, inside the sheet.
  EXPECT_FLOAT_EQ(hud.pegs[1].x, 960.0f);
  EXPECT_FALSE(hud.pegs[1].slot);
  EXPECT_TRUE(hud.pegs[0].slot && hud.pegs[2].slot);
  // The outer holes mirror each other about the sheet's middle: their x values add up to twice
  // 960.
  EXPECT_FLOAT_EQ(hud.pegs[0].x + hud.pegs[2].x, 1920.0f);
  for (const PegHole& p : hud.pegs) {
    EXPECT_GT(p.y - p.radius, 0.0f);
    EXPECT_LT(p.y + p.radius, hud.slate.y);
    // A hole reaches halfLength plus radius to either side, so both count towards staying on the
    // sheet.
    EXPECT_GT(p.x - p.halfLength - p.radius, 0.0f);
    EXPECT_LT(p.x + p.halfLength + p.radius, 1920.0f);
  }
}

TEST(PaperHud, GuideLabelsFollowKindAndOrientation) {
  struct Case {
    std::int32_t w, h, kind;
    const char* frameLabel;  // null: the full field is the only guide
  };
  // A portrait sheet turns the ratio round, 3:2 into 2:3. Kind 3 has no frame inside the full
  // field, and a kind outside the known ones, here 9, falls back to 16:9.
  const Case cases[] = {
      {1920, 1080, 1, "FRAME 3:2"},  {1920, 1080, 2, "FRAME 4:3"},  {1920, 1080, 3, nullptr},
      {1080, 1920, 0, "FRAME 9:16"}, {1080, 1920, 1, "FRAME 2:3"},  {1080, 1920, 2, "FRAME 3:4"},
      {1920, 1080, 9, "HD FRAME 16:9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " kind " << c.kind);
    const PaperHudLayout hud = ComputePaperHud(c.w, c.h, c.kind);
    ASSERT_TRUE(hud.valid);
    EXPECT_STREQ(hud.guides[0].label, "FULL FIELD");
    // With no inner frame, the frame is the full field itself.
    if (c.frameLabel == nullptr) {
      EXPECT_EQ(hud.guides.size(), 1u);
      ExpectRect(hud.frame, hud.guides[0].rect.x, hud.guides[0].rect.y, hud.guides[0].rect.width,
                 hud.guides[0].rect.height);
      continue;
    }
    ASSERT_EQ(hud.guides.size(), 2u);
    EXPECT_STREQ(hud.guides[1].label, c.frameLabel);
  }
  EXPECT_FALSE(ComputePaperHud(0, 1080, 0).valid);
}

TEST(PaperHud, TicksPointInwardsFromEachSideMiddle) {
  const auto t = FrameTicks({100.0f, 50.0f, 400.0f, 200.0f});  // 0.045 x 200 = 9 long
  // The order is top, right, bottom, left. The first point of each lies on the edge, the second 9
  // inside it: the top tick starts at x = 100 + 400 / 2 = 300 and runs from y 50 to 59.
  const CanvasSegment want[] = {{300.0f, 50.0f, 300.0f, 59.0f},
                                {500.0f, 150.0f, 491.0f, 150.0f},
                                {300.0f, 250.0f, 300.0f, 241.0f},
                                {100.0f, 150.0f, 109.0f, 150.0f}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(t[i].x0, want[i].x0) << i;
    EXPECT_FLOAT_EQ(t[i].y0, want[i].y0) << i;
    EXPECT_FLOAT_EQ(t[i].x1, want[i].x1) << i;
    EXPECT_FLOAT_EQ(t[i].y1, want[i].y1) << i;
  }
}

}  // namespace
}  // namespace velmo
