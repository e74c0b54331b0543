// A moved transform box met by the frame's other requests that reach its cel (the cel and
// exposure edits at the playhead, clearing the selected pixels, removing the cut): the move is
// baked in as a step of its own first, the box stays down afterwards, and undoing the request
// shows the drawing where it was moved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/frame_actions.h"
#include "editor/default_film.h"
#include "editor/floating_pixels.h"
#include "editor/selection_actions.h"
#include "model/cut.h"
#include "paint/compositor.h"

namespace velmo {
namespace {

const std::uint32_t kInk = PackRgba(20, 60, 100, 255);

bool InkedAt(const Document& doc, std::int32_t x, std::int32_t y) {
  Image shown;
  return RenderFrame(doc, 0, shown) == kOk && (shown.GetPixel(x, y) >> 24) > 128;
}

// A 64 x 48 film with a second cut; drawing "A1" on frames 1 and 2 of the "line" layer holds a
// 10-pixel block at (10, 10), lifted (from a selection around it, or whole) and moved 20 right.
std::unique_ptr<AppState> MovedBox(bool fromSelection) {
  auto app = std::make_unique<AppState>();
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, 64, 48, 24.0f), kOk);
  doc.AddCut("02", 4, 0);
  doc.RecountFrames();
  app->editor.AdoptDoc(std::move(doc));
  Editor& ed = app->editor;
  Cel* a1 = ed.document.NewCel("A1");
  for (std::int32_t y = 10; y < 20; ++y)
    for (std::int32_t x = 10; x < 20; ++x) a1->raster.SetPixel(x, y, kInk);
  ExposureTrack* track = ed.document.CutAt(0)->Track(2);
  track->Expose(0, a1->id);
  track->Expose(1, a1->id);
  ed.activeLayer = 2;
  ed.playhead = 0;
  if (fromSelection) {
    SelectionState& s = app->requests.select;
    s.selection.Resize(64, 48);
    SelectionMask::FillRect(s.shapeMask, 64, 48, 5.0f, 5.0f, 25.0f, 25.0f);
    s.selection.Combine(s.shapeMask.data(), 64, 48, kCombineReplace);
    RefreshSelection(*app);
  }
  app->requests.tool.activeTool = Tool::kTransform;
  EXPECT_TRUE(LiftFloat(*app));
  app->requests.floating.floatTransform.offsetX = 20.0f;
  ApplyFloatPreview(*app);
  return app;
}

TEST(FloatBeforeFilmChange, RequestsThatReachTheFloatsCelBakeTheMoveInAsItsOwnStepFirst) {
  struct Case {
    const char* name;
    bool fromSelection;
    std::function<void(AppState&)> ask;
  };
  const Case cases[] = {
      {"New Cel", false, [](AppState& a) { a.requests.cels.newCelRequested = true; }},
      {"New Cel from the previous", false, [](AppState& a) { a.requests.cels.newCelCopyRequested = true; }},
      {"Clear Cel", false, [](AppState& a) { a.requests.cels.clearCelRequested = true; }},
      {"Flip Cel", false, [](AppState& a) { a.requests.cels.flipCelRequested = true; }},
      {"Remove Key", false, [](AppState& a) { a.requests.cels.removeKeyRequested = true; }},
      {"Expose on 3s", false, [](AppState& a) { a.requests.cels.exposeOnRequested = 3; }},
      {"Clear the selected pixels", true, [](AppState& a) { a.requests.select.clearSelectedRequested = true; }},
      {"Remove the cut", false, [](AppState& a) { a.requests.film.pendingCutRemoval = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = MovedBox(c.fromSelection);
    ASSERT_TRUE(app->requests.floating.floatActive);
    ASSERT_TRUE(app->Unsaved()) << "a moved box is unsaved work";
    const std::int32_t before = app->editor.history.Count();
    c.ask(*app);
    ServeFrameActions(*app, nullptr);
    EXPECT_FALSE(app->requests.floating.floatActive) << "the box outlived the request";
    EXPECT_TRUE(app->requests.floating.floatHold) << "a box would be lifted again by itself";
    const std::int32_t steps = app->editor.history.Count();
    if (steps != before + 1 && steps != before + 2) {
      ADD_FAILURE() << "the move and the request took " << steps - before << " steps";
      continue;
    }
    if (steps == before + 2) {
      EXPECT_EQ(app->editor.history.Undo(app->editor.document), kOk);
    }
    EXPECT_STREQ(app->editor.history.UndoLabel(), "Transform");
    EXPECT_TRUE(InkedAt(app->editor.document, 35, 15)) << "the drawing is not where it was moved";
    EXPECT_FALSE(InkedAt(app->editor.document, 15, 15)) << "the drawing is still where it was lifted from";
    EXPECT_EQ(app->editor.history.Undo(app->editor.document), kOk);
    EXPECT_TRUE(InkedAt(app->editor.document, 15, 15)) << "undoing the move did not put the drawing back";
  }
}

}  // namespace
}  // namespace velmo
