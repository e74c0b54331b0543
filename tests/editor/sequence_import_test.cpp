// An image sequence read on a job of its own: the film changes only when every picture has been
// read, in one undo step; the card counts the pictures and its Cancel leaves the film as it was;
// a film replaced meanwhile takes none of them. One picture is held mid-read by a stand-in
// decoder, so each look at the film certainly falls while the job runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/floating_pixels.h"
#include "editor/import_actions.h"
#include "editor/sequence_import.h"
#include "io/png_io.h"
#include "platform/path_ops.h"
#include "tests/editor/editor_film.h"
#include "tests/editor/held_jobs.h"
#include "tests/editor/sequence_wait.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

class SequenceImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::BuildFilm(app.editor, {"bg", "line"}, {2, 4}, 64, 48);
    app.editor.activeLayer = 1;
    app.editor.playhead = 0;
    Image red(64, 48);
    red.Fill(0xFF0000FFu);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(EncodePng(red, png), kOk);
    // f3 is cut short: it cannot be read, and its frame is left as it was.
    for (const char* name : {"f1.png", "f2.png", "f3.png", "f4.png"}) {
      const std::size_t bytes = std::string(name) == "f3.png" ? png.size() / 2 : png.size();
      std::FILE* f = std::fopen(dir.File(name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(std::fwrite(png.data(), 1, bytes, f), bytes);
      std::fclose(f);
    }
  }
  // The held decode is let go before the film's jobs are joined.
  void TearDown() override { held.Release(); }
  void Request(bool fromPack = false) {
    app.requests.imports.importPath = dir.path();
    app.requests.imports.importSequenceRequested = true;
    app.requests.imports.sequenceFromPack = fromPack;
    HandleImportRequests(app, nullptr);
  }
  std::string ShownName(std::int32_t frame) {
    const Cel* cel = app.editor.document.CelAt(test::Shown(app.editor, 0, 1, frame));
    return cel ? cel->name : std::string();
  }

  testing::ScratchDir dir{"sequence-job"};
  testing::HeldSequenceDecode held{"f2.png"};
  AppState app;
};

TEST_F(SequenceImportTest, TheFilmChangesOnlyOnceEveryPictureIsRead) {
  const auto before = test::AllExposures(app.editor);
  const std::int32_t cels = app.editor.document.CelSlotCount();
  Request();
  ASSERT_NE(app.sequenceJob, nullptr);
  const ProgressCard& card = app.requests.imports.sequenceCard;
  EXPECT_TRUE(card.shown);
  EXPECT_EQ(card.total, 4);
  ASSERT_TRUE(held.Reached());
  for (int frame = 0; frame < 3; ++frame) HandleImportRequests(app, nullptr);
  EXPECT_NE(app.sequenceJob, nullptr);
  EXPECT_TRUE(card.shown);
  EXPECT_LE(card.done, 1) << "f2 is still being read";
  EXPECT_EQ(test::AllExposures(app.editor), before);
  EXPECT_EQ(app.editor.document.CelSlotCount(), cels);
  EXPECT_EQ(app.editor.history.Count(), 0);
  EXPECT_FALSE(app.requests.document.documentEdited);

  held.Release();
  ASSERT_TRUE(test::SequenceRead(app));
  // What lifting the first picture into the transform box copies was made on the job from it, so
  // the frame that lands them has no canvas to copy; the lift takes it.
  EXPECT_EQ(app.sequenceJob->lift.pixels.pixels, app.sequenceJob->rasters[0].pixels);
  EXPECT_FALSE(app.sequenceJob->lift.pixels.Empty());
  test::FinishSequenceImport(app);
  EXPECT_FALSE(card.shown);
  ASSERT_TRUE(app.requests.floating.floatActive);
  EXPECT_EQ(app.requests.floating.floatPixels.pixels, app.editor.CurrentCel()->raster.pixels);
  EXPECT_EQ(app.editor.beforeImage.pixels, app.editor.CurrentCel()->raster.pixels);
  if (app.requests.floating.floatActive) CommitFloat(app);
  EXPECT_EQ(ShownName(0), "f1.png");
  EXPECT_EQ(ShownName(1), "f2.png");
  EXPECT_EQ(ShownName(2), "") << "f3.png could not be read: its frame is as it was";
  EXPECT_EQ(ShownName(3), "f4.png");
  EXPECT_EQ(app.editor.document.CutAt(0)->length, 4);
  EXPECT_EQ(app.requests.imports.importNotice,
            "Placed 3 of 4 pictures. Couldn't read f3.png, so its frame was left as it was.");
  ASSERT_EQ(app.editor.history.Count(), 1);
  EXPECT_STREQ(app.editor.history.UndoLabel(), "Import Sequence");
  ASSERT_EQ(app.editor.history.Undo(app.editor.document), kOk);
  EXPECT_EQ(test::AllExposures(app.editor), before);
  ASSERT_EQ(app.editor.history.Redo(app.editor.document), kOk);
  EXPECT_EQ(ShownName(3), "f4.png");
}

// A Cancel while pictures remain, and one clicked as the last picture was read but before the
// film took them: either way nothing lands, there is nothing to undo, and a pose-pack card stays
// open saying so.
TEST_F(SequenceImportTest, CancelLeavesTheFilmAsItWas) {
  struct Case {
    const char* name;
    bool holdFirst;  // cancel while f2 is held, or once every picture has been read
    bool fromPack;
  };
  for (const Case& c : {Case{"midway", true, false}, Case{"after the last picture", false, false},
                        Case{"a pose pack midway", true, true}}) {
    SCOPED_TRACE(c.name);
    const auto before = test::AllExposures(app.editor);
    const std::int32_t cels = app.editor.document.CelSlotCount();
    app.requests.imports.packCardOpen = c.fromPack;
    // Held either way in the frame that starts it: four small pictures are read before that
    // frame ends, and would land in it.
    held.Arm();
    Request(c.fromPack);
    ASSERT_NE(app.sequenceJob, nullptr);
    ASSERT_TRUE(held.Reached());
    if (!c.holdFirst) {
      held.Release();
      ASSERT_TRUE(test::SequenceRead(app));
    }
    app.requests.imports.sequenceCard.cancelClicked = true;  // what the card's Cancel sets
    HandleImportRequests(app, nullptr);
    held.Release();
    test::FinishSequenceImport(app);
    EXPECT_FALSE(app.requests.imports.sequenceCard.shown);
    EXPECT_FALSE(app.requests.floating.floatActive);
    EXPECT_EQ(test::AllExposures(app.editor), before);
    EXPECT_EQ(app.editor.document.CelSlotCount(), cels);
    EXPECT_EQ(app.editor.document.CutAt(0)->length, 2);
    EXPECT_EQ(app.editor.history.Count(), 0);
    EXPECT_FALSE(app.requests.document.documentEdited);
    EXPECT_FALSE(app.requests.imports.importNoticeOpen);
    EXPECT_EQ(app.requests.imports.packCardOpen, c.fromPack);
    EXPECT_EQ(app.requests.imports.packMessage, c.fromPack ? "Cancelled - nothing was placed." : "");
    app.requests.imports.packMessage.clear();
  }
  // The same folder imported again afterwards lands whole.
  Request();
  test::FinishSequenceImport(app);
  EXPECT_EQ(ShownName(3), "f4.png");
  EXPECT_EQ(app.editor.history.Count(), 1);
}

// A second sequence asked for while one is read waits for it instead of being lost; a film
// replaced meanwhile (open, new) takes none of the pictures of the one being read.
TEST_F(SequenceImportTest, ASecondRequestWaitsAndANewFilmDropsTheReading) {
  Request();
  ASSERT_TRUE(held.Reached());
  app.requests.imports.importPath = dir.path();
  app.requests.imports.importSequenceRequested = true;
  HandleImportRequests(app, nullptr);
  EXPECT_TRUE(app.requests.imports.importSequenceRequested) << "the second request waits";
  held.Release();
  test::FinishSequenceImport(app);
  ASSERT_EQ(app.editor.history.Count(), 1);
  held.Arm();
  HandleImportRequests(app, nullptr);
  ASSERT_NE(app.sequenceJob, nullptr) << "the second import starts once the first has landed";
  EXPECT_FALSE(app.requests.imports.importSequenceRequested);
  ASSERT_TRUE(held.Reached());
  held.Release();  // the new film joins the job: no frame takes its pictures meanwhile

  Document fresh(64, 48);
  fresh.AddLayer("line");
  fresh.AddScene("S");
  fresh.AddCut("01", 2, 0);
  fresh.RecountFrames();
  ASSERT_TRUE(ReplaceDocument(app, std::move(fresh)));
  EXPECT_EQ(app.sequenceJob, nullptr);
  EXPECT_FALSE(app.requests.imports.sequenceCard.shown);
  HandleImportRequests(app, nullptr);
  EXPECT_EQ(test::Shown(app.editor, 0, 0, 0), -1);
  EXPECT_EQ(app.editor.document.CelSlotCount(), 0);
}

}  // namespace
}  // namespace velmo
