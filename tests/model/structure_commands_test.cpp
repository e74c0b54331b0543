/*
 * Applies and reverts the commands that change cuts, timing, camera keys, scenes and the palette,
 * and checks the document after each direction. Commands that hold an id look their target up when
 * they run, so they return kStatusNotFound once it is gone. Batches and whole-structure snapshots
 * are covered as well, including rollback after a failing step. Several tests also add up Bytes
 * and list the cel ids a command still holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/commands/batch_command.h"
#include "model/commands/camera_key_command.h"
#include "model/commands/palette_replace_command.h"
#include "model/commands/palette_swatch_command.h"
#include "model/commands/remove_cut_command.h"
#include "model/commands/set_cut_length_command.h"
#include "model/commands/set_exposure_command.h"
#include "model/commands/set_fps_command.h"
#include "model/commands/structure_command.h"
#include "model/history.h"
#include "tests/model/tiny_film.h"

namespace velmo {
namespace {

using testing::TinyFilm;

// Records its order of calls into a shared log; fails Apply when asked.
class Step : public Command {
 public:
  // The log is shared by the steps of a batch and must outlive them. The two statuses are what the
  // step answers in each direction.
  Step(std::string* log, char name, Status applyStatus = kOk, Status revertStatus = kOk)
      : log_(log), name_(name), apply_(applyStatus), revert_(revertStatus) {}
  // The call is logged before the status is returned, so a failing step still shows up as "+b".
  Status Apply(Document&) override {
    *log_ += std::string("+") + name_;
    return apply_;
  }
  Status Revert(Document&) override {
    *log_ += std::string("-") + name_;
    return revert_;
  }
  const char* Label() const override { return "Step"; }
  std::uint64_t Bytes() const override { return 10; }

 private:
  std::string* log_;
  char name_;
  Status apply_, revert_;
};

TEST(BatchCommand, FailingChildRollsBackTheOnesBefore) {
  Document doc(4, 4);
  std::string log;
  auto batch = std::make_unique<BatchCommand>("Batch");
  batch->Add(std::make_unique<Step>(&log, 'a'));
  batch->Add(std::make_unique<Step>(&log, 'b', kStatusNotFound));
  batch->Add(std::make_unique<Step>(&log, 'c'));
  // A null child is dropped, which keeps the count at 3.
  batch->Add(nullptr);
  EXPECT_EQ(batch->ChildCount(), 3);
  // 5 for the label "Batch" and 10 for each of the three steps.
  EXPECT_EQ(batch->Bytes(), 5u + 30u);
  EXPECT_EQ(batch->Apply(doc), kStatusNotFound);
  // b fails, so c is never run and only a is rolled back. b itself is not reverted: a step that
  // fails is expected to have changed nothing.
  EXPECT_EQ(log, "+a+b-a");

  log.clear();
  BatchCommand undo("Undo");
  undo.Add(std::make_unique<Step>(&log, 'a'));
  undo.Add(std::make_unique<Step>(&log, 'b', kOk, kStatusNotFound));
  undo.Add(std::make_unique<Step>(&log, 'c'));
  EXPECT_EQ(undo.Revert(doc), kStatusNotFound);
  // Revert runs from last to first. b fails, so c is applied again to restore the state before the
  // undo, and a is never reached.
  EXPECT_EQ(log, "-c-b+c");

  History h;
  h.Push(std::move(batch));
  EXPECT_EQ(h.Undo(doc), kOk);
  // The batch fails at b again, and the cursor has to stay at 0 so that history does not count it
  // as done.
  EXPECT_EQ(h.Redo(doc), kStatusNotFound);
  EXPECT_EQ(h.Cursor(), 0);

  BatchCommand empty("Nothing");
  EXPECT_EQ(empty.Apply(doc), kOk);
  EXPECT_EQ(empty.Revert(doc), kOk);
  EXPECT_EQ(empty.Bytes(), 7u);
}

TEST(RemoveCutCommand, PutsTheSameCutBackAndRemovesItAgain) {
  TinyFilm film({"a"}, {2, 3, 4});
  const std::uint32_t cel = film.Expose(1, 0, 2);
  SetCameraKey(film.doc.CutAt(1)->cameraKeys, CameraKey{1, 5.0f});
  const std::uint32_t id = film.doc.CutAt(1)->id;
  RemoveCutCommand cmd(1);
  // Nothing has been taken out yet, so there is no cut to put back.
  EXPECT_EQ(cmd.Revert(film.doc), kStatusNotFound);
  EXPECT_EQ(cmd.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.CutCount(), 2);
  // 2 + 3 + 4 frames, less the 3 of the removed cut.
  EXPECT_EQ(film.doc.frameCount, 6);
  std::vector<std::uint32_t> held;
  cmd.CollectCelIds(held);
  // The cut is out of the document, so its cel is in use through the command alone.
  EXPECT_EQ(held, std::vector<std::uint32_t>{cel});
  EXPECT_EQ(cmd.Revert(film.doc), kOk);
  const Cut& back = *film.doc.CutAt(1);
  // The id has to survive the round trip, because other commands find their cut by it.
  EXPECT_EQ(back.id, id);
  EXPECT_EQ(back.length, 3);
  EXPECT_EQ(back.name, "c1");
  EXPECT_EQ(film.Shows(1, 0, 2), std::int32_t(cel));
  EXPECT_EQ(back.cameraKeys.size(), 1u);
  EXPECT_EQ(cmd.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.CutIndexById(id), -1);
  RemoveCutCommand far(9);
  // Two cuts are left, so index 9 is out of range; that is a different status from a Revert with
  // nothing to restore.
  EXPECT_EQ(far.Apply(film.doc), kStatusUnavailable);
  EXPECT_STREQ(cmd.Label(), "Delete Cut");
  EXPECT_EQ(cmd.Bytes(), 128u);
}

TEST(TimingCommands, LengthsExposuresAndRatesFollowTheirIds) {
  TinyFilm film({"a", "b"}, {4});
  const std::uint32_t cut = film.doc.CutAt(0)->id;
  // The arguments are cut id, old length and new length. A length of 0 is raised to 1, and
  // frameCount follows in both directions.
  SetCutLengthCommand len(cut, 4, 0);
  EXPECT_EQ(len.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.CutAt(0)->length, 1);
  EXPECT_EQ(film.doc.frameCount, 1);
  EXPECT_EQ(len.Revert(film.doc), kOk);
  EXPECT_EQ(film.doc.frameCount, 4);
  EXPECT_STREQ(len.Label(), "Cut Length");

  const std::uint32_t layerB = film.doc.LayerAt(1)->id;
  SetExposureCommand expose(cut, layerB, 3, kNoCel, 7, "Expose Cel");
  EXPECT_EQ(expose.Apply(film.doc), kOk);
  EXPECT_EQ(film.Shows(0, 1, 3), 7);
  // 10 for the label "Expose Cel" and 64 fixed.
  EXPECT_EQ(expose.Bytes(), 10u + 64u);
  EXPECT_EQ(film.doc.RemoveLayer(1), kOk);
  // The layer is looked up by id. With it gone the command must fail, not write to the layer that
  // is left.
  EXPECT_EQ(expose.Revert(film.doc), kStatusNotFound);
  SetCutLengthCommand gone(999, 1, 2);
  EXPECT_EQ(gone.Apply(film.doc), kStatusNotFound);

  SetFpsCommand fps(24.0f, 12.0f);
  EXPECT_EQ(fps.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.fps, 12.0f);
  EXPECT_EQ(fps.Revert(film.doc), kOk);
  EXPECT_EQ(film.doc.fps, 24.0f);
  EXPECT_STREQ(fps.Label(), "Frame Rate");
}

TEST(CameraKeyCommand, SetsASortedCopyOfTheList) {
  TinyFilm film({"a"}, {4});
  const std::uint32_t cut = film.doc.CutAt(0)->id;
  // The lists are the keys before and after. The new ones are given as 10, 0 and must be stored in
  // frame order.
  CameraKeyCommand cmd(cut, {}, {CameraKey{10}, CameraKey{0}}, "Camera Key");
  EXPECT_EQ(cmd.Apply(film.doc), kOk);
  ASSERT_EQ(film.doc.CutAt(0)->cameraKeys.size(), 2u);
  EXPECT_EQ(film.doc.CutAt(0)->cameraKeys[0].frame, 0);
  // Two keys of 28 bytes and the 10 characters of the label.
  EXPECT_EQ(cmd.Bytes(), 56u + 10u);
  EXPECT_EQ(cmd.Revert(film.doc), kOk);
  EXPECT_TRUE(film.doc.CutAt(0)->cameraKeys.empty());
  EXPECT_EQ(film.doc.RemoveCut(0), kOk);
  EXPECT_EQ(cmd.Apply(film.doc), kStatusNotFound);
}

TEST(PaletteCommands, SwatchesComeBackWithTheirIdsAndPlaces) {
  Document doc(4, 4);
  doc.palette.Add("a", 1, 0);
  doc.palette.Add("b", 2, 0);
  doc.palette.Add("c", 3, 0);
  // Copied before the erase, after which the pointer from FindById no longer leads to this swatch.
  const Swatch b = *doc.palette.FindById(1);
  doc.palette.EraseIndex(1);
  // Built after the removal, so Revert comes first and puts the swatch back at index 1 with its
  // old id.
  PaletteSwatchCommand remove(kSwatchRemove, 1, b, 0);
  EXPECT_EQ(remove.Revert(doc), kOk);
  EXPECT_EQ(doc.palette.IndexOfId(1), 1);
  EXPECT_STREQ(remove.Label(), "Remove Swatch");

  const std::uint32_t added = doc.palette.Add("d", 4, 0);
  PaletteSwatchCommand add(kSwatchAdd, 3, *doc.palette.FindById(added), 0);
  // The new swatch leaves index 3, where "c" now sits. Revert has to go by id, or it would remove
  // the wrong one.
  doc.palette.Move(3, 0);
  EXPECT_EQ(add.Revert(doc), kOk);
  EXPECT_EQ(doc.palette.FindById(added), nullptr);

  Swatch recoloured = *doc.palette.FindById(0);
  recoloured.rgba = 99;
  // The swatch is found by its id, so the index can be -1. The last argument is the old colour
  // that Revert writes back.
  PaletteSwatchCommand recolor(kSwatchRecolor, -1, recoloured, 1);
  EXPECT_EQ(recolor.Apply(doc), kOk);
  EXPECT_EQ(doc.palette.FindById(0)->rgba, 99u);
  EXPECT_EQ(recolor.Revert(doc), kOk);
  EXPECT_EQ(doc.palette.FindById(0)->rgba, 1u);
  EXPECT_STREQ(PaletteSwatchCommand(7, 0, recoloured, 0).Label(), "Swatch");

  Palette after("other");
  PaletteReplaceCommand replace(doc.palette, after, "Load Colors");
  // 48 for each of the three swatches a, b and c; "d" was taken out again above, and the new
  // palette has none.
  EXPECT_EQ(replace.Bytes(), 192u + 48u * 3u);
  EXPECT_EQ(replace.Apply(doc), kOk);
  EXPECT_EQ(doc.palette.name, "other");
  EXPECT_EQ(replace.Revert(doc), kOk);
  EXPECT_EQ(doc.palette.SwatchCount(), 3);
}

TEST(StructureCommand, UndoOfASceneDeletionRestoresEveryCutExactly) {
  TinyFilm film({"a"}, {2, 3});
  film.doc.AddScene("second");
  // "late" has 5 frames and goes into the second scene, as the third cut.
  film.doc.AddCut("late", 5, 1);
  const std::uint32_t cel = film.Expose(2, 0, 4);
  SetCameraKey(film.doc.CutAt(2)->cameraKeys, CameraKey{2, 9.0f});
  // The snapshot must be taken before the first edit, since it is what Revert restores.
  StructureSnapshot before;
  film.doc.CaptureStructure(before);
  EXPECT_EQ(film.doc.RemoveScene(1), kOk);
  EXPECT_EQ(film.doc.MoveCut(2, 0), kOk);
  // The state after is read from the document at this point, so both edits have to be done by now.
  // One command then covers the scene removal and the move.
  StructureCommand cmd("Delete Scene", std::move(before), film.doc);
  EXPECT_EQ(cmd.Revert(film.doc), kOk);
  ASSERT_EQ(film.doc.SceneCount(), 2);
  EXPECT_EQ(film.doc.CutAt(2)->name, "late");
  EXPECT_EQ(film.doc.CutAt(2)->scene, 1);
  EXPECT_EQ(film.Shows(2, 0, 4), std::int32_t(cel));
  EXPECT_EQ(film.doc.CutAt(2)->cameraKeys[0].x, 9.0f);
  EXPECT_EQ(cmd.Apply(film.doc), kOk);
  EXPECT_EQ(film.doc.CutAt(0)->name, "late");
  // Removing a scene keeps its cuts: "late" was in scene 1 and now belongs to scene 0.
  EXPECT_EQ(film.doc.CutAt(0)->scene, 0);
  // 112 + two snapshots of three cuts (104 + 2 name chars, 104 + 2, 104 + 4) with their
  // exposure entries (5 in "late") and one key, plus their scenes.
  const std::uint64_t cuts = 3 * 104 + 2 + 2 + 4 + 4 * 5 + 28;
  // One set of cuts is 312 + 8 + 20 + 28 = 368. The state before has two scenes with names of 7
  // and 6 characters, the state after only the first, so the sum is 112 + 736 + 93 + 47 = 988.
  EXPECT_EQ(cmd.Bytes(), 112 + 2 * cuts + (40 + 7 + 40 + 6) + (40 + 7));
  std::vector<std::uint32_t> held;
  cmd.CollectCelIds(held);
  EXPECT_NE(std::find(held.begin(), held.end(), cel), held.end());
}

}  // namespace
}  // namespace velmo
