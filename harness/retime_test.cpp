/*
 * Builds small films in an Editor and checks its retiming and gap filling frame by frame through
 * ShownAt, which gives the id of the cel a frame shows, or -1. Each block has an Editor of its
 * own: the first retimes onto threes and undoes it, the second retimes onto twos in a cut with
 * room to spare, the third draws with gaps behind the playhead. The steps of the third block build
 * on each other's exposures and history, so their order matters. Results feed one Checks, whose
 * count decides the return value.
 */
#include "harness/retime_test.h"

#include <vector>

#include "editor/editor.h"
#include "harness/layer_film.h"
#include "harness/report.h"

namespace velmo::harness {
namespace {

// One layer "line" in one scene and one cut "01" of `length` frames.
void BuildStrip(Editor& ed, std::int32_t length) {
  ed.document.AddLayer("line");
  ed.document.AddScene("SCENE 1");
  ed.document.AddCut("01", length, 0);
}

void ExposeCel(Editor& ed, std::uint32_t id, std::int32_t first, std::int32_t last) {
  for (std::int32_t f = first; f <= last; ++f) ed.document.CutAt(0)->Track(0)->Expose(f, id);
}

// Pixel (0, 0) painted opaque white and committed as one stroke.
void CommitTestStroke(Editor& ed, Cel* cel) {
  if (!cel) return;
  // Set before the pixel is painted, so that it holds the cel without the stroke.
  ed.beforeImage = cel->raster;
  cel->raster.SetPixel(0, 0, 0xFFFFFFFFu);
  ed.CommitRasterEdit(cel, true, {0, 0, 1, 1}, "Test Stroke", nullptr, nullptr);
}

}  // namespace

int RunRetimeTest() {
  PrintTitle("expose on");
  Checks check(22);

  {
    Editor ed;
    BuildStrip(ed, 4);
    std::vector<std::int32_t> keys;
    for (std::int32_t f = 0; f < 4; ++f) {
      const std::uint32_t id = ed.document.NewCel("K")->id;
      ExposeCel(ed, id, f, f);
      keys.push_back(std::int32_t(id));
    }
    ed.document.RecountFrames();
    ed.ExposeOn(3);
    check(ed.document.CutAt(0)->length == 12, "cut grew to fit");
    check(ed.document.FilmFrameCount() == 12, "and the total followed");
    bool kept = true;
    // Four drawings at three frames each need 12: frames 0 to 2 show key 0 and frames 9 to 11 show
    // key 3.
    for (std::int32_t f = 0; f < 12; ++f) kept = kept && ShownAt(ed.document, f) == keys[std::size_t(f / 3)];
    check(kept, "every drawing kept");
    check(ed.history.Count() == 1, "one undo entry");
    check(ed.history.Undo(ed.document) == kOk && ed.document.CutAt(0)->length == 4, "undo puts the length back");
    bool timing = true;
    for (std::int32_t f = 0; f < 4; ++f) timing = timing && ShownAt(ed.document, f) == keys[std::size_t(f)];
    check(timing, "undo puts the timing back");
  }

  {
    Editor ed;
    BuildStrip(ed, 12);
    const std::int32_t a = std::int32_t(ed.document.NewCel("A")->id);
    const std::int32_t b = std::int32_t(ed.document.NewCel("B")->id);
    ExposeCel(ed, std::uint32_t(a), 0, 5);
    ExposeCel(ed, std::uint32_t(b), 6, 11);
    // Two drawings on twos need only 4 frames: A takes 0 and 1, B starts at 2 and holds through
    // 11.
    ed.ExposeOn(2);
    check(ed.document.CutAt(0)->length == 12, "short retime doesn't shrink");
    check(ShownAt(ed.document, 0) == a && ShownAt(ed.document, 1) == a && ShownAt(ed.document, 2) == b && ShownAt(ed.document, 11) == b,
          "last drawing holds the tail");
  }

  {
    Editor ed;
    BuildStrip(ed, 8);
    ed.activeLayer = 0;
    ed.playhead = 0;
    Cel* c1 = ed.CelForDrawing();
    check(c1 != nullptr && ed.pendingNewCel && ed.fillBehindCel == -1, "first drawing fills nothing");
    const std::int32_t c1Id = c1 ? std::int32_t(c1->id) : -1;
    CommitTestStroke(ed, c1);

    ed.playhead = 3;
    Cel* c2 = ed.CelForDrawing();
    // The first drawing is at 0 and the new one at 3, so the gap is 1 to 2, both ends included.
    check(c2 != nullptr && ed.pendingNewCel && ed.fillBehindCel == c1Id && ed.fillStart == 1 && ed.fillEnd == 2,
          "gap behind filled");
    check(ShownAt(ed.document, 1) == c1Id && ShownAt(ed.document, 2) == c1Id, "the hold stretched");
    const std::int32_t c2Id = c2 ? std::int32_t(c2->id) : -1;
    CommitTestStroke(ed, c2);
    check(ed.history.Count() == 2, "one entry per stroke");

    check(ed.history.Undo(ed.document) == kOk && ShownAt(ed.document, 1) == -1 && ShownAt(ed.document, 2) == -1 && ShownAt(ed.document, 3) == -1 && ShownAt(ed.document, 0) == c1Id,
          "one undo takes the fill too");
    check(ed.history.Redo(ed.document) == kOk && ShownAt(ed.document, 2) == c1Id, "and redo puts it back");

    ed.playhead = 6;
    Cel* dry = ed.CelForDrawing();
    // CelForDrawing fills frames 4 and 5 before any paint lands, so a commit that reports no
    // change has to take out both the fill and the new key at 6.
    check(dry != nullptr && ed.fillBehindCel == c2Id, "dry tap filled on the way in");
    ed.CommitRasterEdit(dry, false, {0, 0, -1, -1}, "Test", nullptr, nullptr);
    check(ShownAt(ed.document, 4) == -1 && ShownAt(ed.document, 5) == -1 && ShownAt(ed.document, 6) == -1, "dry tap unwinds the fill");

    // Counted here so the next check measures NewCel alone, whatever the steps above left in the
    // history.
    const std::int32_t before = ed.history.Count();
    ed.playhead = 6;
    ed.NewCel(false);
    check(ShownAt(ed.document, 4) == c2Id && ShownAt(ed.document, 5) == c2Id, "new cel fills behind too");
    check(ed.history.Count() == before + 1, "and spends one step");
    check(ed.history.Undo(ed.document) == kOk && ShownAt(ed.document, 4) == -1 && ShownAt(ed.document, 5) == -1 && ShownAt(ed.document, 6) == -1, "one undo takes key and fill");
  }

  return PrintSummary("expose on", check.failures());
}

}  // namespace velmo::harness
