// The dope sheet's ripple, column, block and key edits: each one undo step that undo and redo
// turn back and forth exactly, and locked layers never change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/camera_audio_edits.h"
#include "editor/key_drag.h"
#include "editor/timeline_edits.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

using test::AllExposures;
using test::BuildFilm;
using test::PutCel;
using test::Shown;

// Three layers, a to c at indexes 0 to 2, with one cut for each length given. A test places its
// cels, calls Mark, makes one edit and then calls ExpectOneStep. Mark has to come after the last
// cel is placed, or undo would be compared with an older film.
struct TimelineFilm {
  Editor ed;
  std::vector<std::vector<std::uint32_t>> before;
  std::int32_t lengthBefore = 0;
  TimelineFilm(std::initializer_list<int> cuts = {8}) { BuildFilm(ed, {"a", "b", "c"}, cuts); }
  void Mark() {
    before = AllExposures(ed);
    lengthBefore = ed.document.CutAt(0)->length;
  }
  // One step pushed; undo gives the film as marked, redo the film as edited.
  void ExpectOneStep(const char* label, std::uint32_t pushesBefore) {
    // Undo and redo do not count as pushes, so a test that checks two edits in a row passes 0 and
    // then 1.
    EXPECT_EQ(ed.history.PushCount(), pushesBefore + 1);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(ed.history.UndoLabel(), nullptr);
    EXPECT_STREQ(ed.history.UndoLabel(), label);
    const auto after = AllExposures(ed);
    const std::int32_t lengthAfter = ed.document.CutAt(0)->length;
    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    EXPECT_EQ(AllExposures(ed), before);
    EXPECT_EQ(ed.document.CutAt(0)->length, lengthBefore);
    // Ending on redo leaves the edit in place, so a test can go on from the edited film.
    ASSERT_EQ(ed.history.Redo(ed.document), kOk);
    EXPECT_EQ(AllExposures(ed), after);
    EXPECT_EQ(ed.document.CutAt(0)->length, lengthAfter);
  }
};

// Draws a track as text, one character a frame: '.' for an empty frame, otherwise 'A' plus the cel
// id. Ids run across the whole film, so the second cel made is B on whichever layer it lies. Only
// frames inside the cut's length are drawn; cells hidden past its end have to be checked with
// Shown.
std::string Row(const Editor& ed, std::int32_t cut, std::int32_t layer) {
  std::string s;
  for (std::int32_t f = 0; f < ed.document.CutAt(cut)->length; ++f) {
    const std::int32_t c = Shown(ed, cut, layer, f);
    s += c < 0 ? '.' : char('A' + c);
  }
  return s;
}

TEST(TimelineEdits, InsertFrameBeforeLastDrawingGrowsCutAndUndoShrinksIt) {
  TimelineFilm f({4});
  PutCel(f.ed, 0, 0, {0, 1});
  PutCel(f.ed, 0, 0, {3});
  EXPECT_EQ(Row(f.ed, 0, 0), "AA.B");
  f.Mark();
  // Opening frame 1 moves A's second cell to 2 and B from 3 to 4. Frame 4 lies outside a 4-frame
  // cut, so the cut grows to 5 and the film's frame count follows.
  ASSERT_TRUE(InsertFrameAt(f.ed, 0, 1));
  EXPECT_EQ(Row(f.ed, 0, 0), "A.A.B");
  EXPECT_EQ(f.ed.document.FilmFrameCount(), 5);
  f.ExpectOneStep("Insert Frame", 0);
}

// Nothing lies at or after frame 3, so there is nothing to move; the call reports false and leaves
// no step.
TEST(TimelineEdits, InsertFrameAfterLastDrawingPushesNothing) {
  TimelineFilm f({6});
  PutCel(f.ed, 0, 0, {0, 1});
  EXPECT_FALSE(InsertFrameAt(f.ed, 0, 3));
  EXPECT_EQ(f.ed.history.PushCount(), 0u);
}

// The track is "A.BB.." and column 1 is empty. Removing it pulls B one frame earlier, and the
// freed frame at the end stays as an empty cell instead of shortening the cut.
TEST(TimelineEdits, DeleteColumnPullsLaterDrawingsAndKeepsLength) {
  TimelineFilm f({6});
  PutCel(f.ed, 0, 0, {0});
  PutCel(f.ed, 0, 0, {2, 3});
  f.Mark();
  ASSERT_TRUE(DeleteColumn(f.ed, 1));
  EXPECT_EQ(Row(f.ed, 0, 0), "ABB...");
  EXPECT_EQ(f.ed.document.CutAt(0)->length, 6);
  f.ExpectOneStep("Delete Column", 0);
}

// The unlocked layer moves one frame later while the locked one holds still. Its last cell was
// empty, so nothing falls off the end and the cut keeps its 6 frames.
TEST(TimelineEdits, InsertColumnLeavesLockedLayersUntouched) {
  TimelineFilm f({6});
  PutCel(f.ed, 0, 0, {0, 1});
  PutCel(f.ed, 0, 1, {0, 1});
  f.ed.document.LayerAt(1)->locked = true;
  f.Mark();
  ASSERT_TRUE(InsertColumn(f.ed, 0, false));
  EXPECT_EQ(Row(f.ed, 0, 0), ".AA...");
  EXPECT_EQ(Row(f.ed, 0, 1), "BB....");
  f.ExpectOneStep("Insert Column", 0);
}

TEST(TimelineEdits, DeleteFrameEmptiesOneCellAndEmptyCellPushesNothing) {
  TimelineFilm f({4});
  PutCel(f.ed, 0, 2, {0, 1, 2});
  f.Mark();
  // The empty cell is tried first, so the count of 0 passed below also proves that this refusal
  // pushed nothing.
  EXPECT_FALSE(DeleteFrameAt(f.ed, 2, 3));
  ASSERT_TRUE(DeleteFrameAt(f.ed, 2, 1));
  // Unlike deleting a column, this leaves a hole: the cell on frame 2 does not move up.
  EXPECT_EQ(Row(f.ed, 0, 2), "A.A.");
  f.ExpectOneStep("Delete Frame", 0);
}

TEST(TimelineEdits, DeleteSelectedFramesSpansCutsInOneStepAndSkipsLockedLayers) {
  TimelineFilm f({3, 3});
  PutCel(f.ed, 0, 0, {1, 2});
  PutCel(f.ed, 1, 0, {0, 1});
  PutCel(f.ed, 0, 1, {1, 2});
  f.ed.document.LayerAt(1)->locked = true;
  f.Mark();
  // The block is first layer, end layer, first frame, end frame, with both ends left out and
  // frames counted over the film. Here that is layers 0 and 1, film frames 2 and 3: the last frame
  // of the first cut and the first of the second.
  ASSERT_TRUE(DeleteFrames(f.ed, SheetBlock{0, 2, 2, 4}));
  EXPECT_EQ(Row(f.ed, 0, 0), ".A.");
  EXPECT_EQ(Row(f.ed, 1, 0), ".B.");
  EXPECT_EQ(Row(f.ed, 0, 1), ".CC");  // locked: kept
  f.ExpectOneStep("Delete Frames", 0);
}

// The layers and frames fields are offsets from the source block, not a target position.
struct DropCase {
  const char* name;
  SheetBlock source;
  std::int32_t layers, frames;
  bool copy;
  DropVerdict verdict;
};

// Layer 0 holds "AA.." and layer 1 "B...". Moving the block one frame later reaches frames 1 and
// 2; frame 1 is its own and is vacated, so the drop is clean. A copy keeps its source, so the same
// offset finds frame 1 occupied and has to shove. An offset of 3 reaches frames 3 and 4, and frame
// 4 belongs to the second cut.
TEST(TimelineEdits, BlockDropVerdicts) {
  const DropCase cases[] = {
      {"no offset", {0, 1, 0, 2}, 0, 0, false, DropVerdict::kRefused},
      {"clean to empty layer", {0, 1, 0, 2}, 2, 0, false, DropVerdict::kClean},
      {"onto itself one later, free beyond", {0, 1, 0, 2}, 0, 1, false, DropVerdict::kClean},
      {"onto occupied layer", {0, 1, 0, 2}, 1, 0, false, DropVerdict::kShove},
      {"copy onto its own cells", {0, 1, 0, 2}, 0, 1, true, DropVerdict::kShove},
      {"past the top layer", {0, 1, 0, 2}, 3, 0, false, DropVerdict::kRefused},
      {"across a cut boundary", {0, 1, 0, 2}, 0, 3, false, DropVerdict::kRefused},
  };
  TimelineFilm f({4, 4});
  PutCel(f.ed, 0, 0, {0, 1});
  PutCel(f.ed, 0, 1, {0});
  for (const DropCase& c : cases)
    EXPECT_EQ(JudgeBlockDrop(f.ed.document, BlockDrop{c.source, c.layers, c.frames, c.copy}), c.verdict) << c.name;
  f.ed.document.LayerAt(2)->locked = true;
  // This is the drop that was clean above; only the lock on its target layer changed.
  EXPECT_EQ(JudgeBlockDrop(f.ed.document, BlockDrop{{0, 1, 0, 2}, 2, 0, false}), DropVerdict::kRefused);
}

TEST(TimelineEdits, BlockMoveOntoOccupiedLayerShovesItInOneStep) {
  TimelineFilm f({6});
  PutCel(f.ed, 0, 0, {0, 1});
  PutCel(f.ed, 0, 1, {0});
  f.Mark();
  // The block takes frames 0 and 1 of layer 1, and B, which was on frame 0, is pushed to frame 2
  // instead of being overwritten.
  ASSERT_TRUE(DropBlock(f.ed, BlockDrop{{0, 1, 0, 2}, 1, 0, false}));
  EXPECT_EQ(Row(f.ed, 0, 0), "......");
  EXPECT_EQ(Row(f.ed, 0, 1), "AAB...");
  f.ExpectOneStep("Move Frames to Layer", 0);
  EXPECT_FALSE(DropBlock(f.ed, BlockDrop{{0, 1, 0, 2}, 0, 5, false}));  // refused: past the cut
}

TEST(TimelineEdits, RetimeKeyStopsOneFrameAfterPreviousDrawingAndUndoes) {
  TimelineFilm f({8});
  PutCel(f.ed, 0, 0, {0, 1, 2});
  PutCel(f.ed, 0, 0, {3, 4});
  f.Mark();
  KeyDrag d;
  ASSERT_TRUE(BeginRetime(f.ed.document, d, 0, 0, 3));
  // Updates take the frame wanted, not a distance. A target of -4 is held at 1, because the
  // previous drawing must keep at least frame 0.
  UpdateKeyDrag(f.ed, d, -4);
  EXPECT_EQ(Row(f.ed, 0, 0), "ABBBB...");
  // B's hold ended before frame 5, so at 5 only a one-frame hold is left, and A stretches over the
  // cells B gave up.
  UpdateKeyDrag(f.ed, d, 5);
  EXPECT_EQ(Row(f.ed, 0, 0), "AAAAAB..");  // the hold keeps its end
  ASSERT_TRUE(CommitKeyDrag(f.ed, d));
  f.ExpectOneStep("Retime Key", 0);
}

// The hold covers frames 0 and 1. Dragged to 5 it has no frames left before its old end, so it
// keeps one. An update changes the film at once, which is why cancelling has to put the cells
// back.
TEST(TimelineEdits, RetimeKeyPastItsOwnEndLeavesOneFrameHold) {
  TimelineFilm f({8});
  PutCel(f.ed, 0, 0, {0, 1});
  KeyDrag d;
  ASSERT_TRUE(BeginRetime(f.ed.document, d, 0, 0, 0));
  UpdateKeyDrag(f.ed, d, 5);
  EXPECT_EQ(Row(f.ed, 0, 0), ".....A..");
  CancelKeyDrag(f.ed, d);
  EXPECT_EQ(Row(f.ed, 0, 0), "AA......");
  EXPECT_EQ(f.ed.history.PushCount(), 0u);
}

// One track [A x6, B x8, empty...] in a 22-frame cut: the cells past the retime's snapshot (B's
// hold, when A is dragged) are no part of the drag, so no release, undo, redo or cancel touches them.
struct RetimeCase {
  const char* name;
  std::int32_t key;
  std::vector<std::int32_t> path;  // the key frames the drag passes through, in order
  bool cancel;
  const char* row;  // the track while the button is still held
};

// Retiming moves the key while its hold keeps its end: A dragged from 0 to 4 still ends before
// frame 6. The previous drawing follows the key only as far as the cells the dragged hold had.
// With B dragged from 6 to 16, A fills up to frame 13, frames 14 and 15 stay empty and B keeps one
// frame.
TEST(TimelineEdits, RetimeTouchesOnlyItsOwnCellsAndUndoesExactly) {
  const char* kStart = "AAAAAABBBBBBBB........";
  const RetimeCase cases[] = {
      {"click without moving", 0, {0}, false, kStart},
      {"first key right", 0, {4}, false, "....AABBBBBBBB........"},
      {"first key out and back", 0, {5, 2, 0}, false, kStart},
      {"second key left", 6, {3}, false, "AAABBBBBBBBBBB........"},
      {"second key right", 6, {9}, false, "AAAAAAAAABBBBB........"},
      {"second key past its end", 6, {16}, false, "AAAAAAAAAAAAAA..B....."},
      {"cancelled", 0, {4}, true, "....AABBBBBBBB........"},
      {"cancelled after the next drawing moved", 6, {10}, true, "AAAAAAAAAABBBB........"},
  };
  for (const RetimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TimelineFilm f({22});
    PutCel(f.ed, 0, 0, {0, 1, 2, 3, 4, 5});
    PutCel(f.ed, 0, 0, {6, 7, 8, 9, 10, 11, 12, 13});
    ASSERT_EQ(Row(f.ed, 0, 0), kStart);
    f.Mark();
    KeyDrag d;
    ASSERT_TRUE(BeginRetime(f.ed.document, d, 0, 0, c.key));
    for (std::int32_t n : c.path) UpdateKeyDrag(f.ed, d, n);
    // Checked before release, since the drag shows its result while it is under way.
    EXPECT_EQ(Row(f.ed, 0, 0), c.row);
    if (c.cancel) {
      CancelKeyDrag(f.ed, d);
    } else if (std::string(c.row) == kStart) {
      EXPECT_FALSE(CommitKeyDrag(f.ed, d));  // ended where it began: no step
    } else {
      ASSERT_TRUE(CommitKeyDrag(f.ed, d));
      f.ExpectOneStep("Retime Key", 0);
      // ExpectOneStep ends on the edited film, so one more undo brings this branch to the same
      // start state as the others for the shared checks below.
      ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
    }
    EXPECT_EQ(Row(f.ed, 0, 0), kStart);
    EXPECT_EQ(AllExposures(f.ed), f.before);
    EXPECT_EQ(f.ed.document.CutAt(0)->length, 22);
    if (c.cancel || std::string(c.row) == kStart) {
      EXPECT_EQ(f.ed.history.PushCount(), 0u);
    }
  }
}

struct HoldCase {
  const char* name;
  // Also sets the cut's length, so the next drawing always ends on the cut's last frame.
  std::int32_t nextLength;  // frames of the next drawing, after a gap of 3
  std::int32_t grow;
  const char* row;
};

// A holds frames 0 and 1, and B starts at 5. Growing by 2 only uses the gap. Growing by 5 ends A
// before frame 7: a three-frame B gives up its first two frames and keeps frame 7, while a
// one-frame B cannot shrink and moves from 5 to 7. That last case also grows the cut from 6 frames
// to 8.
TEST(TimelineEdits, HoldExtensionAbsorbsGapsThenShoves) {
  const HoldCase cases[] = {
      {"two into a gap of three", 3, 2, "AAAA.BBB"},
      {"five: next drawing starts later, ends in place", 3, 5, "AAAAAAAB"},
      {"five: a one-frame drawing is pushed", 1, 5, "AAAAAAAB"},
  };
  for (const HoldCase& c : cases) {
    TimelineFilm f({2 + 3 + c.nextLength});
    PutCel(f.ed, 0, 0, {0, 1});
    // Makes B without exposing it; the loop then places cel id 1 from frame 5 on.
    PutCel(f.ed, 0, 0, {});
    for (int i = 0; i < c.nextLength; ++i) f.ed.document.CutAt(0)->Track(0)->Expose(5 + i, 1);
    f.Mark();
    KeyDrag d;
    ASSERT_TRUE(BeginHoldResize(f.ed.document, d, 0, 0, 0)) << c.name;
    // The value is the frame just after the hold, so 2 means no change from where it began.
    UpdateKeyDrag(f.ed, d, 2 + c.grow);
    EXPECT_EQ(Row(f.ed, 0, 0), c.row) << c.name;
    ASSERT_TRUE(CommitKeyDrag(f.ed, d));
    f.ExpectOneStep("Resize Hold", 0);
  }
}

// A cut shortened to 8 frames over a track that goes on: H on frames 11-12 lies past its end,
// unseen. A hold drag keeps those cells whatever it does inside the cut, and one that grows the
// cut over them and comes back leaves them as they were.
TEST(TimelineEdits, HoldResizeKeepsTheCellsPastAShortenedCutsEnd) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> path;  // the hold ends the drag passes through
    const char* row;
  };
  const Case cases[] = {
      {"grown inside the cut", {4}, "AAAA...."},
      {"shrunk", {1}, "A......."},
      {"over them and back", {12, 2}, "AA......"},
      {"over them, then inside the cut", {12, 6}, "AAAAAA.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimelineFilm f({8});
    PutCel(f.ed, 0, 0, {0, 1});
    // Frames 10 and 11 counted from 0 are the 11-12 of the note above, which counts from 1.
    const std::int32_t hidden = PutCel(f.ed, 0, 0, {10, 11});
    f.Mark();
    KeyDrag d;
    ASSERT_TRUE(BeginHoldResize(f.ed.document, d, 0, 0, 0));
    for (std::int32_t end : c.path) UpdateKeyDrag(f.ed, d, end);
    // "AA......" is the track as it began, so that case must commit nothing and return false.
    const bool moved = std::string(c.row) != "AA......";
    EXPECT_EQ(CommitKeyDrag(f.ed, d), moved);
    EXPECT_EQ(Row(f.ed, 0, 0), c.row);
    // The length must be back at 8 even when the path went out to 12, so growth made during a drag
    // lasts only while the hold needs it.
    EXPECT_EQ(f.ed.document.CutAt(0)->length, 8);
    EXPECT_EQ(Shown(f.ed, 0, 0, 10), hidden);
    EXPECT_EQ(Shown(f.ed, 0, 0, 11), hidden);
    if (moved) f.ExpectOneStep("Resize Hold", 0);
    else EXPECT_EQ(AllExposures(f.ed), f.before);
  }
}

// The same shortened cut: a key retimed towards the drawing hidden past the end stops on the
// cut's last frame, and the hidden cells stay.
TEST(TimelineEdits, RetimeStopsAtTheCutsEndBeforeHiddenCells) {
  TimelineFilm f({8});
  PutCel(f.ed, 0, 0, {0, 1});
  const std::int32_t hidden = PutCel(f.ed, 0, 0, {10, 11});
  f.Mark();
  KeyDrag d;
  ASSERT_TRUE(BeginRetime(f.ed.document, d, 0, 0, 0));
  // The hidden drawing starts at 10, so stopping just before it would give frame 9. The cut's end
  // comes first and holds the key at 7.
  UpdateKeyDrag(f.ed, d, 12);
  EXPECT_EQ(Row(f.ed, 0, 0), ".......A");
  EXPECT_EQ(Shown(f.ed, 0, 0, 10), hidden);
  ASSERT_TRUE(CommitKeyDrag(f.ed, d));
  f.ExpectOneStep("Retime Key", 0);
  // Read after the undo and redo inside ExpectOneStep, so the hidden cells have survived both.
  EXPECT_EQ(Shown(f.ed, 0, 0, 11), hidden);
}

// A refused start leaves the drag inactive, for retiming and hold resizing alike.
TEST(TimelineEdits, KeyDragOnLockedLayerNeverStarts) {
  TimelineFilm f({4});
  PutCel(f.ed, 0, 0, {0});
  f.ed.document.LayerAt(0)->locked = true;
  KeyDrag d;
  EXPECT_FALSE(BeginRetime(f.ed.document, d, 0, 0, 0));
  EXPECT_FALSE(BeginHoldResize(f.ed.document, d, 0, 0, 0));
  EXPECT_FALSE(d.Active());
}

TEST(TimelineEdits, CopyKeyToLayerLeavesSourceAndMoveShovesTarget) {
  TimelineFilm f({6});
  PutCel(f.ed, 0, 0, {0, 1});
  PutCel(f.ed, 0, 1, {1});
  f.Mark();
  // The last two numbers are the target layer and frame, and the flag asks for a copy. The whole
  // two-frame hold goes along, not just its key.
  ASSERT_TRUE(DropKey(f.ed, 0, 0, 0, 0, 2, 2, true));
  EXPECT_EQ(Row(f.ed, 0, 0), "AA....");
  EXPECT_EQ(Row(f.ed, 0, 2), "..AA..");
  f.ExpectOneStep("Copy Key to Layer", 0);
  // Marked again because the copy is now part of the film that undoing the move must return to.
  f.Mark();
  ASSERT_TRUE(DropKey(f.ed, 0, 0, 0, 0, 1, 1, false));
  EXPECT_EQ(Row(f.ed, 0, 0), "......");
  // The hold lands on frames 1 and 2, so B is shoved from 1 to 3.
  EXPECT_EQ(Row(f.ed, 0, 1), ".AAB..");
  f.ExpectOneStep("Move Key to Layer", 1);
}

TEST(TimelineEdits, CameraKeyBoundsAndRemovalUndo) {
  TimelineFilm f({10});
  Cut& cut = *f.ed.document.CutAt(0);
  CameraKey k;
  k.frame = 2;
  SetCameraKey(cut.cameraKeys, k);
  std::int32_t lo = 0, hi = 0;
  ASSERT_TRUE(CameraKeyBounds(cut, 0, lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 9);  // the only key ranges over the whole cut
  k.frame = 6;
  SetCameraKey(cut.cameraKeys, k);
  ASSERT_TRUE(CameraKeyBounds(cut, 1, lo, hi));
  // The second key may go no earlier than one frame after the key on frame 2, so two keys never
  // share a frame.
  EXPECT_EQ(lo, 3);
  ASSERT_TRUE(MoveCameraKey(f.ed, 0, 6, 4));
  EXPECT_TRUE(HasCameraKey(cut.cameraKeys, 4));
  ASSERT_TRUE(RemoveCameraKeyAt(f.ed, 0, 2));
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Camera Key");
  // One undo takes back only the removal, the latest step; the move before it is a step of its
  // own.
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_TRUE(HasCameraKey(f.ed.document.CutAt(0)->cameraKeys, 2));
}

// The track must come back from undo with its name and offset, not as a blank row.
TEST(TimelineEdits, DeletingAudioTrackIsOneUndoableStep) {
  TimelineFilm f({4});
  AudioTrack a;
  a.name = "tone";
  a.offset = 3;
  f.ed.document.audioTracks.push_back(a);
  std::uint8_t changed = 0;
  f.ed.changed = &changed;
  ASSERT_TRUE(DeleteAudioTrack(f.ed, 0));
  EXPECT_TRUE(f.ed.document.audioTracks.empty());
  EXPECT_EQ(changed, 1);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Delete Audio Track");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  ASSERT_EQ(f.ed.document.audioTracks.size(), 1u);
  EXPECT_EQ(f.ed.document.audioTracks[0].name, "tone");
  EXPECT_EQ(f.ed.document.audioTracks[0].offset, 3);
  // The flag is declared after the film and so is destroyed before it. Clearing the pointer keeps
  // the editor from holding the address of a dead local.
  f.ed.changed = nullptr;
}

TEST(TimelineEdits, SlidingASoundIsOneUndoableStep) {
  TimelineFilm f({4});
  AudioTrack a;
  a.offset = 3;
  f.ed.document.audioTracks.push_back(a);
  f.ed.document.audioTracks.push_back(a);  // a second row, which the slide must leave alone
  EXPECT_FALSE(SetAudioStart(f.ed, 1, 3)) << "a slide back to its start";
  EXPECT_FALSE(SetAudioStart(f.ed, 2, 5)) << "no such row";
  // Neither the unchanged offset nor the missing row may leave an undo step.
  EXPECT_EQ(f.ed.history.Cursor(), 0);
  ASSERT_TRUE(SetAudioStart(f.ed, 1, 5));
  EXPECT_EQ(f.ed.document.audioTracks[1].offset, 5);
  EXPECT_EQ(f.ed.history.Cursor(), 1);
  EXPECT_STREQ(f.ed.history.UndoLabel(), "Move Sound");
  ASSERT_EQ(f.ed.history.Undo(f.ed.document), kOk);
  EXPECT_EQ(f.ed.document.audioTracks[1].offset, 3);
  ASSERT_EQ(f.ed.history.Redo(f.ed.document), kOk);
  EXPECT_EQ(f.ed.document.audioTracks[1].offset, 5);
  EXPECT_EQ(f.ed.document.audioTracks[0].offset, 3);
}

}  // namespace
}  // namespace velmo
