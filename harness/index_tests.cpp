/*
 * Checks that cels can carry a swatch id per pixel beside their baked colours, and that the two
 * stay consistent through filling, undo, palette edits and effects. The fill test works on bare
 * planes first and then on a cel with an undo command. The other two share a small tagged film,
 * change its raster, palette or plane one step at a time, and render or resolve again to see which
 * colour wins. Their steps build on each other, so they cannot be reordered.
 */
#include <cstdint>
#include <vector>

#include "harness/color_index_tests.h"
#include "harness/layer_film.h"
#include "harness/report.h"
#include "model/commands/cel_patch_command.h"
#include "model/palette.h"
#include "model/swatch_index_plane.h"
#include "paint/compositor.h"
#include "paint/paint_through_mask.h"

// --indextest, --recolortest and --fxindextest: the swatch-index model inside one film.

namespace velmo::harness {
namespace {

// The low byte is red, so this reads as 200, 40, 40 and the green below as 0, 200, 0. Those are
// the numbers the checks compare with.
constexpr std::uint32_t kRed = 0xFF2828C8u;
constexpr std::uint32_t kIndexGreen = 0xFF00C800u;

// Alpha is left out, so checks that depend on coverage read channel 3 themselves.
bool Rgb(const Image& image, std::int32_t x, std::int32_t y, int r, int g, int b) {
  return Channel(image, x, y, 0) == r && Channel(image, x, y, 1) == g && Channel(image, x, y, 2) == b;
}

// A w x h film whose cel "k" is all green and tagged with a new swatch "red" everywhere but (0, 0).
struct TaggedFilm {
  Document doc;
  Cel* cel = nullptr;
  std::uint32_t red = kNoId;
  bool ok = false;

  // The size must be set before the film is built, so that the cel comes out w by h. Any failure
  // leaves ok false.
  TaggedFilm(std::int32_t w, std::int32_t h) {
    doc.width = w;
    doc.height = h;
    cel = BuildOneCelFilm(doc, "k");
    if (cel == nullptr || cel->raster.Empty()) return;
    cel->raster.Fill(kIndexGreen);
    red = doc.palette.Add("red", kRed, 0);
    if (cel->indexPlane.Allocate(w, h) != kOk) return;
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) cel->indexPlane.Set(x, y, std::int32_t(red));
    // One untagged pixel stays behind as the control that palette edits must not touch.
    cel->indexPlane.Set(0, 0, -1);
    ok = true;
  }

  // A film that was not built gives false, and the checks then stop before reading the image.
  bool Render(Image& out) const { return ok && RenderFrame(doc, 0, out) == kOk; }
};

}  // namespace

int RunIndexTest() {
  PrintTitle("fill writes indices");
  Checks check(36);
  Palette palette;
  const std::uint32_t redA = palette.Add("redA", kRed, 0);
  const std::uint32_t redB = palette.Add("redB", kRed, 0);
  const std::uint32_t blue = palette.Add("blue", 0xFFC85028u, 0);
  // Both reds have the same colour, so only the picked id can tell them apart. The next two checks
  // cover no pick and a pick of another colour, where the first red wins.
  check(FindSwatchByColor(palette, kRed, std::int32_t(redB)) == std::int32_t(redB), "picked chip wins the tie");
  check(FindSwatchByColor(palette, kRed, -1) == std::int32_t(redA), "no pick -> first match");
  check(FindSwatchByColor(palette, kRed, std::int32_t(blue)) == std::int32_t(redA), "stale pick (blue) -> first red");
  check(FindSwatchByColor(palette, 0xFF00FF00u, -1) == -1, "off-palette -> -1");

  std::vector<std::uint8_t> mask(64, 0);
  // Nine cells are set in rows of 8, so cell (2, 2) is mask byte 18.
  for (std::int32_t y = 1; y <= 3; ++y)
    for (std::int32_t x = 1; x <= 3; ++x) mask[std::size_t(y) * 8 + std::size_t(x)] = 255;
  const PixelRect rect{1, 1, 3, 3};
  SwatchIndexPlane plane;
  StampSwatchIndex(plane, 8, 8, mask, rect, nullptr, std::int32_t(redB));
  check(plane.HasStorage() && plane.width == 8 && plane.height == 8, "stamp grows the plane to the cel");
  check(plane.HasStorage() && plane.Get(2, 2) == redB, "filled cell carries the swatch");
  check(plane.HasStorage() && plane.Get(0, 0) == kNoSwatch, "unfilled cell stays NoIndex");
  // Stamping -1 over the same mask removes the only tags there are, so the plane should give up
  // its storage.
  StampSwatchIndex(plane, 8, 8, mask, rect, nullptr, -1);
  check(!plane.HasStorage(), "off-palette wipe compacts the plane away");
  StampSwatchIndex(plane, 8, 8, mask, rect, nullptr, -1);
  check(!plane.HasStorage(), "off-palette on empty plane mints nothing");

  Document doc;
  doc.width = 8;
  doc.height = 8;
  Cel* cel = doc.NewCel("t");
  const bool made = cel != nullptr && cel->raster.width == 8 && cel->raster.height == 8;
  Image beforeImage;
  SwatchIndexPlane beforePlane;
  if (made) {
    // Copies are taken before painting because the undo command needs the raster and plane from
    // both sides of the fill.
    beforeImage = cel->raster;
    beforePlane = cel->indexPlane;
    static_cast<void>(PaintThroughMask(cel->raster, mask.data(), rect, kRed, 1.0f, kMaskPaint));
    StampSwatchIndex(cel->indexPlane, 8, 8, mask, rect, nullptr, std::int32_t(redB));
  }
  check(made && cel->indexPlane.HasStorage() && cel->indexPlane.Get(2, 2) == redB, "fill tagged the cel");
  if (made) {
    CelPatchCommand fill(cel->id, rect, beforeImage, cel->raster, beforePlane, cel->indexPlane, "Fill");
    // The fill is already on the cel, so the command is first reverted and only then applied
    // again.
    const bool undone = fill.Revert(doc) == kOk;
    check(undone && !cel->indexPlane.HasStorage(), "undo of first fill hands the plane back");
    check(undone && Channel(cel->raster, 2, 2, 3) == 0, "undo of first fill clears the pixels");
    const bool redone = fill.Apply(doc) == kOk;
    check(redone && cel->indexPlane.HasStorage() && cel->indexPlane.Get(2, 2) == redB,
          "redo re-grows the plane and the tag");
    check(redone && Channel(cel->raster, 2, 2, 0) == 200, "redo repaints the pixels");
  } else {
    // When the cel could not be made, the four skipped checks are still reported as failures under
    // their own labels.
    for (const char* label : {"undo of first fill hands the plane back", "undo of first fill clears the pixels",
                              "redo re-grows the plane and the tag", "redo repaints the pixels"})
      check(false, label);
  }
  return PrintSummary("fill writes indices", check.failures());
}

int RunRecolorTest() {
  PrintTitle("compositor recolours by index");
  Checks check(36);
  TaggedFilm film(8, 4);
  // Alpha is 128 and green 100, which is 200 scaled by about one half. The pixel is still tagged,
  // so the swatch's red of 200 should come out as 100 at the same alpha.
  if (film.ok) film.cel->raster.SetPixel(5, 0, 0x80006400u);
  Image frame;
  bool rendered = film.Render(frame);
  check(rendered && Rgb(frame, 2, 0, 200, 40, 40) && Channel(frame, 2, 0, 3) == 255,
        "tagged pixel wears the swatch colour");
  check(rendered && Channel(frame, 0, 0, 0) == 0 && Channel(frame, 0, 0, 1) == 200 && Channel(frame, 0, 0, 3) == 255,
        "NoIndex pixel stays baked green");
  check(rendered && Channel(frame, 5, 0, 3) == 128 && Channel(frame, 5, 0, 0) == 100, "coverage rides the raster alpha");
  // The new colour reads as 20, 60, 200. The raster is not touched, so a changed composite can
  // only come from the palette.
  film.doc.palette.SetColor(film.red, 0xFFC83C14u);
  rendered = film.Render(frame);
  check(rendered && Rgb(frame, 2, 0, 20, 60, 200), "swatch edit recolours the composite");
  check(rendered && Channel(frame, 0, 0, 1) == 200, "NoIndex pixel unmoved by the edit");
  // The plane still holds the erased id; the renderer has to notice that it has no swatch and use
  // the baked green.
  film.doc.palette.EraseIndex(film.red);
  rendered = film.Render(frame);
  check(rendered && Rgb(frame, 2, 0, 0, 200, 0), "deleted swatch falls back to baked");
  return PrintSummary("compositor recolour", check.failures());
}

int RunFxIndexTest() {
  PrintTitle("effect resolves then unlinks");
  Checks check(42);
  TaggedFilm film(4, 2);
  Image resolved;
  // This must run before the raster is overwritten below, since the untagged pixel is expected to
  // be the original green.
  const bool ok = film.ok && ResolveCel(*film.cel, film.doc.palette, resolved) == kOk;
  check(ok && Rgb(resolved, 2, 0, 200, 40, 40), "ResolveCel: tagged pixel is the swatch");
  check(ok && Rgb(resolved, 0, 0, 0, 200, 0), "ResolveCel: NoIndex pixel stays baked");
  // The flat 120, 20, 160 stands in for an effect's output. The tags are left in place, so tagged
  // pixels should still show the swatch.
  if (film.ok) film.cel->raster.Fill(0xFFA01478u);
  Image frame;
  bool rendered = film.Render(frame);
  check(rendered && Channel(frame, 2, 0, 0) == 200 && Channel(frame, 2, 0, 1) == 40,
        "linked: palette overrides effect (why unlink)");
  // Without the plane nothing links to the palette, so the raster's own colour shows everywhere.
  if (film.ok) film.cel->indexPlane.Release();
  rendered = film.Render(frame);
  check(rendered && Rgb(frame, 2, 0, 120, 20, 160), "unlinked: effect output finally shows");
  check(rendered && Channel(frame, 0, 0, 0) == 120, "unlinked: once-NoIndex pixel is effect too");
  return PrintSummary("effect-on-indexed", check.failures());
}

}  // namespace velmo::harness
