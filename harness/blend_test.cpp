/*
 * Composites a front layer over a back layer and compares the pixels with values worked out by
 * hand. One document is reused throughout: Paint refills the two cels, the layer's mode, opacity
 * or visibility is changed, and RenderFrame draws into the same image again. Each step therefore
 * inherits the layer settings of the one before. The last step saves the document and loads it
 * back to see that the mode numbers survive.
 */
#include "harness/blend_test.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "harness/layer_film.h"
#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "io/project_io.h"
#include "paint/compositor.h"

namespace velmo::harness {
namespace {

constexpr std::int32_t kBlendSize = 64;

std::uint32_t Grey(std::uint8_t g) { return PackRgba(g, g, g, 255); }

// A mode number with the grey it must give over the dark and the light half of the backdrop.
struct BlendRow {
  std::int32_t mode;
  const char* name;
  std::uint8_t dark;
  std::uint8_t light;
};

// The backdrop is 64 and 192, the source over them 200 and 32. Multiply gives 200 * 64 / 255 = 50
// and 32 * 192 / 255 = 24; Add gives 264, held at 255, and 224. Overlay doubles the product on the
// dark half, for 100, and works from the inverses on the light half, for 145.
constexpr BlendRow kRows[] = {
    {0, "Normal", 200, 32}, {1, "Multiply", 50, 24}, {2, "Screen", 214, 200},
    {3, "Add", 255, 224},   {4, "Overlay", 100, 145},
};

bool GreyAt(const Image& img, std::int32_t x, std::int32_t y, std::uint8_t v) {
  return Channel(img, x, y, 0) == v && Channel(img, x, y, 1) == v && Channel(img, x, y, 2) == v &&
         Channel(img, x, y, 3) == 255;
}

float Luminance(const Image& img, std::int32_t x, std::int32_t y) {
  return (0.3f * Channel(img, x, y, 0) + 0.59f * Channel(img, x, y, 1) + 0.11f * Channel(img, x, y, 2)) / 255.0f;
}

// Columns 0 to 31 take the left colour and 32 to 63 the right, so the checks read one half at x =
// 10 and the other at x = 50.
void Paint(Document& doc, std::uint32_t id, std::uint32_t left, std::uint32_t right) {
  Image& r = doc.CelById(id)->raster;
  FillImageRect(r, 0, 0, 31, kBlendSize - 1, left);
  FillImageRect(r, 32, 0, kBlendSize - 1, kBlendSize - 1, right);
}

}  // namespace

int RunBlendTest() {
  PrintTitle("blend modes");
  Checks check(52);
  Document doc;
  BuildLayerFilm(doc, kBlendSize, kBlendSize, {"back", "front"}, 1);
  // The corners 0,0 to -1,-1 make an empty rectangle: the cels start without ink and Paint fills
  // them.
  const std::uint32_t b = PutRectCel(doc, "B", 0, 0, 0, 0, -1, -1, 0);
  const std::uint32_t f = PutRectCel(doc, "F", 1, 0, 0, 0, -1, -1, 0);
  Paint(doc, b, Grey(64), Grey(192));
  Paint(doc, f, Grey(200), Grey(32));
  Image out;

  for (const BlendRow& row : kRows) {
    doc.LayerAt(1)->blend = row.mode;
    // The image is reused, so each check also asks for a good render; otherwise the previous row's
    // pixels could pass.
    const bool rendered = RenderFrame(doc, 0, out) == kOk;
    char label[64];
    std::snprintf(label, sizeof label, "%s over the dark half", row.name);
    check(rendered && GreyAt(out, 10, 10, row.dark), label);
    std::snprintf(label, sizeof label, "%s over the light half", row.name);
    check(rendered && GreyAt(out, 50, 10, row.light), label);
  }

  doc.LayerAt(1)->blend = 5;
  // The source is pure red 128, brightness 0.3 * 128 = 38.4. Over grey 64 each channel is shifted
  // by 25.6, giving 154, 26, 26. Over 192 red would reach 281.6, so that half is checked for hue
  // and brightness, not exact values.
  Paint(doc, f, 0xFF000080u, 0xFF000080u);
  bool rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 10, 10, 0) == 154 && Channel(out, 10, 10, 1) == 26 && Channel(out, 10, 10, 2) == 26,
        "Color shifts a colour that fits");
  check(rendered && Channel(out, 50, 10, 0) > Channel(out, 50, 10, 1) &&
            Channel(out, 50, 10, 1) == Channel(out, 50, 10, 2),
        "Color out of range keeps the hue");
  check(rendered && Luminance(out, 50, 10) > Luminance(out, 10, 10), "and the brighter backdrop stays brighter");
  const Image& back = doc.CelById(b)->raster;
  // The tolerance is 1.5 / 255, room for channels rounded to whole bytes.
  check(rendered && std::fabs(Luminance(out, 10, 10) - Luminance(back, 10, 10)) < 0.005882353f &&
            std::fabs(Luminance(out, 50, 10) - Luminance(back, 50, 10)) < 0.005882353f,
        "Color lands on the backdrop's own brightness");

  Paint(doc, f, Grey(200), Grey(200));
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 10, 10, 0) == 64 && Channel(out, 50, 10, 0) == 192,
        "Color from a grey source is the backdrop");

  // With the back layer hidden there is nothing to multiply by, so the source's own 200, 60, 40
  // must come through.
  doc.LayerAt(0)->visible = false;
  doc.LayerAt(1)->blend = 1;
  Paint(doc, f, 0xFF283CC8u, 0xFF283CC8u);
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 10, 10, 0) == 200 && Channel(out, 10, 10, 1) == 60 &&
            Channel(out, 10, 10, 2) == 40 && Channel(out, 10, 10, 3) == 255,
        "Multiply with no backdrop draws the source");

  doc.LayerAt(0)->visible = true;
  Paint(doc, b, 0xFFFFFFFFu, 0xFFFFFFFFu);
  Paint(doc, f, 0xFFFFFFFFu, 0xFFFFFFFFu);
  doc.LayerAt(1)->blend = 2;
  doc.LayerAt(1)->opacity = 0.5f;
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 32, 32, 0) == 255 && Channel(out, 32, 32, 3) == 255,
        "Screen at half opacity over white stays white");
  doc.LayerAt(1)->blend = 3;
  doc.LayerAt(1)->opacity = 1.0f;
  rendered = RenderFrame(doc, 0, out) == kOk;
  check(rendered && Channel(out, 32, 32, 0) == 255, "Add over white saturates instead of wrapping");

  // Two different modes, so a load that swapped the layers or fell back to a default would show.
  doc.LayerAt(0)->blend = 4;
  doc.LayerAt(1)->blend = 5;
  // The project goes into a folder of the test's own, gone when it ends: a "blendtest.velmo" of
  // the user's in the current folder is never written over or removed.
  const ScratchFolder scratch("velmo_blendtest");
  const std::string project = scratch.File("blendtest.velmo");
  Document loaded;
  // Each step runs only if the one before it worked, and the loaded layers are read only when all
  // did.
  const bool ok = !scratch.Path().empty() && SaveProject(doc, project, nullptr) == kOk &&
                  LoadProject(project, loaded, nullptr) == kOk;
  check(ok, "the doc saves and loads");
  check(ok && loaded.LayerCount() == 2 && loaded.LayerAt(0)->blend == 4 && loaded.LayerAt(1)->blend == 5,
        "Overlay and Color come back off disk");
  return PrintSummary("blend modes", check.failures());
}

}  // namespace velmo::harness
