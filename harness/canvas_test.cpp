/*
 * Resizes one document's canvas by crop, pad, trim, a complete miss and no change at all, and
 * checks that undo restores it exactly. The offset given to CanvasSizeCommand is added to every
 * position, so raster, index plane, stroke points and camera keys must all move together. Only the
 * crop goes through History; the later commands are applied and reverted directly. Each case has
 * to leave the sheet at 400x300, because the next one starts there and compares against the same
 * reference hash.
 */
#include "harness/canvas_test.h"

#include <cstdint>
#include <memory>

#include "harness/layer_film.h"
#include "harness/report.h"
#include "model/commands/canvas_size_command.h"
#include "model/document.h"
#include "model/history.h"

namespace velmo::harness {
namespace {

// FNV-1a 64 over the size and every pixel byte: equal hashes mean the same image.
std::uint64_t Hash(const Image& img) {
  std::uint64_t h = 1469598103934665603ull;
  auto eat = [&](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  // The size goes in first, low byte first, so sheets with the same bytes but another shape hash
  // differently.
  for (std::int32_t v : {img.width, img.height})
    for (int i = 0; i < 4; ++i) eat(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  for (std::uint8_t b : img.pixels) eat(b);
  return h;
}

// One non-zero byte in any channel counts, so a blank sheet has to be zero in colour as well as
// alpha.
bool Inked(const Image& img) {
  for (std::uint8_t b : img.pixels)
    if (b != 0) return true;
  return false;
}

}  // namespace

int RunCanvasTest() {
  PrintTitle("canvas resize");
  Checks check(46);

  Document doc(400, 300);
  History history;
  history.SetBudget(268435456);
  doc.AddLayer("bg");
  Cut& cut = *doc.AddCut("01", 12, 0);
  Cel& art = *doc.NewCel("art");
  (void)art.raster.Resize(400, 300);
  // Each pixel's colour is its own position modulo 256, so a check can tell where a pixel came
  // from. The one from (249,189) has blue 438 - 256 = 182.
  for (std::int32_t y = 0; y < 300; ++y)
    for (std::int32_t x = 0; x < 400; ++x)
      art.raster.SetPixel(x, y, PackRgba(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 255));
  (void)art.indexPlane.Allocate(400, 300);
  // The first and last links lie in the margin that the crop cuts off and only undo can bring
  // back; the middle one survives, moving from (100,100) to (50,60).
  art.indexPlane.Set(10, 10, 7);
  art.indexPlane.Set(100, 100, 3);
  art.indexPlane.Set(390, 290, 9);
  LineStroke stroke;
  stroke.SetRgba(0xFF000000u);
  stroke.points.push_back(LinePoint{100.0f, 120.0f, 2.0f});
  art.strokes.push_back(stroke);
  Cel& blank = *doc.NewCel("blank");
  // This cel has no index plane storage, and neither resize nor undo may give it any.
  blank.indexPlane.Release();
  SetCameraKey(cut.cameraKeys, CameraKey{0, 50.0f, 40.0f, 200.0f, 150.0f, kEaseLinear, 1.0f});
  const std::uint64_t reference = Hash(art.raster);
  // References, not copies: the checks read the live values through them after each resize, so no
  // key or point may be added in between.
  const CameraKey& key = cut.cameraKeys[0];
  const LinePoint& point = art.strokes[0].points[0];

  // The crop, through the history.
  {
    auto crop = std::make_unique<CanvasSizeCommand>(200, 150, -50, -40);
    const Status s = crop->Apply(doc);
    check(s == kOk, "the crop applies");
    // Push takes a command that has already been applied, so a refused crop never enters the
    // history.
    if (s == kOk) history.Push(std::move(crop));
  }
  check(doc.width == 200 && doc.height == 150, "the sheet is 200x150");
  check(art.raster.width == 200 && art.raster.height == 150, "and so is the drawing on it");
  check(Channel(art.raster, 0, 0, 0) == 50 && Channel(art.raster, 0, 0, 1) == 40 && Channel(art.raster, 0, 0, 2) == 90,
        "the top left corner came from (50,40)");
  check(Channel(art.raster, 199, 149, 0) == 249 && Channel(art.raster, 199, 149, 1) == 189 &&
            Channel(art.raster, 199, 149, 2) == 182,
        "the bottom right corner came from (249,189)");
  check(art.indexPlane.width == 200, "the index plane went with it");
  check(art.indexPlane.Get(50, 60) == 3, "...carrying its links");
  check(blank.raster.width == 200 && !Inked(blank.raster), "an unpainted cel is cropped like any other");
  check(!blank.indexPlane.HasStorage(), "...and doesn't grow an index plane doing it");
  check(point.x == 50.0f && point.y == 80.0f, "the stroke record moved too");
  check(key.x == 0.0f && key.y == 0.0f, "the camera key moved with the paper");
  check(key.w == 200.0f && key.h == 150.0f, "...and kept its size");
  check(history.Undo(doc) == kOk, "the crop undoes");
  check(doc.width == 400 && doc.height == 300, "the sheet is 400x300 again");
  check(Hash(art.raster) == reference, "every pixel is exactly where it was");
  check(art.indexPlane.Get(10, 10) == 7 && art.indexPlane.Get(390, 290) == 9, "the links in the margin come back");
  check(point.x == 100.0f, "the stroke record comes back");
  check(key.x == 50.0f && key.y == 40.0f, "so does the camera");
  check(!blank.indexPlane.HasStorage(), "and the blank still has no index plane");
  check(history.Redo(doc) == kOk, "the crop redoes");
  check(art.raster.width == 200, "onto the same 200 wide sheet");
  check(Channel(art.raster, 0, 0, 0) == 50 && Channel(art.raster, 0, 0, 1) == 40, "with the same corner on it");
  // Back to 400x300 for the cases below.
  static_cast<void>(history.Undo(doc));

  // The pad.
  {
    // Old (0,0) lands on (200,150), which is why that pixel must be opaque with red and green 0.
    CanvasSizeCommand pad(800, 600, 200, 150);
    check(pad.Apply(doc) == kOk, "the pad applies");
    check(doc.width == 800 && doc.height == 600, "the sheet is 800x600");
    check(Channel(art.raster, 200, 150, 0) == 0 && Channel(art.raster, 200, 150, 1) == 0 &&
              Channel(art.raster, 200, 150, 3) == 255,
          "the drawing sits where the anchor put it");
    check(Channel(art.raster, 0, 0, 3) == 0, "and the new margin is clear paper");
    // Growing cuts nothing off, so there are no pixels to keep; a copy of the raster alone would
    // take 480000 bytes.
    check(pad.Bytes() < 4096, "growing the paper costs no undo memory");
    check(pad.Revert(doc) == kOk, "the pad undoes");
    check(Hash(art.raster) == reference, "back to the byte");
    check(art.raster.width == 400, "and back to 400 wide");
  }

  // The trim.
  {
    CanvasSizeCommand trim(380, 280, -10, -10);
    check(trim.Apply(doc) == kOk, "the trim applies");
    check(doc.width == 380 && doc.height == 280, "the sheet is 380x280");
    check(Channel(art.raster, 0, 0, 0) == 10 && Channel(art.raster, 0, 0, 1) == 10, "the corner came from (10,10)");
    // The cut margin is 400 * 300 - 380 * 280 = 13600 pixels, or 54400 bytes of colour. The lower
    // bound asks for more than that, as the index plane loses its margin too, and the upper one
    // stays far below the whole raster.
    check(trim.Bytes() >= 60001 && trim.Bytes() <= 199999, "and undo costs the margin, not the drawing");
    check(trim.Revert(doc) == kOk, "the trim undoes");
    check(Hash(art.raster) == reference, "back to the byte");
  }

  // A crop that misses the paper altogether.
  {
    // Even the last column lands at 399 - 1000 = -601, so no pixel is kept and undo must hold the
    // full 480000 bytes of colour.
    CanvasSizeCommand away(100, 100, -1000, -1000);
    check(away.Apply(doc) == kOk, "a crop clean off the paper applies");
    check(art.raster.width == 100 && !Inked(art.raster), "and leaves a blank sheet");
    check(away.Bytes() > 400000, "the whole drawing is in the receipt");
    check(away.Revert(doc) == kOk, "it undoes");
    check(Hash(art.raster) == reference, "and the drawing is all there");
    check(point.x == 100.0f && point.y == 120.0f, "stroke and all");
  }

  {
    // Same size and no offset: the command succeeds but has nothing to store.
    CanvasSizeCommand same(400, 300, 0, 0);
    check(same.Apply(doc) == kOk, "a no-op resize is fine");
    check(Hash(art.raster) == reference, "and doesn't touch anything");
    check(same.Bytes() == 0, "or cost anything");
  }
  {
    CanvasSizeCommand zero(0, 300, 0, 0);
    check(zero.Apply(doc) != kOk, "a zero-wide canvas is refused");
  }

  return PrintSummary("canvas resize", check.failures());
}

}  // namespace velmo::harness
