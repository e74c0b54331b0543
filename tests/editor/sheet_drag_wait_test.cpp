// While a dope-sheet drag is live (it holds cut and layer indices and writes the film until the
// button comes up), the requests that would reshape or read the film wait for it: undo and redo,
// the layer requests, the frame and pixel clipboard, save and export. Each is served once the
// drag has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "editor/clipboards.h"
#include "editor/export_job.h"
#include "editor/file_jobs.h"
#include "editor/layer_actions.h"
#include "editor/timeline_edits.h"
#include "editor/undo_requests.h"
#include "tests/editor/editor_film.h"
#include "tests/editor/held_jobs.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

std::unique_ptr<AppState> DragApp() {
  auto app = std::make_unique<AppState>();
  test::BuildFilm(app->editor, {"a", "b"}, {8});
  test::PutCel(app->editor, 0, 0, {0, 1, 2, 3});
  return app;
}

struct WaitCase {
  const char* name;
  std::function<void(AppState&)> ask;           // files the request
  std::function<void(AppState&)> serve;         // one frame's serving
  std::function<bool(const AppState&)> served;  // the request did its work
  bool dropped;  // during a drag the request is let go (as during a stroke) rather than kept
};

TEST(SheetDragWait, FilmRequestsWaitForTheDragToEnd) {
  testing::ScratchDir scratch("sheet-drag-wait");
  const std::string path = scratch.File("film.velmo");
  const WaitCase cases[] = {
      {"undo",
       [](AppState& a) {
         if (a.editor.history.Cursor() == 0) {
           ASSERT_TRUE(InsertFrameAt(a.editor, 0, 0));
         }
         a.requests.film.undoRequested = true;
       },
       ProcessUndoRedoRequests, [](const AppState& a) { return a.editor.history.Cursor() == 0; }, true},
      {"delete layer", [](AppState& a) { a.requests.layers.deleteLayerRequested = true; }, ProcessLayerRequests,
       [](const AppState& a) { return a.editor.document.LayerCount() == 1; }, false},
      {"cut frames",
       [](AppState& a) {
         a.requests.timeline.sheetBlock = SheetBlock{0, 1, 0, 2};
         a.requests.clipboard.cutFramesRequested = true;
       },
       ProcessClipboardRequests, [](const AppState& a) { return test::Shown(a.editor, 0, 0, 0) < 0; }, false},
      {"paste frames",
       [](AppState& a) {
         a.editor.CutFrames(FrameBlock{0, 1, 0, 1}, false);
         a.editor.activeLayer = 1;
         a.editor.playhead = 5;
         a.requests.clipboard.pasteFramesRequested = true;
       },
       ProcessClipboardRequests, [](const AppState& a) { return test::Shown(a.editor, 0, 1, 5) >= 0; }, false},
      {"save",
       [&path](AppState& a) {
         a.projectPath = path;
         a.requests.file.saveRequested = true;
       },
       [](AppState& a) { HandleOpenSaveRequests(a, nullptr); },
       [](const AppState& a) { return a.saveJob != nullptr; }, false},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = DragApp();
    testing::HeldWrite held;  // the save is looked at running: a film this small saves within the frame
    c.ask(*app);
    const std::uint32_t pushes = app->editor.history.PushCount();
    const auto cells = test::AllExposures(app->editor);
    app->requests.timeline.sheetDragActive = true;
    c.serve(*app);
    c.serve(*app);
    EXPECT_FALSE(c.served(*app));
    EXPECT_EQ(test::AllExposures(app->editor), cells);
    EXPECT_EQ(app->editor.history.PushCount(), pushes);
    EXPECT_EQ(app->editor.document.LayerCount(), 2);
    app->requests.timeline.sheetDragActive = false;
    if (c.dropped) c.ask(*app);
    c.serve(*app);
    EXPECT_TRUE(c.served(*app));
    held.Release();
    for (int i = 0; i < 300000 && app->saveJob; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      HandleOpenSaveRequests(*app, nullptr);
    }
    ASSERT_EQ(app->saveJob, nullptr);
  }
}

TEST(SheetDragWait, ExportWaitsForTheDrag) {
  auto app = DragApp();
  ExportDialogState& d = app->requests.exportDialog;
  d.exportRequested = true;
  app->requests.timeline.sheetDragActive = true;
  HandleExportRequests(*app, nullptr);
  EXPECT_TRUE(d.exportRequested);
  EXPECT_EQ(app->exportJob, nullptr);
  EXPECT_TRUE(PointerEditLive(*app));
}

}  // namespace
}  // namespace velmo
