/*
 * Stacks three layers on one document, switches their clip and visibility flags, and reads single
 * pixels of the composite to see which layer reached them. A clipped layer shows only where the
 * nearest unclipped layer below it has ink. Each step builds on the flags left by the last.
 */
#include "harness/clip_mask_test.h"

#include <cstdint>

#include "harness/fixtures.h"
#include "harness/layer_film.h"
#include "harness/report.h"
#include "paint/compositor.h"

namespace velmo::harness {
namespace {

constexpr std::int32_t kMaskSize = 64;

}  // namespace

int RunClipMaskTest() {
  PrintTitle("clipping masks");
  Checks check(40);
  Document doc;
  BuildLayerFilm(doc, kMaskSize, kMaskSize, {"base", "colour", "shade"}, 2);
  doc.LayerAt(1)->clip = true;
  doc.LayerAt(2)->clip = true;
  PutRectCel(doc, "B1", 0, 0, 16, 16, 47, 47, PackRgba(128, 128, 128, 255));
  PutRectCel(doc, "C1", 1, 0, 0, 0, kMaskSize - 1, kMaskSize - 1, 0xFF1E28C8u);
  PutRectCel(doc, "D1", 2, 0, 24, 24, 55, 55, 0xFF3CB41Eu);
  Image out;

  check(RenderFrame(doc, 0, out) == kOk, "composite runs");
  // The base is grey 128, so 151 or more can only come from the layer above it: red 200 here,
  // green 180 on the next line.
  check(Channel(out, 20, 20, 3) == 255 && Channel(out, 20, 20, 0) >= 151, "flood shows on the base's ink");
  check(Channel(out, 32, 32, 3) == 255 && Channel(out, 32, 32, 1) >= 151, "the clip chain stacks inside");
  check(Channel(out, 8, 8, 3) == 0, "the flood ends where the ink does");
  // (52,52) has ink on both clipped layers but lies outside the base, which ends at 47.
  check(Channel(out, 52, 52, 3) == 0, "every clip masks to the BASE, not its neighbour");

  doc.LayerAt(0)->visible = false;
  bool rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && CountInkedPixels(out) == 0, "hidden base hides the group");

  doc.LayerAt(0)->visible = true;
  // The middle layer is now the base for the one above it, and since it covers the sheet, (52,52)
  // shows.
  doc.LayerAt(1)->clip = false;
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 8, 8, 3) == 255, "unclipped, the flood floods");
  check(rendered && Channel(out, 52, 52, 1) > 150, "and the shade re-grounds onto it");

  doc.LayerAt(1)->clip = true;
  doc.LayerAt(0)->clip = true;
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 8, 8, 3) == 255, "no ground anywhere: everything draws");
  doc.LayerAt(0)->clip = false;
  return PrintSummary("clipping masks", check.failures());
}

}  // namespace velmo::harness
