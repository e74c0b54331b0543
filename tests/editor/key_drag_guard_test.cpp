// A key or hold drag keeps to the cut and layer it was pressed on, and a hold drag near the
// frame limit never turns its bounds around.
#include <gtest/gtest.h>

#include "editor/key_drag.h"
#include "editor/layer_actions.h"
#include "editor/timeline_edits.h"
#include "model/commands/batch_command.h"
#include "tests/editor/editor_film.h"

namespace velmo {
namespace {

using test::AllExposures;
using test::BuildFilm;
using test::PutCel;
using test::Shown;

TEST(KeyDragGuard, ADragWhoseLayerMovedAwayWritesNothingMore) {
  Editor ed;
  BuildFilm(ed, {"bg", "mid", "top"}, {8});
  PutCel(ed, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}, "M");
  PutCel(ed, 0, 2, {0, 1}, "T");
  ASSERT_EQ(ed.ApplyAndPush(MakeLayerStackCommand(false, 1, *ed.document.LayerAt(1))), kOk);
  KeyDrag d;  // "top" now sits at index 1
  ASSERT_TRUE(BeginHoldResize(ed.document, d, 0, 1, 0));
  UpdateKeyDrag(ed, d, 3);
  ASSERT_EQ(ed.history.Undo(ed.document), kOk);  // "mid" is back at index 1, "top" at 2
  ed.document.LayerAt(1)->locked = true;
  const auto cells = AllExposures(ed);
  const std::uint32_t pushes = ed.history.PushCount();
  UpdateKeyDrag(ed, d, 6);
  EXPECT_EQ(AllExposures(ed), cells) << "the drag wrote into the layer now at its index";
  EXPECT_FALSE(CommitKeyDrag(ed, d));
  EXPECT_EQ(ed.history.PushCount(), pushes);
  EXPECT_FALSE(d.Active());
}

struct LimitCase {
  const char* name;
  std::int32_t key;       // the hold starts here
  std::int32_t holdEnd;   // exclusive
  std::int32_t dragTo;    // the new end asked for
  std::int32_t wantEnd;   // the end reached
  std::int32_t wantLength;
};

TEST(KeyDragGuard, HoldResizeAtTheFrameLimit) {
  // A cut of 1003 frames (a shove pushed it past the limit) with a drawing on 1000..1002.
  const LimitCase cases[] = {
      {"key on the cut's last frame cannot grow", 1002, 1003, 1010, 1003, 1003},
      {"key past 999 grows over the drawing after it, which keeps a frame", 999, 1000, 1010, 1002, 1003},
      {"a hold closes the gap up to the drawing after it", 995, 997, 1010, 1002, 1003},
      {"shrinking frees frames and keeps the length", 995, 997, 996, 996, 1003},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Editor ed;
    BuildFilm(ed, {"a"}, {999});
    Cut& cut = *ed.document.CutAt(0);
    cut.length = 1003;
    ed.document.RecountFrames();
    const std::int32_t other = PutCel(ed, 0, 0, {1000, 1001, 1002}, "O");
    const std::int32_t held = PutCel(ed, 0, 0, {}, "H");
    for (std::int32_t f = c.key; f < c.holdEnd; ++f) cut.Track(0)->Expose(f, std::uint32_t(held));
    KeyDrag d;
    ASSERT_TRUE(BeginHoldResize(ed.document, d, 0, 0, c.key));
    ASSERT_EQ(d.end, c.holdEnd);
    UpdateKeyDrag(ed, d, c.dragTo);
    EXPECT_EQ(Shown(ed, 0, 0, c.key), held) << "the key's own cell is kept";
    EXPECT_EQ(Shown(ed, 0, 0, c.wantEnd - 1), held);
    if (c.wantEnd < 1003) {
      EXPECT_NE(Shown(ed, 0, 0, c.wantEnd), held);
    }
    EXPECT_EQ(Shown(ed, 0, 0, 1002), c.key == 1002 ? held : other) << "a later drawing keeps a frame";
    EXPECT_EQ(cut.length, c.wantLength);
    static_cast<void>(CommitKeyDrag(ed, d));
  }
}

TEST(FrameClipboardLock, CutAndPasteFramesLeaveALockedLayerAlone) {
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "paste" : "cut");
    Editor ed;
    BuildFilm(ed, {"a", "b"}, {8});
    PutCel(ed, 0, 0, {0, 1, 2}, "A");
    PutCel(ed, 0, 1, {0, 1, 2}, "B");
    if (paste) {
      ed.CutFrames(FrameBlock{0, 2, 0, 2}, false);  // copy both rows of frames 0..1
      ed.activeLayer = 0;
      ed.playhead = 5;
    }
    ed.document.LayerAt(0)->locked = true;
    const auto before = AllExposures(ed);
    if (paste) ed.PasteFrames(nullptr);
    else ed.CutFrames(FrameBlock{0, 2, 0, 3}, true);
    const auto after = AllExposures(ed);
    EXPECT_EQ(after[0], before[0]) << "the locked layer changed";
    EXPECT_NE(after[1], before[1]) << "the open layer takes the edit";
    EXPECT_EQ(ed.history.PushCount(), 1u);
    ASSERT_EQ(ed.history.Undo(ed.document), kOk);
    EXPECT_EQ(AllExposures(ed), before);
  }
}

}  // namespace
}  // namespace velmo
