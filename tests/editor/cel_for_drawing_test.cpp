/*
 * Checks which cel the editor hands out for painting at the playhead and what it records about
 * that choice. The tests build a small film, set the playhead and often the active layer, call
 * CelForDrawing, then compare the returned cel with the pending and hold fields on the editor and
 * with the exposures in the document. The outcomes are painting in place, detaching a copy of a
 * shared cel, making a new cel with or without a fill behind it, and returning null. The last test
 * arms such a state on purpose and checks that AdoptDoc drops it.
 */
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "model/commands/set_exposure_command.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

TEST(CelForDrawing, OneHoldIsPaintedInPlace) {
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  // Four exposed frames in a row make one hold, so the use count below is 1, not 4, and no copy is
  // needed.
  const std::int32_t x = PutCel(ed, 0, 0, {3, 4, 5, 6});
  ed.playhead = 5;
  Cel* cel = ed.CelForDrawing();
  ASSERT_NE(cel, nullptr);
  EXPECT_EQ(std::int32_t(cel->id), x);
  EXPECT_EQ(ed.CelUseCount(x), 1);
  EXPECT_FALSE(ed.pendingDetached);
  EXPECT_FALSE(ed.pendingNewCel);
}

struct ShareCase {
  const char* name;
  bool secondCut;          // the other use lies in a second cut (kept out of the timeline)
  std::int32_t otherLayer;  // the other use lies on this layer of cut 0, -1 for none
};

TEST(CelForDrawing, SharedCelDetachesOnlyTheHoldUnderThePlayhead) {
  const ShareCase cases[] = {
      {"two runs on one track", false, -1},
      {"once in another cut", true, -1},
      {"once on another layer", false, 1},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a", "b"}, {8, 4});
    // With cut 1 out of the timeline, film frame 4 still falls in cut 0. A use in the hidden cut
    // has to count as sharing all the same.
    ed.document.CutAt(1)->inTimeline = false;
    ed.document.RecountFrames();
    const std::int32_t shared = PutCel(ed, 0, 0, {4, 5}, "S7");
    // Each branch adds exactly one more use. In the last one frames 0 and 1 are parted from the
    // hold at 4 and 5 by the empty frames 2 and 3, so the same track holds two runs.
    if (c.secondCut)
      ed.document.CutAt(1)->Track(0)->Expose(2, std::uint32_t(shared));
    else if (c.otherLayer >= 0)
      ed.document.CutAt(0)->Track(c.otherLayer)->Expose(0, std::uint32_t(shared));
    else
      for (int f : {0, 1}) ed.document.CutAt(0)->Track(0)->Expose(f, std::uint32_t(shared));
    // Precondition of the case: with a single use the cel would be painted in place and nothing
    // below would hold.
    ASSERT_EQ(ed.CelUseCount(shared), 2);

    ed.playhead = 4;
    Cel* copy = ed.CelForDrawing();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(std::int32_t(copy->id), shared);
    EXPECT_EQ(copy->name, "S7");
    EXPECT_EQ(copy->raster.pixels, ed.document.CelAt(shared)->raster.pixels);
    EXPECT_EQ(Shown(ed, 0, 0, 4), std::int32_t(copy->id));
    EXPECT_EQ(Shown(ed, 0, 0, 5), std::int32_t(copy->id));
    EXPECT_TRUE(ed.pendingDetached);
    EXPECT_EQ(ed.detachedFrom, shared);
    // Both ends of the hold are inclusive, so frames 4 and 5 are recorded as 4 and 5.
    EXPECT_EQ(ed.holdStart, 4);
    EXPECT_EQ(ed.holdEnd, 5);
    EXPECT_EQ(ed.CelUseCount(shared), 1);  // every other use keeps the shared cel
  }
}

struct NameCase {
  std::int32_t layer;
  std::int32_t frame;
  const char* name;
};

TEST(CelForDrawing, NewCelsAreNamedByLayerLetterAndFrame) {
  // The letter wraps after 26 layers: layer 26 is A again and layer 27 gives 27 - 26 = 1, which is
  // B. Frames are named from 1, so frame 11 reads 12.
  const NameCase cases[] = {{0, 0, "A1"}, {1, 5, "B6"}, {26, 0, "A1"}, {27, 11, "B12"}};
  for (const NameCase& c : cases) {
    Editor ed;
    BuildFilm(ed, {}, {});
    // 28 layers make index 27 valid, and the 12 frame cut makes frame 11 its last.
    for (int i = 0; i < 28; ++i) ed.document.AddLayer("l" + std::to_string(i));
    ed.document.AddCut("01", 12, 0);
    ed.activeLayer = c.layer;
    ed.playhead = c.frame;
    Cel* cel = ed.CelForDrawing();
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->name, c.name);
    EXPECT_TRUE(ed.pendingNewCel);
    EXPECT_EQ(Shown(ed, 0, c.layer, c.frame), std::int32_t(cel->id));
  }
}

struct FillCase {
  const char* name;
  std::initializer_list<int> drawn;  // frames of layer 1 holding the earlier cel
  std::int32_t target;
  std::int32_t fillStart;  // -1: no fill behind
  std::int32_t fillEnd;
};

TEST(CelForDrawing, FillBehindStretchesTheEarlierHoldOverTheGap) {
  // The fill covers the empty frames strictly between the earlier drawing and the target, both
  // ends inclusive. A drawing on 2 and a target of 5 give 3 to 4; a drawing on 4 leaves no gap, so
  // there is nothing to fill.
  const FillCase cases[] = {
      {"gap after a drawing", {2}, 5, 3, 4},
      {"drawing right before", {2, 4}, 5, -1, -1},
      {"nothing earlier", {}, 5, -1, -1},
      {"frame 1 after an empty frame 0", {}, 1, -1, -1},
      {"frame 2 after a drawing on 0", {0}, 2, 1, 1},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a", "b"}, {8});
    const std::int32_t earlier = PutCel(ed, 0, 1, c.drawn);
    ed.activeLayer = 1;
    ed.playhead = c.target;
    Cel* cel = ed.CelForDrawing();
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->name, "B" + std::to_string(c.target + 1));
    if (c.fillStart < 0) {
      EXPECT_EQ(ed.fillBehindCel, -1);
      continue;
    }
    EXPECT_EQ(ed.fillBehindCel, earlier);
    EXPECT_EQ(ed.fillStart, c.fillStart);
    EXPECT_EQ(ed.fillEnd, c.fillEnd);
    for (int f = c.fillStart; f <= c.fillEnd; ++f) EXPECT_EQ(Shown(ed, 0, 1, f), earlier);
  }
}

TEST(CelForDrawing, RefusesWithoutChangingAnything) {
  struct Case {
    const char* name;
    bool lock;
    std::int32_t layer;
    std::int32_t playhead;
  };
  // The film has one layer and frames 0 to 7, so playhead 8 is the first frame outside it.
  const Case cases[] = {
      {"locked layer", true, 0, 2},
      {"past the last cut", false, 0, 8},
      {"layer out of range", false, 3, 2},
      {"negative layer", false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a"}, {8});
    ed.document.LayerAt(0)->locked = c.lock;
    ed.activeLayer = c.layer;
    ed.playhead = c.playhead;
    const auto before = AllExposures(ed);
    // Exposures alone would not show a cel that was made but never placed, so the slot count is
    // compared too.
    const std::int32_t slots = ed.document.CelSlotCount();
    EXPECT_EQ(ed.CelForDrawing(), nullptr);
    EXPECT_EQ(AllExposures(ed), before);
    EXPECT_EQ(ed.document.CelSlotCount(), slots);
  }
}

TEST(Editor, AdoptDocLeavesNothingPointingIntoTheOldFilm) {
  Editor ed;
  CanvasDamage damage;
  std::uint8_t changed = 1;
  ed.damage = &damage;
  ed.changed = &changed;
  BuildFilm(ed, {"a", "b", "c"}, {8});
  PutCel(ed, 0, 2, {0, 1});
  ed.activeLayer = 2;
  ed.playhead = 3;
  DabAt(ed, 2, 2);
  ASSERT_GT(ed.history.Count(), 0);
  ed.CutFrames({2, 3, 0, 4}, false);
  ed.playhead = 6;
  ed.strokeCel = ed.CelForDrawing();  // armed: a new cel with a fill behind it
  ASSERT_TRUE(ed.pendingNewCel);
  // Set again just before the adoption, so the 0 expected below must come from AdoptDoc and not
  // from the edits above.
  changed = 1;

  Document smaller(16, 16);
  // One layer and no cuts: the old active layer 2 and playhead 6 would both lie outside this
  // document.
  smaller.AddLayer("only");
  ed.AdoptDoc(std::move(smaller));
  EXPECT_EQ(ed.strokeCel, nullptr);
  EXPECT_EQ(ed.activeLayer, 0);
  EXPECT_EQ(ed.playhead, 0);
  EXPECT_EQ(ed.activeCut, 0);
  EXPECT_EQ(ed.history.Count(), 0);
  EXPECT_FALSE(ed.pendingNewCel);
  EXPECT_FALSE(ed.pendingDetached);
  EXPECT_EQ(ed.fillBehindCel, -1);
  EXPECT_EQ(ed.clipLayers, 0);
  EXPECT_TRUE(ed.clipCels.empty());
  EXPECT_TRUE(ed.workMask.empty());
  EXPECT_EQ(damage.redraw, 1);
  EXPECT_EQ(changed, 0);
  FrameBlock pasted;
  ed.PasteFrames(&pasted);  // the old clipboard named cels of the old film
  EXPECT_EQ(pasted, FrameBlock{});

  // Even a document without layers leaves the active layer at 0 rather than -1.
  ed.AdoptDoc(Document(16, 16));
  EXPECT_EQ(ed.activeLayer, 0);
}

}  // namespace
}  // namespace velmo::test
