/*
 * Follows a swatch link from painting to output. A stroke is painted into a cel's raster,
 * ChangedPixelMask finds the pixels it moved, and StampSwatchIndex records the swatch for them in
 * the cel's index plane. Editing the swatch must then change the rendered colour while the raster
 * keeps the old one. The first test does this in memory with RenderFrame, and the other two export
 * before and after the edit; the last fills the index plane directly instead of painting strokes.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "harness/color_index_tests.h"
#include "harness/export_test.h"
#include "harness/layer_film.h"
#include "harness/output_folder.h"
#include "harness/report.h"
#include "harness/write_fault.h"
#include "io/png_sequence_exporter.h"
#include "model/palette.h"
#include "model/swatch_index_plane.h"
#include "paint/compositor.h"

// --penlinktest, --penlinkexport and --recolorexport: pen strokes and fills tagged with a
// swatch, recoloured in the composite and in exported frames.

namespace velmo::harness {
namespace {

// Colours are packed with red in the lowest byte and alpha in the highest, so this is R 200, G 40,
// B 40.
constexpr std::uint32_t kRed = 0xFF2828C8u;
constexpr std::uint32_t kDarkGrey = 0xFF1E1E1Eu;

// Covers the 2 x 2 pixels from (3, 3) to (4, 4), the same area as the rect {3, 3, 4, 4} in
// RunPenLinkTest; change both together.
void PaintBlock(Image& image, std::uint32_t rgba) {
  for (std::int32_t y = 3; y <= 4; ++y)
    for (std::int32_t x = 3; x <= 4; ++x) image.SetPixel(x, y, rgba);
}

// Reads a row-major mask: in a mask 8 wide, (3, 3) is entry 27. An entry past the end reads as 0,
// so an empty mask counts as clear. Only the final index is bounded, so x must stay below w.
std::uint8_t MaskAt(const std::vector<std::uint8_t>& mask, std::int32_t w, std::int32_t x, std::int32_t y) {
  const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
  return i < mask.size() ? mask[i] : 0;
}

// A disc of the 5 x 5 offsets with dx^2 + dy^2 below 7, clipped to the image.
void Dot(Image& image, std::int32_t cx, std::int32_t cy, std::uint32_t rgba) {
  for (std::int32_t dy = -2; dy <= 2; ++dy)
    for (std::int32_t dx = -2; dx <= 2; ++dx) {
      const std::int32_t x = cx + dx, y = cy + dy;
      // Only the four corners, at 4 + 4 = 8, fall outside the disc, which leaves 21 pixels.
      if (dx * dx + dy * dy < 7 && x >= 0 && y >= 0 && x < image.width && y < image.height) image.SetPixel(x, y, rgba);
    }
}

bool SameRgb(const Image& image, std::int32_t x, std::int32_t y, int r, int g, int b) {
  return Channel(image, x, y, 0) == r && Channel(image, x, y, 1) == g && Channel(image, x, y, 2) == b;
}

}  // namespace

int RunPenLinkTest() {
  PrintTitle("flat-ink pen links to swatches");
  Checks check(44);
  const PixelRect block{3, 3, 4, 4};
  Image before(8, 8);
  Image after(8, 8);
  PaintBlock(after, kDarkGrey);
  std::vector<std::uint8_t> mask;
  ChangedPixelMask(&before, after, block, mask);
  check(MaskAt(mask, 8, 3, 3) == 255, "moved pixel reads covered");
  check(MaskAt(mask, 8, 4, 4) == 255, "moved pixel reads covered (2)");
  check(MaskAt(mask, 8, 0, 0) == 0, "untouched pixel reads clear");
  // Pixel (7, 7) differs from `before` too but lies outside the rect, so it must stay clear.
  Image outside = after;
  outside.SetPixel(7, 7, kDarkGrey);
  ChangedPixelMask(&before, outside, block, mask);
  check(MaskAt(mask, 8, 7, 7) == 0, "moved pixel outside rect ignored");

  Document doc;
  // The size is set before the film is built, because the cel's raster is expected to come out 8
  // wide.
  doc.width = 8;
  doc.height = 8;
  Cel* cel = BuildOneCelFilm(doc, "k");
  const std::uint32_t red = doc.palette.Add("red", kRed, 0);
  const bool made = cel != nullptr && cel->raster.width == 8;
  Image kept;
  if (made) {
    // A copy from before the stroke; the mask is the difference between it and the painted raster.
    kept = cel->raster;
    PaintBlock(cel->raster, kRed);
  }
  const std::int32_t found = FindSwatchByColor(doc.palette, kRed, std::int32_t(red));
  check(found == std::int32_t(red), "pen colour resolves to its swatch");
  if (made) {
    ChangedPixelMask(&kept, cel->raster, block, mask);
    StampSwatchIndex(cel->indexPlane, 8, 8, mask, block, nullptr, found);
  }
  check(made && cel->indexPlane.HasStorage() && cel->indexPlane.Get(3, 3) == red, "stroke footprint carries the swatch");
  check(made && cel->indexPlane.HasStorage() && cel->indexPlane.Get(0, 0) == kNoSwatch, "off-stroke pixel stays NoIndex");
  // The swatch becomes R 20, G 60, B 220 while the raster still holds R 200, B 40. Blue can exceed
  // red in the frame only if the colour comes from the swatch.
  doc.palette.SetColor(red, 0xFFDC3C14u);
  Image frame;
  bool rendered = made && RenderFrame(doc, 0, frame) == kOk;
  check(rendered && Channel(frame, 3, 3, 2) > Channel(frame, 3, 3, 0), "edited swatch recolours the pen stroke");
  if (made) {
    // Taken again, so that the mask holds the green stroke's changes and not those since the blank
    // cel.
    kept = cel->raster;
    PaintBlock(cel->raster, 0xFF00DC00u);
    ChangedPixelMask(&kept, cel->raster, block, mask);
    // An index of -1 clears the link under the stroke, as this green belongs to no swatch.
    StampSwatchIndex(cel->indexPlane, 8, 8, mask, block, nullptr, -1);
  }
  // Get has to answer kNoSwatch even though, as the next check expects, the plane has given up its
  // storage by now.
  check(made && cel->indexPlane.Get(3, 3) == kNoSwatch, "off-palette stroke unlinks the pixel");
  check(made && !cel->indexPlane.HasStorage(), "last link gone -> plane compacts away");
  // The raw pixel is pure green, while the edited swatch is mostly blue, so a link left behind
  // would fail this check.
  rendered = made && RenderFrame(doc, 0, frame) == kOk;
  check(rendered && Channel(frame, 3, 3, 1) > Channel(frame, 3, 3, 0) && Channel(frame, 3, 3, 1) > Channel(frame, 3, 3, 2),
        "unlinked pixel shows its raw colour");
  return PrintSummary("flat-ink pen", check.failures());
}

int RunPenLinkExportTest(const std::string& dir) {
  PrintTitle("export pen strokes recolour by index (" + dir + ")");
  Checks check(38);
  OutputFolder output;
  if (!output.Ready(dir)) return PrintSummary("export pen recolour", 1);
  constexpr std::uint32_t kInk = 0xFF373CD2u;
  Document doc(96, 64);
  Cel* cel = BuildOneCelFilm(doc, "A1");
  const std::uint32_t ink = doc.palette.Add("ink", kInk, 0);
  const bool made = cel != nullptr && cel->raster.width == 96 && cel->raster.height == 64;
  if (made) {
    const Image untouched = cel->raster;
    // The stroke runs from (12, 50) to (84, 14) in steps of less than a pixel, so the dots overlap
    // without gaps. At s = 50 the centre is (48, 32), the pixel checked below.
    for (std::int32_t s = 0; s <= 100; ++s) Dot(cel->raster, 12 + (72 * s) / 100, 50 - (36 * s) / 100, kInk);
    for (std::int32_t s = 0; s <= 100; ++s) Dot(cel->raster, 20 + (56 * s) / 100, 56, kInk);
    std::vector<std::uint8_t> mask;
    ChangedPixelMask(&untouched, cel->raster, PixelRect{0, 0, 95, 63}, mask);
    const std::int32_t swatch = FindSwatchByColor(doc.palette, kInk, std::int32_t(ink));
    StampSwatchIndex(cel->indexPlane, 96, 64, mask, PixelRect{0, 0, 95, 63}, nullptr, swatch);
  }
  check(made && cel->indexPlane.HasStorage() && cel->indexPlane.Get(48, 32) == ink, "a mid-stroke pixel tagged the swatch");
  // Holds a pointer to the document, so the second export sees the swatch edit without a new
  // context.
  const ExportContext context{&doc, dir};
  check(made && ExportToFolder(context, "pen_a"), "strokes export at the first swatch");
  doc.palette.SetColor(ink, 0xFFD75F2Du);
  // What is checked here is that both exports succeed; RunRecolorExportTest compares pixel values.
  check(made && ExportToFolder(context, "pen_b"), "same strokes re-export recoloured");
  return output.Finish(PrintSummary("export pen recolour", check.failures()));
}

int RunRecolorExportTest(const std::string& dir) {
  PrintTitle("export recolours by index (" + dir + ")");
  Checks check(34);
  OutputFolder output;
  if (!output.Ready(dir)) return PrintSummary("export recolour", 1);
  Document doc(64, 48);
  Cel* cel = BuildOneCelFilm(doc, "A1");
  const std::uint32_t fill = doc.palette.Add("fill", 0xFF2832D2u, 0);
  // Allocate stands last in the chain, so it runs only on a cel that exists and has the expected
  // width.
  bool made = cel != nullptr && cel->raster.width == 64 && cel->indexPlane.Allocate(64, 48) == kOk;
  if (made) {
    // The raster is grey under a plane that links every pixel to the swatch, so the exported
    // colour tells which of the two was used.
    cel->raster.Fill(kDarkGrey);
    for (std::int32_t y = 0; y < 48; ++y)
      for (std::int32_t x = 0; x < 64; ++x) cel->indexPlane.Set(x, y, std::int32_t(fill));
  }
  const ExportContext context{&doc, dir};
  Image first;
  bool exported = made && ExportAndLoadFirstFrame(context, "recolor_a", first);
  const std::int32_t px = first.width / 2, py = first.height / 2;
  check(exported, "indexed fill exports");
  // 0xFF2832D2 unpacks to R 0xD2 = 210, G 0x32 = 50, B 0x28 = 40.
  check(exported && SameRgb(first, px, py, 210, 50, 40), "exported pixel is the swatch");
  // 30 is 0x1E, the channel value of kDarkGrey.
  check(exported && !(Channel(first, px, py, 0) == 30 && Channel(first, px, py, 1) == 30),
        "and NOT the baked grey under it");
  doc.palette.SetColor(fill, 0xFFD25A28u);
  Image second;
  // A name of its own keeps this export apart from the first one's frames.
  exported = made && ExportAndLoadFirstFrame(context, "recolor_b", second);
  const std::int32_t qx = second.width / 2, qy = second.height / 2;
  check(exported, "re-export after swatch edit");
  check(exported && SameRgb(second, qx, qy, 40, 90, 210), "exported pixel followed the swatch");
  return output.Finish(PrintSummary("export recolour", check.failures()));
}

}  // namespace velmo::harness
