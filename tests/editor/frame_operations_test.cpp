/*
 * Runs the editor's frame and layer edits on a small film, then reads back which drawing a cut,
 * layer and frame show, with -1 for none. Blocks are written as first layer, end layer, first
 * frame, end frame, with both ends exclusive. Building the film and placing drawings add no undo
 * step, so a history count of 1 belongs to the edit under test. Most cases then undo that edit to
 * see that exposures, cut length or layer count come back with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "tests/editor/editor_film.h"

namespace velmo::test {
namespace {

TEST(FrameClipboard, CopyPasteCutAndUndo) {
  Editor ed;
  BuildFilm(ed, {"a", "b"}, {8});
  const std::int32_t a1 = PutCel(ed, 0, 1, {0, 1, 2, 3});

  // With false the block is only copied: four frames of one layer give four clipboard entries, all
  // the same id, and no undo step.
  ed.CutFrames({1, 2, 0, 4}, false);
  EXPECT_EQ(ed.clipLayers, 1);
  EXPECT_EQ(ed.clipCels, std::vector<std::int32_t>(4, a1));
  EXPECT_EQ(ed.history.Count(), 0);

  ed.activeLayer = 0;
  ed.playhead = 6;
  // The paste starts at the active layer and playhead. The returned block keeps its full width, 6
  // to 10, though the cut ends at 8, so only frames 6 and 7 receive a drawing.
  const FrameBlock pasted = ed.PasteFrames(&ed.frameBlock);
  EXPECT_EQ(pasted, (FrameBlock{0, 1, 6, 10}));
  EXPECT_EQ(ed.frameBlock, pasted);
  EXPECT_EQ(ed.document.CutAt(0)->length, 8);  // clipped, never grown
  EXPECT_EQ(Shown(ed, 0, 0, 7), a1);
  EXPECT_EQ(Shown(ed, 0, 0, 8), -1);
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "Paste Frames");
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(Shown(ed, 0, 0, 6), -1);

  ed.CutFrames({1, 2, 0, 4}, true);
  for (int f = 0; f < 4; ++f) EXPECT_EQ(Shown(ed, 0, 1, f), -1);
  EXPECT_STREQ(ed.history.UndoLabel(), "Cut Frames");
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(Shown(ed, 0, 1, 2), a1);

  // Taken after the undos, so the check compares against whatever the history holds now and not a
  // fixed number.
  const std::int32_t count = ed.history.Count();
  ed.CutFrames({0, 1, 5, 8}, true);  // nothing there
  EXPECT_EQ(ed.history.Count(), count);
}

// A clipboard outlives the drawings it names when one goes from the film after the copy: the
// paste leaves those frames as they were rather than point them at nothing.
TEST(FrameClipboard, APasteSkipsADrawingTheFilmNoLongerHas) {
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  const std::int32_t x = PutCel(ed, 0, 0, {0, 1, 5});
  ed.CutFrames({0, 1, 0, 2}, false);
  // Frame 5 already shows x, so a paste that cleared the frame instead of skipping it would read
  // -1 below and fail.
  ed.clipCels[1] = x + 40;  // a drawing gone since
  ed.playhead = 4;
  ed.PasteFrames(nullptr);
  EXPECT_EQ(Shown(ed, 0, 0, 4), x);
  EXPECT_EQ(Shown(ed, 0, 0, 5), x) << "the frame was pointed at a drawing the film does not have";
  EXPECT_EQ(ed.history.Count(), 1);
}

TEST(FrameClipboard, PastingAnEmptyCellEmptiesTheFrame) {
  Editor ed;
  BuildFilm(ed, {"a"}, {8});
  const std::int32_t x = PutCel(ed, 0, 0, {1, 4});
  // An empty frame is copied as -1 and pasted as such: frame 4 loses its drawing, unlike a missing
  // drawing, which is skipped.
  ed.CutFrames({0, 1, 0, 2}, false);  // [-1, x]
  ed.playhead = 4;
  ed.PasteFrames(nullptr);
  EXPECT_EQ(Shown(ed, 0, 0, 4), -1);
  EXPECT_EQ(Shown(ed, 0, 0, 5), x);

  Editor fresh;
  BuildFilm(fresh, {"a"}, {8});
  EXPECT_EQ(fresh.PasteFrames(nullptr), FrameBlock{});
  EXPECT_EQ(fresh.history.Count(), 0);

  // The block spans 2^40 cells, a product that wraps to 0 in 32 bits, so a size check has to
  // multiply in a wider type.
  fresh.CutFrames({0, 1 << 20, 0, 1 << 20}, true);  // absurd block: refused, nothing allocated
  EXPECT_EQ(fresh.clipLayers, 0);
  EXPECT_TRUE(fresh.clipCels.empty());
  EXPECT_EQ(fresh.history.Count(), 0);
}

struct RetimeCase {
  const char* name;
  std::vector<int> runs;  // cel index per frame (-1 empty), over the cut's length
  std::int32_t n;
  // Its size is also the cut length expected after the retime.
  std::vector<int> expected;
  const char* label;
};

TEST(ExposeOn, RetimesEveryRunAndGrowsButNeverShrinksTheCut) {
  // Each run becomes n frames. Three runs on fours need 12 frames, so a cut of 6 grows; two runs
  // on ones need 2, so the cut stays at 6 and the last drawing holds the rest. A blank between
  // drawings counts as a run: three runs on threes make 9.
  const RetimeCase cases[] = {
      {"twos", {0, 0, 1, 1, 1, 2}, 2, {0, 0, 1, 1, 2, 2}, "Expose On Twos"},
      {"fours grow the cut", {0, 0, 1, 1, 1, 2}, 4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, "Expose On N"},
      {"ones hold the tail", {0, 0, 0, 1, 1, 1}, 1, {0, 1, 1, 1, 1, 1}, "Expose On Ones"},
      {"outer blanks dropped, inner kept", {-1, 0, -1, -1, 1, -1}, 3, {0, 0, 0, -1, -1, -1, 1, 1, 1},
       "Expose On Threes"},
  };
  for (const RetimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a"}, {int(c.runs.size())});
    std::vector<std::int32_t> ids;
    // An empty frame list makes the drawing without showing it anywhere; the loop below exposes it
    // directly on the track, outside the history.
    for (int i = 0; i < 3; ++i) ids.push_back(PutCel(ed, 0, 0, {}));
    for (std::size_t f = 0; f < c.runs.size(); ++f)
      if (c.runs[f] >= 0) ed.document.CutAt(0)->Track(0)->Expose(std::int32_t(f), std::uint32_t(ids[c.runs[f]]));
    ed.ExposeOn(c.n);
    EXPECT_EQ(ed.document.CutAt(0)->length, std::int32_t(c.expected.size()));
    for (std::size_t f = 0; f < c.expected.size(); ++f)
      EXPECT_EQ(Shown(ed, 0, 0, std::int32_t(f)), c.expected[f] < 0 ? -1 : ids[c.expected[f]]) << "frame " << f;
    ASSERT_EQ(ed.history.Count(), 1);
    EXPECT_STREQ(ed.history.At(0)->Label(), c.label);
    EXPECT_EQ(ed.history.Undo(ed.document), kOk);
    // The length returns with the same single undo, so growing the cut is part of the retime step.
    EXPECT_EQ(ed.document.CutAt(0)->length, std::int32_t(c.runs.size()));
  }
}

TEST(NewCel, FillsTheGapBehindAsOneStep) {
  Editor ed;
  BuildFilm(ed, {"a", "b", "c"}, {8});
  const std::int32_t x = PutCel(ed, 0, 2, {0});
  ed.activeLayer = 2;
  ed.playhead = 4;
  ed.NewCel(false);
  const std::int32_t made = Shown(ed, 0, 2, 4);
  // Stops here on -1, since the next line dereferences the cel looked up by this id.
  ASSERT_GE(made, 0);
  EXPECT_EQ(ed.document.CelAt(made)->name, "C5");
  for (int f : {1, 2, 3}) EXPECT_EQ(Shown(ed, 0, 2, f), x);
  ASSERT_EQ(ed.history.Count(), 1);
  EXPECT_STREQ(ed.history.At(0)->Label(), "New Cel");

  ed.NewCel(true);  // on a drawn frame: a copy of the previous drawing, no fill
  ASSERT_EQ(ed.history.Count(), 2);
  EXPECT_STREQ(ed.history.At(1)->Label(), "Expose Cel");
  EXPECT_EQ(ed.CurrentCel()->raster.GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  // The second undo clears frames 1 to 3 along with frame 4, which shows the fill shares the new
  // cel's step.
  for (int f : {1, 2, 3, 4}) EXPECT_EQ(Shown(ed, 0, 2, f), -1);
}

TEST(RemoveKey, EmptiesTheWholeHoldButKeepsTheCel) {
  Editor ed;
  BuildFilm(ed, {"a"}, {10});
  const std::int32_t x = PutCel(ed, 0, 0, {3, 4, 5, 6, 7});
  // The playhead sits inside the hold, so the removal has to reach back to frame 3 as well as on
  // to frame 7.
  ed.playhead = 5;
  ed.RemoveKey();
  for (int f = 3; f <= 7; ++f) EXPECT_EQ(Shown(ed, 0, 0, f), -1);
  EXPECT_NE(ed.document.CelAt(x), nullptr);
  EXPECT_STREQ(ed.history.UndoLabel(), "Remove Key");
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(Shown(ed, 0, 0, 7), x);
}

TEST(DuplicateLayer, OneCopyPerDrawingWithHoldsAndReuse) {
  Editor ed;
  BuildFilm(ed, {"bg", "ink", "top"}, {10});
  const std::int32_t a = PutCel(ed, 0, 1, {0, 1, 2, 3, 8}, "A");
  ed.document.LayerAt(1)->opacity = 0.5f;
  ed.DuplicateLayer(1);
  ASSERT_EQ(ed.document.LayerCount(), 4);
  const Layer* copy = ed.document.LayerAt(2);
  EXPECT_EQ(copy->name, "ink copy");
  EXPECT_FLOAT_EQ(copy->opacity, 0.5f);
  EXPECT_EQ(ed.document.LayerAt(3)->name, "top");
  EXPECT_EQ(ed.activeLayer, 2);
  // The copy needs its own drawing, yet one drawing used on five frames must stay one: frame 8,
  // after a gap, shows the same new id as frames 0 to 3.
  const std::int32_t dup = Shown(ed, 0, 2, 0);
  ASSERT_GE(dup, 0);
  EXPECT_NE(dup, a);
  EXPECT_EQ(ed.document.CelAt(dup)->name, "A");
  for (int f : {0, 1, 2, 3, 8}) EXPECT_EQ(Shown(ed, 0, 2, f), dup) << f;
  EXPECT_EQ(Shown(ed, 0, 2, 5), -1);
  EXPECT_STREQ(ed.history.UndoLabel(), "Duplicate Layer");
  EXPECT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.LayerCount(), 3);

  // A locked layer is not duplicated, so the count stays at 3.
  ed.document.LayerAt(0)->locked = true;
  ed.DuplicateLayer(0);
  EXPECT_EQ(ed.document.LayerCount(), 3);
}

}  // namespace
}  // namespace velmo::test
