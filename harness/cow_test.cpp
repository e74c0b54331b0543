/*
 * Takes one shared drawing through a fork, an abandoned edit, a committed edit and an undo.
 * CelForDrawing hands out the cel to draw on, forking it first when it is shown elsewhere, and
 * CommitRasterEdit either keeps the fork or puts the shared cel back. The editor's state carries
 * over from check to check, so the order of the steps is part of the test.
 */
#include "harness/cow_test.h"

#include "editor/editor.h"
#include "harness/exposure_probe.h"
#include "harness/fixtures.h"
#include "harness/report.h"

namespace velmo::harness {
namespace {

// The midpoint of A1's test stroke, (10, 180) to (300, 20): well inside the ink, so a fork that
// came out blank, or a copy of some other cel, cannot match A1 here by chance.
constexpr std::int32_t kInkX = 155;
constexpr std::int32_t kInkY = 100;

}  // namespace

int RunCowTest() {
  PrintTitle("copy-on-write");
  Checks check(22);
  Editor ed;
  BuildTortureDocument(ed.document);

  Cel* s1 = ed.document.NewCel("S1");
  const std::int32_t s1Id = s1 ? std::int32_t(s1->id) : -1;
  // Two neighbouring frames with the same cel form one hold, so the use count is 1 rather than 2.
  for (std::int32_t f : {5, 6}) ed.document.CutAt(0)->Track(0)->Expose(f, std::uint32_t(s1Id));
  check(ed.CelUseCount(s1Id) == 1, "hold is one run");

  ed.activeLayer = 0;
  ed.playhead = 5;
  Cel* own = ed.CelForDrawing();
  check(own != nullptr && std::int32_t(own->id) == s1Id && !ed.pendingDetached, "unshared: no fork");

  ed.activeLayer = 1;
  ed.playhead = 1;
  check(ed.CelForDrawing() == nullptr, "locked layer refuses");

  ed.document.LayerAt(1)->locked = false;
  const std::int32_t a1 = ShownCel(ed.document, 1, 0);
  const Cel* a1Cel = ed.document.CelAt(a1);
  const std::uint32_t a1Pixel = a1Cel ? a1Cel->raster.GetPixel(kInkX, kInkY) : 0;
  Cel* fork = ed.CelForDrawing();
  const std::int32_t forkId = fork ? std::int32_t(fork->id) : -1;
  check(fork != nullptr && forkId != a1 && ed.pendingDetached, "shared: forked");
  check(ed.detachedFrom == a1 && ed.holdStart == 0 && ed.holdEnd == 3, "whole run forked");
  check(FramesShow(ed.document, 1, 0, 3, forkId), "run re-exposed");
  check(ShownCel(ed.document, 0, 2) == a1, "other copy untouched");
  // The inverted pixel makes a missing fork differ from A1 in every bit, so it cannot pass the
  // comparison below.
  const std::uint32_t forkPixel = fork ? fork->raster.GetPixel(kInkX, kInkY) : ~a1Pixel;
  const Cel* a1After = ed.document.CelAt(a1);
  const bool sameRaster = fork && a1After && fork->raster.pixels == a1After->raster.pixels;
  check((a1Pixel >> 24) != 0 && (forkPixel >> 24) == (a1Pixel >> 24) && (forkPixel & 0xFF) == (a1Pixel & 0xFF) &&
            sameRaster,
        "fork carries the art");

  // False with an empty rectangle stands for a tap that left no mark. It must log nothing, or the
  // later count of one would fail.
  ed.CommitRasterEdit(fork, false, {0, 0, -1, -1}, "Test", nullptr, nullptr);
  check(FramesShow(ed.document, 1, 0, 3, a1) && !ed.pendingDetached, "dry tap unwinds");

  Cel* again = ed.CelForDrawing();
  check(again != nullptr, "re-acquired");
  if (again) {
    // The before image has to be taken ahead of SetPixel; afterwards it would already contain the
    // stroke.
    ed.beforeImage = again->raster;
    again->raster.SetPixel(10, 10, 0xFFFFFFFFu);
    ed.CommitRasterEdit(again, true, {10, 10, 11, 11}, "Test Stroke", nullptr, nullptr);
  }
  check(ed.history.Count() == 1, "one undo entry");
  check(ed.history.Undo(ed.document) == kOk && FramesShow(ed.document, 1, 0, 3, a1), "undo restores sharing");

  return PrintSummary("copy-on-write", check.failures());
}

}  // namespace velmo::harness
