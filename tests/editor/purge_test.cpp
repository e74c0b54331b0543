/*
 * Drives the purge of cels that no frame shows and no undo step holds, through request flags. The
 * film tests build a small film, raise a flag and call PurgeUnlinkedCels, which leaves its counts
 * and message in the same purge requests. A running save puts the purge off.
 */
#include "editor/purge.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/layer_actions.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

std::unique_ptr<AppState> PurgeApp(std::int32_t w = test::kFilmW, std::int32_t h = test::kFilmH) {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"a", "b"}, {4}, w, h);
  return app;
}

// Sizes are in units of 1024: 307200 / 1024 = 300 KB, and 3 x 1048576 bytes = 3 MB.
TEST(Purge, MessageForms) {
  EXPECT_EQ(PurgeMessage(1, 307200), "Purged 1 cel - freed 300 KB.");
  EXPECT_EQ(PurgeMessage(3, 3u * 1048576u), "Purged 3 cels - freed 3 MB.");
  EXPECT_EQ(PurgeMessage(0, 0), "Nothing was unlinked - nothing purged.");
}

// One function serves both steps: the count request opens the dialog with its numbers, the purge
// request removes the cel. The raster takes 320 x 240 x 4 = 307200 bytes, so the message reads 300
// KB.
TEST(Purge, CountThenPurgeOneUnlinkedCel) {
  auto app = PurgeApp(320, 240);
  const std::uint32_t loose = app->editor.document.NewCel("loose")->id;
  test::PutCel(app->editor, 0, 0, {0});
  app->requests.purge.purgeCountRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_TRUE(app->requests.purge.purgeDialogOpen);
  EXPECT_EQ(app->requests.purge.purgeCount, 1);
  // 320 x 240 pixels of raster plus the cel's own small record.
  EXPECT_EQ(app->requests.purge.purgeBytes, std::int64_t(app->editor.document.CelBytes({loose})));
  EXPECT_GE(app->requests.purge.purgeBytes, 307200);
  app->requests.purge.purgeRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_EQ(app->editor.document.CelById(loose), nullptr);
  EXPECT_EQ(app->requests.purge.purgeMessage, "Purged 1 cel - freed 300 KB.");
  EXPECT_EQ(app->requests.document.unsavedChanges, 1);
}

TEST(Purge, NothingUnlinked) {
  auto app = PurgeApp();
  test::PutCel(app->editor, 0, 0, {0});
  app->requests.purge.purgeRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_EQ(app->requests.purge.purgeMessage, "Nothing was unlinked - nothing purged.");
  EXPECT_EQ(app->requests.document.unsavedChanges, 0);
}

// A deleted layer's cels are held by its undo step: purging them would break the undo.
TEST(Purge, KeepsCelsThatUndoStepsHoldAndUndoStillRestores) {
  auto app = PurgeApp();
  const std::int32_t held = test::PutCel(app->editor, 0, 1, {0, 1});
  const std::uint32_t loose = app->editor.document.NewCel("loose")->id;
  app->editor.activeLayer = 1;
  app->requests.layers.deleteLayerRequested = true;
  ProcessLayerRequests(*app);
  ASSERT_EQ(app->editor.document.LayerCount(), 1);
  app->requests.purge.purgeRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_NE(app->editor.document.CelAt(held), nullptr);
  // The loose cel goes in the same pass, which shows that the purge ran and spared only the held
  // one.
  EXPECT_EQ(app->editor.document.CelById(loose), nullptr);
  ASSERT_EQ(app->editor.history.Undo(app->editor.document), kOk);
  ASSERT_EQ(app->editor.document.LayerCount(), 2);
  EXPECT_EQ(test::Shown(app->editor, 0, 1, 1), held);
  EXPECT_EQ(app->editor.document.CelAt(held)->raster.GetPixel(1, 1), 0xFF0000FFu);
}

TEST(Purge, WaitsWhileASaveReadsTheFilm) {
  auto app = PurgeApp();
  const std::uint32_t loose = app->editor.document.NewCel("loose")->id;
  // An empty job is enough to stand for a running save. The request must stay raised meanwhile, so
  // that the call after the reset carries it out.
  app->saveJob = std::make_unique<SaveJob>();
  app->requests.purge.purgeRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_NE(app->editor.document.CelById(loose), nullptr);
  EXPECT_TRUE(app->requests.purge.purgeRequested);
  app->saveJob.reset();
  PurgeUnlinkedCels(*app);
  EXPECT_EQ(app->editor.document.CelById(loose), nullptr);
}

TEST(Purge, ForgetsTheStrokeCelWhenItGoes) {
  auto app = PurgeApp();
  Cel* loose = app->editor.document.NewCel("loose");
  // strokeCel is a raw pointer, so it would dangle if it stayed set after its cel is freed.
  app->editor.strokeCel = loose;
  app->requests.purge.purgeRequested = true;
  PurgeUnlinkedCels(*app);
  EXPECT_EQ(app->editor.strokeCel, nullptr);
}

}  // namespace
}  // namespace velmo
