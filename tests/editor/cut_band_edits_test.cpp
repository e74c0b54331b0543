/*
 * Checks two edits on whole cuts, moving a cut within the film and dragging its length, along with
 * the undo steps they leave. Both name the cut by its id, which stays the same while its position
 * changes. A move is recorded at once, whereas a length drag changes the document live through
 * SetCutLengthLive and is recorded only by CommitCutLength at the end.
 */
#include "editor/cut_band_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "model/document.h"

namespace velmo {
namespace {

// Two scenes: "A" holds cuts 01 (4 frames) and 02 (6), "B" holds 03 (2).
void ThreeCutFilm(Editor& ed) {
  Document doc(16, 12);
  doc.AddLayer("a");
  doc.AddScene("A");
  doc.AddScene("B");
  doc.AddCut("01", 4, 0);
  doc.AddCut("02", 6, 0);
  doc.AddCut("03", 2, 1);
  doc.RecountFrames();
  ed.AdoptDoc(std::move(doc));
}

// The cuts in film order as "name/scene".
std::vector<std::string> CutOrder(const Document& doc) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < doc.CutCount(); ++i)
    out.push_back(doc.CutAt(i)->name + "/" + std::to_string(doc.CutAt(i)->scene));
  return out;
}

TEST(CutBand, MovingACutIsOneStepAndTakesTheSceneItLandsIn) {
  // A move past either end is refused, not clamped: step 3 from index 0 would be index 3, and the
  // last index is 2.
  const struct {
    const char* cut;
    std::int32_t step;
    bool moved;
    std::vector<std::string> order;
  } kCases[] = {
      {"01", 1, true, {"02/0", "01/0", "03/1"}},
      {"02", 1, true, {"01/0", "03/1", "02/1"}},  // lands among scene B's cuts
      {"01", -1, false, {"01/0", "02/0", "03/1"}},
      {"03", 1, false, {"01/0", "02/0", "03/1"}},
      {"01", 3, false, {"01/0", "02/0", "03/1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.cut) + " by " + std::to_string(c.step));
    Editor ed;
    ThreeCutFilm(ed);
    const std::vector<std::string> before = CutOrder(ed.document);
    ed.playhead = 11;  // the last frame
    // Looked up by name because the move takes an id; the film ends at 4 + 6 + 2 = 12 frames
    // whatever the order.
    std::uint32_t id = 0;
    for (std::int32_t i = 0; i < ed.document.CutCount(); ++i)
      if (ed.document.CutAt(i)->name == c.cut) id = ed.document.CutAt(i)->id;
    EXPECT_EQ(MoveCutInFilm(ed, id, c.step), c.moved);
    EXPECT_EQ(CutOrder(ed.document), c.order);
    EXPECT_EQ(ed.document.FilmFrameCount(), 12);
    EXPECT_EQ(ed.history.Count(), c.moved ? 1 : 0);
    if (!c.moved) continue;
    EXPECT_STREQ(ed.history.UndoLabel(), "Move Cut");
    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    EXPECT_EQ(CutOrder(ed.document), before);
    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(CutOrder(ed.document), c.order);
  }
}

TEST(CutBand, ALengthDragIsOneStepOnlyWhenTheLengthChanged) {
  Editor ed;
  ThreeCutFilm(ed);
  const std::uint32_t id = ed.document.CutAt(1)->id;
  ed.playhead = 11;
  EXPECT_TRUE(SetCutLengthLive(ed, id, 9));
  EXPECT_TRUE(SetCutLengthLive(ed, id, 2));
  // 4 + 2 + 2 = 8 frames, so the last valid playhead is 7 and the old 11 is pulled back.
  EXPECT_EQ(ed.document.FilmFrameCount(), 8);
  EXPECT_EQ(ed.playhead, 7) << "the playhead stays inside the shorter film";
  EXPECT_EQ(ed.history.Count(), 0) << "nothing is recorded while dragging";
  // The 6 is the length before the drag. The live calls leave no record of it, so the caller has
  // to keep it and pass it in for undo to restore.
  EXPECT_TRUE(CommitCutLength(ed, id, 6));
  EXPECT_EQ(ed.history.Count(), 1);
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);
  EXPECT_EQ(ed.document.CutAt(1)->length, 6);

  // Dragged back to where it started: no step. Past the limit: clamped.
  EXPECT_TRUE(SetCutLengthLive(ed, id, 3));
  EXPECT_TRUE(SetCutLengthLive(ed, id, 6));
  // The commit compares the current length with the starting one, so a drag through 3 and back to
  // 6 adds nothing.
  EXPECT_FALSE(CommitCutLength(ed, id, 6));
  EXPECT_TRUE(SetCutLengthLive(ed, id, 5000));
  EXPECT_EQ(ed.document.CutAt(1)->length, kMaxCutFrames);
}

}  // namespace
}  // namespace velmo
