// Paste Frames as the Edit menu serves it: the rows above the top layer and the frames past the
// film's end cannot be placed, so the sheet selection covers only what landed, and the window
// says how much of the clipboard was left out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/app_state.h"
#include "editor/clipboards.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

struct PasteCase {
  const char* name;
  std::int32_t layer, playhead;  // where the paste lands
  SheetBlock selection;          // the sheet selection after it
  bool steps;                    // a "Paste Frames" step was pushed
  const char* notice;            // what the notice says (a part of it), or null for none
};

// Layers a, b, c in one 8-frame cut; b and c show X on frames 1-4. The clipboard holds rows b
// and c of those frames.
TEST(PasteFramesAction, SelectionStaysOnRealLayersAndFramesAndLeftoversAreTold) {
  const PasteCase cases[] = {
      {"inside the film", 0, 2, {0, 2, 2, 6}, true, nullptr},
      {"two rows onto the top layer", 2, 4, {2, 3, 4, 8}, true, "Pasted 1 of 2 rows: no layer lies above \"c\""},
      {"top row already shows the block", 2, 0, {2, 3, 0, 4}, false, "Pasted 1 of 2 rows"},
      {"past the cut's end", 0, 6, {0, 2, 6, 8}, true, "Pasted 2 of 4 frames: the film ends at frame 8."},
      {"past both", 2, 6, {2, 3, 6, 8}, true, "Pasted 1 of 2 rows: no layer lies above \"c\" for the rest. Pasted 2 of 4"},
      {"playhead past the film", 0, 8, {0, 1, 0, 1}, false, "Nothing was pasted"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = std::make_unique<AppState>();
    Editor& ed = app->editor;
    test::BuildFilm(ed, {"a", "b", "c"}, {8});
    const std::int32_t x = test::PutCel(ed, 0, 1, {0, 1, 2, 3});
    for (std::int32_t f = 0; f < 4; ++f) ed.document.CutAt(0)->Track(2)->Expose(f, std::uint32_t(x));
    app->requests.timeline.sheetBlock = SheetBlock{1, 3, 0, 4};
    app->requests.clipboard.copyFramesRequested = true;
    ProcessClipboardRequests(*app);
    ASSERT_EQ(ed.clipLayers, 2);
    const auto before = test::AllExposures(ed);

    app->requests.timeline.sheetBlock = SheetBlock{0, 1, 0, 1};
    ed.activeLayer = c.layer;
    ed.playhead = c.playhead;
    app->requests.clipboard.pasteFramesRequested = true;
    ProcessClipboardRequests(*app);
    const SheetBlock& sel = app->requests.timeline.sheetBlock;
    EXPECT_EQ(sel.layer0, c.selection.layer0);
    EXPECT_EQ(sel.layer1, c.selection.layer1);
    EXPECT_EQ(sel.frame0, c.selection.frame0);
    EXPECT_EQ(sel.frame1, c.selection.frame1);
    EXPECT_EQ(ed.document.CutAt(0)->length, 8);
    const ImportRequests& im = app->requests.imports;
    EXPECT_EQ(im.importNoticeOpen, c.notice != nullptr);
    if (c.notice) {
      EXPECT_NE(im.importNotice.find(c.notice), std::string::npos) << im.importNotice;
      EXPECT_EQ(im.importNoticeTitle, "Paste Frames");
    }
    if (c.steps) {
      ASSERT_EQ(ed.history.Count(), 1);
      EXPECT_STREQ(ed.history.UndoLabel(), "Paste Frames");
      ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    }
    EXPECT_EQ(ed.history.Cursor(), 0);
    EXPECT_EQ(test::AllExposures(ed), before);
  }
}

}  // namespace
}  // namespace velmo
