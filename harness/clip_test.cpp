/*
 * Drives an Editor's frame clipboard through copy, paste, cut and undo on the torture film,
 * reading the exposures back by cel id after each step. The first copy supplies both pastes, and
 * each paste is undone before the next step, so the later checks rely on those undos.
 */
#include "harness/clip_test.h"

#include "editor/editor.h"
#include "harness/exposure_probe.h"
#include "harness/fixtures.h"
#include "harness/report.h"

namespace velmo::harness {
int RunClipTest() {
  PrintTitle("frame clipboard");
  Checks check(22);
  Editor ed;
  BuildTortureDocument(ed.document);
  const std::int32_t a1 = ShownCel(ed.document, 1, 0);

  // The end values are exclusive: layers 1 to 2 and frames 0 to 4 make one layer and four frames.
  ed.CutFrames({1, 2, 0, 4}, false);
  bool allA1 = ed.clipCels.size() == 4;
  for (std::int32_t id : ed.clipCels) allA1 = allA1 && id == a1;
  check(ed.clipLayers == 1 && ed.clipFrames == 4 && allA1, "copy reads the block");
  check(ShownCel(ed.document, 1, 0) == a1, "copy changes nothing");

  ed.activeLayer = 0;
  ed.playhead = 4;
  ed.PasteFrames(&ed.frameBlock);
  check(FramesShow(ed.document, 0, 4, 7, a1), "paste lands");
  check(ed.frameBlock == FrameBlock{0, 1, 4, 8}, "block follows the paste");
  check(ed.history.Undo(ed.document) == kOk && FramesShow(ed.document, 0, 4, 7, -1), "one undo takes it back");

  // From frame 6 the 8-frame cut has room for two of the four copied cells, so only 6 and 7
  // change.
  ed.playhead = 6;
  ed.PasteFrames(&ed.frameBlock);
  check(ed.document.CutAt(0)->length == 8, "paste never grows a cut");
  check(FramesShow(ed.document, 0, 6, 7, a1), "overrun clips");
  static_cast<void>(ed.history.Undo(ed.document));

  // The fixture's "line" layer is locked, and a locked layer keeps its cells: open it for the cut.
  ed.document.LayerAt(1)->locked = false;
  ed.CutFrames({1, 2, 0, 4}, true);
  check(ed.clipFrames == 4 && FramesShow(ed.document, 1, 0, 3, -1), "cut empties the block");
  check(ed.history.Undo(ed.document) == kOk && FramesShow(ed.document, 1, 0, 3, a1), "undo refills it");

  const std::int32_t count = ed.history.Count();
  // The first undo check showed these cells of layer 0 to be empty.
  ed.CutFrames({0, 1, 5, 8}, true);
  check(ed.history.Count() == count, "empty cut logs nothing");

  return PrintSummary("frame clipboard", check.failures());
}

}  // namespace velmo::harness
