// The Scenes card's structure edits: each one step that undo and redo turn exactly, edits that
// cannot apply record nothing, and the menu's New Cut is the card's.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/scene_edits.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

// Two scenes: A (cuts a1, a2) and B (cut b1), each cut 4 frames, on one layer.
struct SceneFilm {
  Editor ed;
  // The editor keeps a pointer to this member, so the fixture has to stay where it was built. The
  // tests expect 1 after an edit that applied and 0 after one that was refused.
  std::uint8_t changed = 0;
  SceneFilm() {
    Document doc(test::kFilmW, test::kFilmH);
    doc.AddLayer("ink");
    doc.AddScene("A");
    doc.AddScene("B");
    doc.AddCut("a1", 4, 0);
    doc.AddCut("a2", 4, 0);
    doc.AddCut("b1", 4, 1);
    doc.RecountFrames();
    ed.AdoptDoc(std::move(doc));
    // Wired up after AdoptDoc, so taking in the starting film cannot write to changed.
    ed.changed = &changed;
  }
  // "A[a1 a2] B[b1]" with the active cut starred and lengths other than 4 shown.
  std::string Shape() const {
    std::string s;
    const Document& d = ed.document;
    for (std::int32_t sc = 0; sc < d.SceneCount(); ++sc) {
      s += (sc ? " " : "") + d.scenes[std::size_t(sc)].name + "[";
      bool first = true;
      for (std::int32_t i = 0; i < d.CutCount(); ++i) {
        const Cut& c = *d.cuts[std::size_t(i)];
        // Cuts lie in one film-wide list and name their scene by index, so each scene picks out
        // its own here. i stays the film-wide index, which is what activeCut holds.
        if (c.scene != sc) continue;
        // An active a2 of 12 frames reads a2/12*, while an inactive cut of 4 frames reads as its
        // bare name.
        s += (first ? "" : " ") + c.name + (c.length != 4 ? "/" + std::to_string(c.length) : "") +
             (i == ed.activeCut ? "*" : "");
        first = false;
      }
      s += "]";
    }
    return s;
  }
};

// One row of either table below: edit runs with the cut at index active as the active one and
// returns whether it applied. The second test leaves label and after empty, since it compares with
// the shape from before the edit.
struct StructCase {
  const char* name;
  std::int32_t active;
  std::function<bool(Editor&)> edit;
  const char* label;
  const char* after;
};

TEST(SceneEdits, StructureEditsAreOneStepEachAndUndoExactly) {
  // A new cut goes to the end of the active cut's scene, a duplicate right after its source, and
  // both become active. A move at a scene's edge crosses into the neighbouring scene: b1 moved up
  // becomes the last cut of A, and B stays as an empty scene. Typed lengths are held to a range,
  // so 2000 becomes 999 and text that is no number becomes 1.
  const StructCase cases[] = {
      {"new cut in the first scene", 0, NewCutEdit, "New Cut", "A[a1 a2 04 \xC2\xB7 cut/12*] B[b1]"},
      {"new cut in the last scene", 2, NewCutEdit, "New Cut", "A[a1 a2] B[b1 04 \xC2\xB7 cut/12*]"},
      {"duplicate", 0, DuplicateCutEdit, "Duplicate Cut", "A[a1 04 \xC2\xB7 copy* a2] B[b1]"},
      {"new scene", 0, NewSceneEdit, "New Scene", "A[a1 a2] B[b1] SCENE 3[04 \xC2\xB7 cut/12*]"},
      {"move down within scene", 0, [](Editor& e) { return MoveActiveCutEdit(e, 1); }, "Move Cut", "A[a2 a1*] B[b1]"},
      {"move first of B up", 2, [](Editor& e) { return MoveActiveCutEdit(e, -1); }, "Move Cut", "A[a1 a2 b1*] B[]"},
      {"move last of A down", 1, [](Editor& e) { return MoveActiveCutEdit(e, 1); }, "Move Cut", "A[a1] B[a2* b1]"},
      {"rename scene", 0, [](Editor& e) { return RenameSceneEdit(e, 1, "Chase"); }, "Rename Scene",
       "A[a1* a2] Chase[b1]"},
      {"rename cut", 0, [](Editor& e) { return RenameCutEdit(e, 2, "b9"); }, "Rename Cut", "A[a1* a2] B[b9]"},
      {"typed length", 0, [](Editor& e) { return CommitTypedCutLength(e, 1, "2000"); }, "Cut Length",
       "A[a1* a2/999] B[b1]"},
      {"non-numeric length", 0, [](Editor& e) { return CommitTypedCutLength(e, 1, "abc"); }, "Cut Length",
       "A[a1* a2/1] B[b1]"},
  };
  for (const StructCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFilm f;
    f.ed.activeCut = c.active;
    const std::string before = f.Shape();
    ASSERT_TRUE(c.edit(f.ed));
    EXPECT_EQ(f.Shape(), c.after);
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(f.ed.history.Count(), 1);
    EXPECT_STREQ(f.ed.history.UndoLabel(), c.label);
    // The stored frame count has to follow the edit: with a2 at 999 frames the film is 4 + 999 + 4
    // = 1007 long.
    EXPECT_EQ(f.ed.document.frameCount, f.ed.document.FilmFrameCount());
    // Undo is handed the document alone, so the active cut is put back by hand; otherwise the star
    // in Shape could differ from the one in before.
    f.ed.activeCut = c.active;
    ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    EXPECT_EQ(f.Shape(), before);
    ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
  }
}

TEST(SceneEdits, EditsThatCannotApplyRecordNothing) {
  const StructCase cases[] = {
      {"first cut of the first scene up", 0, [](Editor& e) { return MoveActiveCutEdit(e, -1); }, "", ""},
      {"last cut of the last scene down", 2, [](Editor& e) { return MoveActiveCutEdit(e, 1); }, "", ""},
      {"rename scene to its name", 0, [](Editor& e) { return RenameSceneEdit(e, 0, "A"); }, "", ""},
      {"rename cut to its name", 0, [](Editor& e) { return RenameCutEdit(e, 0, "a1"); }, "", ""},
      {"typed length unchanged", 0, [](Editor& e) { return CommitTypedCutLength(e, 0, "4"); }, "", ""},
      {"scene out of range", 0, [](Editor& e) { return DeleteSceneEdit(e, 5); }, "", ""},
      // A change that fails halfway (a scene made, its cut refused) leaves nothing behind.
      {"half-made change", 0, [](Editor& e) {
         // AddScene succeeds, so the comparison is false and the callback reports failure after it
         // has already changed the document. The unchanged shape below shows that scene C was
         // taken out again.
         return ApplyStructureEdit(e, "New Scene", [](Editor& x) { return x.document.AddScene("C") == nullptr; });
       }, "", ""},
  };
  for (const StructCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFilm f;
    f.ed.activeCut = c.active;
    const std::string before = f.Shape();
    EXPECT_FALSE(c.edit(f.ed));
    EXPECT_EQ(f.Shape(), before);
    EXPECT_EQ(f.ed.history.Count(), 0);
    EXPECT_EQ(f.changed, 0);
  }
  // Two edits that apply, followed by one that is refused, on a single film: the count of 2 at the
  // end is the move and the first delete.
  SceneFilm f;
  f.ed.activeCut = 2;
  ASSERT_TRUE(MoveActiveCutEdit(f.ed, -1));  // scene B is empty now
  ASSERT_TRUE(DeleteSceneEdit(f.ed, 1));
  EXPECT_EQ(f.Shape(), "A[a1 a2 b1*]");
  EXPECT_FALSE(DeleteSceneEdit(f.ed, 0));  // the only scene stays
  EXPECT_EQ(f.ed.history.Count(), 2);
}

TEST(SceneEdits, DuplicateSharesTheDrawings) {
  SceneFilm f;
  // The cel is exposed on frames 0 to 2 of cut 0, layer 0; the copy must show the same cel id at
  // the same frame, not a new cel.
  const std::int32_t cel = test::PutCel(f.ed, 0, 0, {0, 1, 2});
  SetCameraKey(f.ed.document.CutAt(0)->cameraKeys, {2, 1, 2, 30, 20, kEaseBoth, 0.5f});
  ASSERT_TRUE(DuplicateCutEdit(f.ed));
  const Cut& copy = *f.ed.document.CutAt(1);
  EXPECT_EQ(f.ed.activeCut, 1);
  EXPECT_EQ(test::Shown(f.ed, 1, 0, 2), cel);
  ASSERT_EQ(copy.cameraKeys.size(), 1u);
  EXPECT_EQ(copy.cameraKeys[0].ease, kEaseBoth);
  // One cel behind both cuts: drawing on it shows in both.
  f.ed.document.CelById(std::uint32_t(cel))->raster.SetPixel(3, 3, 0xFF00FF00u);
  // The pixel was written through the id found before the duplicate and is read back through the
  // first cut's exposure, so both have to lead to the same raster.
  EXPECT_EQ(f.ed.document.CelById(std::uint32_t(test::Shown(f.ed, 0, 0, 0)))->raster.GetPixel(3, 3), 0xFF00FF00u);
}

TEST(SceneEdits, LengthDragCountsWholeStepsAndRecordsOneStep) {
  SceneFilm f;
  CutLengthDrag drag;
  BeginCutLengthDrag(f.ed, drag, 1);
  // A frame is 4 pixels of drag. The 2 pixels left over are carried into the next move rather than
  // dropped.
  EXPECT_TRUE(MoveCutLengthDrag(f.ed, drag, 10.0f));  // two frames, 2 px left over
  EXPECT_EQ(f.ed.document.CutAt(1)->length, 6);
  EXPECT_EQ(f.ed.document.FilmFrameCount(), 14);
  // The carried 2 and these -3 make -1, less than a whole step, so the length stays and the call
  // returns false.
  EXPECT_FALSE(MoveCutLengthDrag(f.ed, drag, -3.0f));  // -1 px in all: nothing
  EXPECT_EQ(f.ed.document.CutAt(1)->length, 6);
  // With the carried -1 this makes -5: one whole step back, from 6 frames to 5.
  EXPECT_TRUE(MoveCutLengthDrag(f.ed, drag, -4.0f));
  EXPECT_EQ(f.ed.document.CutAt(1)->length, 5);
  // The moves change the length live without touching the history; the step is recorded when the
  // drag ends.
  EXPECT_EQ(f.ed.history.Count(), 0);
  ASSERT_TRUE(EndCutLengthDrag(f.ed, drag));
  EXPECT_EQ(f.ed.history.Count(), 1);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Cut Length");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  // Undo goes back to the length at the start of the drag, not to the 6 it passed through.
  EXPECT_EQ(f.ed.document.CutAt(1)->length, 4);
  // Dragging far left stops at one frame.
  BeginCutLengthDrag(f.ed, drag, 0);
  // At 4 pixels a frame this asks for 100 frames fewer from a cut that has 4.
  MoveCutLengthDrag(f.ed, drag, -400.0f);
  EXPECT_EQ(f.ed.document.CutAt(0)->length, 1);
}

TEST(SceneEdits, UntickingACutShortensTheFilmWithoutAStep) {
  SceneFilm f;
  // The last of the film's 12 frames, inside b1, which covers frames 8 to 11.
  f.ed.playhead = 11;
  ASSERT_TRUE(SetCutIncluded(f.ed, 2, false));
  EXPECT_EQ(f.ed.document.FilmFrameCount(), 8);
  // Leaving out b1 ends the film at frame 7, so a playhead past that is pulled back to the new
  // last frame.
  EXPECT_EQ(f.ed.playhead, 7);
  EXPECT_EQ(f.changed, 1);
  EXPECT_EQ(f.ed.history.Count(), 0);
  // Asking for the state the cut already has returns false.
  EXPECT_FALSE(SetCutIncluded(f.ed, 2, false));
  ASSERT_TRUE(SetAllCutsIncluded(f.ed, true));
  EXPECT_EQ(f.ed.document.FilmFrameCount(), 12);
}

}  // namespace
}  // namespace velmo
