/*
 * Builds small one-cut films in memory, draws the onion skin at a chosen playhead and checks the
 * exact pixels that come out. Drawings are exposed on the cut's tracks frame by frame, then
 * DrawOnionSkin tints the playhead's neighbours into a blank image of the film's size. Where a
 * drawing marks a single pixel of its own, the covered pixels tell which neighbours were drawn and
 * their alpha tells at what weight. The last two tests call the pixel steps directly: a tint
 * blended behind an image, and the canvas laid over the onion. Expected colours are premultiplied
 * by alpha.
 */
#include "app/onion_skin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace velmo {
namespace {

constexpr std::int32_t kW = 8;
constexpr std::int32_t kH = 8;

// A tiny film: one cut of `length` frames over `layers` layers.
Document OnionFilm(std::int32_t layers = 1, std::int32_t length = 12, std::int32_t w = kW, std::int32_t h = kH) {
  Document doc(w, h);
  for (std::int32_t i = 0; i < layers; ++i) doc.AddLayer("L" + std::to_string(i));
  doc.AddCut("01", length, 0);
  return doc;
}

// A drawing with one opaque pixel, exposed on the frames given.
std::uint32_t Drawing(Document& doc, std::int32_t layer, std::pair<std::int32_t, std::int32_t> pixel,
                      std::initializer_list<std::int32_t> frames) {
  // One opaque pixel leaves the other 63 of an 8 x 8 cel see-through, far above the 64 / 20 + 1 =
  // 4 that keep a drawing from counting as almost opaque. Fill most of the cel and the onion would
  // leave it out.
  Cel* cel = doc.NewCel("d");
  cel->raster.SetPixel(pixel.first, pixel.second, PackRgba(10, 20, 30, 255));
  // The same cel id goes on every frame listed, so the frames count as one drawing held or
  // repeated, not as copies. The film must already have its cut and this layer's track.
  for (std::int32_t f : frames) doc.CutAt(0)->Track(layer)->Expose(f, cel->id);
  return cel->id;
}

Image Onion(const Document& doc) { return Image(doc.width, doc.height); }

// A packed pixel keeps alpha in its top byte and red in its lowest, so the shift reads alpha and
// the narrowing cast alone reads red.
std::uint8_t Alpha(const Image& img, std::int32_t x, std::int32_t y) { return std::uint8_t(img.GetPixel(x, y) >> 24); }
std::uint8_t RedAt(const Image& img, std::int32_t x, std::int32_t y) { return std::uint8_t(img.GetPixel(x, y)); }

std::int32_t CoveredPixels(const Image& img) {
  std::int32_t n = 0;
  // Pixels are four bytes each with alpha last; the comparison adds 1 for any coverage, however
  // faint.
  for (std::size_t i = 0; i < img.PixelCount(); ++i) n += img.pixels[i * 4 + 3] != 0;
  return n;
}

TEST(OnionSkin, FartherDrawingsFadeToAQuarterOfTheWeight) {
  Document doc = OnionFilm();
  Drawing(doc, 0, {0, 0}, {0});
  Drawing(doc, 0, {1, 0}, {1});
  Drawing(doc, 0, {2, 0}, {2});
  Drawing(doc, 0, {7, 7}, {3});  // the current drawing
  Image onion = Onion(doc);
  DrawOnionSkin(doc, 3, 0, {.framesBefore = 3, .framesAfter = 0, .weight = 1.0f}, onion, nullptr);
  // Nearest at 1, middle at 0.625, farthest at 0.25; red is the earlier tint's 200 at that weight.
  struct Case {
    std::int32_t x;
    std::uint8_t alpha, red;
  };
  for (const Case& c : {Case{2, 255, 200}, Case{1, 159, 125}, Case{0, 64, 50}}) {
    EXPECT_EQ(Alpha(onion, c.x, 0), c.alpha) << c.x;
    EXPECT_EQ(RedAt(onion, c.x, 0), c.red) << c.x;
  }
  EXPECT_EQ(Alpha(onion, 7, 7), 0) << "the current drawing is no neighbour of itself";
  EXPECT_EQ(CoveredPixels(onion), 3);
}

TEST(OnionSkin, LaterDrawingsAreTintedGreen) {
  Document doc = OnionFilm();
  Drawing(doc, 0, {7, 7}, {0});
  Drawing(doc, 0, {3, 3}, {1});
  Image onion = Onion(doc);
  // One drawing before is asked for too, but nothing precedes frame 0, so the later drawing stands
  // alone at full weight.
  DrawOnionSkin(doc, 0, 0, {.framesBefore = 1, .framesAfter = 1, .weight = 1.0f}, onion, nullptr);
  EXPECT_EQ(onion.GetPixel(3, 3), PackRgba(79, 158, 90, 255));
  EXPECT_EQ(CoveredPixels(onion), 1);
}

TEST(OnionSkin, AHeldDrawingShowsOnce) {
  Document doc = OnionFilm();
  Drawing(doc, 0, {2, 2}, {1, 2, 3, 4});
  Drawing(doc, 0, {7, 7}, {5});
  Image onion = Onion(doc);
  // Two drawings before are allowed, which leaves a free place that the hold's earlier frames must
  // not fill.
  DrawOnionSkin(doc, 5, 0, {.framesBefore = 2, .framesAfter = 0, .weight = 0.5f}, onion, nullptr);
  // Once at the nearest weight: 255 x 0.5 rounded. Counted twice it would be a second, fainter
  // layer behind the first and read 160.
  EXPECT_EQ(Alpha(onion, 2, 2), 128);
  EXPECT_EQ(CoveredPixels(onion), 1);
}

TEST(OnionSkin, TheCurrentDrawingExposedAgainIsNoNeighbour) {
  Document doc = OnionFilm();
  Drawing(doc, 0, {0, 0}, {0, 2});
  Drawing(doc, 0, {5, 5}, {3});
  Image onion = Onion(doc);
  // The count is of other drawings, not of frames: frame 1 is empty and frame 2 shows the current
  // drawing again, so both are passed over and the one place goes to frame 3, at the nearest
  // weight.
  DrawOnionSkin(doc, 0, 0, {.framesBefore = 0, .framesAfter = 1, .weight = 1.0f}, onion, nullptr);
  EXPECT_EQ(Alpha(onion, 0, 0), 0);
  EXPECT_EQ(Alpha(onion, 5, 5), 255);
}

TEST(OnionSkin, AlmostOpaqueDrawingsNeverShow) {
  // A 20 x 20 drawing needs 400 / 20 + 1 = 21 pixels with alpha below 250 to show.
  struct Case {
    std::int32_t seeThrough;
    std::uint8_t opaqueAlpha;
    bool shows;
  };
  const Case cases[] = {{0, 255, false}, {20, 255, false}, {21, 255, true}, {0, 249, true}, {0, 250, false}};
  for (const Case& c : cases) {
    Document doc = OnionFilm(1, 4, 20, 20);
    Cel* background = doc.NewCel("paper");
    background->raster.Fill(PackRgba(c.opaqueAlpha, c.opaqueAlpha, c.opaqueAlpha, c.opaqueAlpha));
    // Clears pixels row by row: 21 of them take the whole top row and the first pixel of the
    // second.
    for (std::int32_t i = 0; i < c.seeThrough; ++i) background->raster.SetPixel(i % 20, i / 20, 0);
    doc.CutAt(0)->Track(0)->Expose(0, background->id);
    EXPECT_EQ(AlmostOpaque(background->raster), !c.shows);
    Image onion = Onion(doc);
    // The playhead stands on an empty frame next to the drawing, so a frame without a drawing of
    // its own still gets neighbours.
    DrawOnionSkin(doc, 1, 0, {.framesBefore = 1, .framesAfter = 1, .weight = 1.0f}, onion, nullptr);
    EXPECT_EQ(CoveredPixels(onion) > 0, c.shows) << c.seeThrough << " " << int(c.opaqueAlpha);
  }
}

TEST(OnionSkin, DrawsNothingWithoutWeightNeighboursOrACut) {
  Document doc = OnionFilm();
  Drawing(doc, 0, {0, 0}, {0});
  Drawing(doc, 0, {1, 1}, {2});
  struct Case {
    std::int32_t playhead, before, after;
    float weight;
  };
  // Playhead 1 lies between the two drawings, so each of its rows fails for one reason alone: no
  // weight, a negative weight, no counts, or a negative count taken as none. Frames 40 and -1 lie
  // outside the 12-frame cut; -1 must draw nothing although a drawing waits on frame 0, right
  // after it.
  const Case cases[] = {{1, 1, 1, 0.0f}, {1, 1, 1, -0.5f}, {1, 0, 0, 1.0f}, {1, -3, 0, 1.0f}, {40, 1, 1, 1.0f},
                        {-1, 1, 1, 1.0f}};
  for (const Case& c : cases) {
    Image onion = Onion(doc);
    DrawOnionSkin(doc, c.playhead, 0, {.framesBefore = c.before, .framesAfter = c.after, .weight = c.weight}, onion,
                  nullptr);
    EXPECT_EQ(CoveredPixels(onion), 0) << c.playhead << " " << c.before << " " << c.after << " " << c.weight;
  }
}

TEST(OnionSkin, OneLayerOrEveryVisibleLayer) {
  Document doc = OnionFilm(3);
  Drawing(doc, 0, {0, 0}, {0});
  Drawing(doc, 1, {1, 1}, {0});
  Drawing(doc, 2, {2, 2}, {0});
  doc.LayerAt(2)->visible = false;
  OnionSettings settings{.framesBefore = 1, .framesAfter = 0, .weight = 1.0f};

  Image onion = Onion(doc);
  DrawOnionSkin(doc, 1, 1, settings, onion, nullptr);
  EXPECT_EQ(CoveredPixels(onion), 1);
  EXPECT_EQ(Alpha(onion, 1, 1), 255);

  onion = Onion(doc);
  DrawOnionSkin(doc, 1, 2, settings, onion, nullptr);  // the active layer is hidden
  EXPECT_EQ(CoveredPixels(onion), 0);
  // The image is still blank from the call before, so reusing it cannot hide a stray pixel.
  DrawOnionSkin(doc, 1, 7, settings, onion, nullptr);  // no such layer
  EXPECT_EQ(CoveredPixels(onion), 0);

  settings.allLayers = true;
  // With all layers on, the active index no longer matters, not even one that names no layer; the
  // hidden layer still stays out, which leaves two pixels.
  DrawOnionSkin(doc, 1, 7, settings, onion, nullptr);
  EXPECT_EQ(CoveredPixels(onion), 2);
  EXPECT_EQ(Alpha(onion, 2, 2), 0);
}

TEST(OnionSkin, ADirtyRectangleGivesTheSameAreaAsAFullBlend) {
  Document doc = OnionFilm(2);
  // Drawings with soft, overlapping coverage so the behind-blend order matters.
  for (std::int32_t f = 0; f < 6; ++f) {
    // Frame 3 is the playhead and stays empty, so drawings on both sides and on both layers are
    // neighbours.
    if (f == 3) continue;
    Cel* cel = doc.NewCel("d");
    for (std::int32_t y = 0; y < kH; ++y)
      for (std::int32_t x = 0; x < kW; ++x)
        if ((x + y + f) % 3 != 0) {
          // Peaks at 40 + 150 + 21 = 211, so it fits a byte and stays below 250; the colour
          // channels are fractions of it, as premultiplied pixels need.
          const auto a = std::uint8_t(40 + 30 * f + x * 3);
          cel->raster.SetPixel(x, y, PackRgba(a / 2, a / 3, a, a));
        }
    doc.CutAt(0)->Track(f % 2)->Expose(f, cel->id);
  }
  const OnionSettings settings{.framesBefore = 2, .framesAfter = 2, .weight = 0.7f, .allLayers = true};
  Image full = Onion(doc);
  DrawOnionSkin(doc, 3, 0, settings, full, nullptr);
  // Two blank images would agree everywhere, so the comparison below means something only if the
  // full blend drew.
  ASSERT_GT(CoveredPixels(full), 0);

  // Both corners are inclusive: {3, 3, 3, 3} is one pixel, while {5, 5, 4, 4} is empty and must
  // draw nothing. The second and third reach past the image and must be clipped to it.
  const PixelRect rects[] = {{2, 1, 5, 6}, {-4, -4, 2, 3}, {6, 6, 40, 40}, {3, 3, 3, 3}, {5, 5, 4, 4}};
  for (const PixelRect& r : rects) {
    Image part = Onion(doc);
    DrawOnionSkin(doc, 3, 0, settings, part, &r);
    for (std::int32_t y = 0; y < kH; ++y)
      for (std::int32_t x = 0; x < kW; ++x) {
        const bool inside = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
        ASSERT_EQ(part.GetPixel(x, y), inside ? full.GetPixel(x, y) : 0u) << x << "," << y;
      }
  }
}

TEST(OnionSkin, TintGoesBehindWhatIsThereAndUsesOnlyTheSourceAlpha) {
  Image dst(2, 1), src(2, 1);
  dst.SetPixel(0, 0, PackRgba(0, 0, 100, 255));  // full: nothing goes behind
  dst.SetPixel(1, 0, PackRgba(0, 0, 51, 51));    // 80% uncovered
  src.SetPixel(0, 0, PackRgba(1, 2, 3, 255));
  src.SetPixel(1, 0, PackRgba(9, 9, 9, 255));
  BlendTintBehind(dst, src, {100, 50, 0}, 1.0f, nullptr);
  EXPECT_EQ(dst.GetPixel(0, 0), PackRgba(0, 0, 100, 255));
  // The tint fills the uncovered 204/255: red 100 x 0.8 = 80, green 50 x 0.8 = 40, blue keeps its
  // 51, and alpha becomes 51 + 204 = 255. The source's own 9, 9, 9 leaves no trace.
  EXPECT_EQ(dst.GetPixel(1, 0), PackRgba(80, 40, 51, 255));

  Image other(3, 1);
  const Image before = dst;
  BlendTintBehind(dst, other, {100, 50, 0}, 1.0f, nullptr);  // sizes differ
  BlendTintBehind(dst, Image(), {100, 50, 0}, 1.0f, nullptr);
  // A source of another size, or an empty one, leaves the destination as it was.
  EXPECT_EQ(dst.pixels, before.pixels);
}

TEST(OnionSkin, TheCanvasIsLaidOverTheOnion) {
  struct Case {
    std::uint32_t canvas, onion, out;
  };
  const Case cases[] = {
      {PackRgba(0, 0, 0, 0), PackRgba(200, 80, 70, 255), PackRgba(200, 80, 70, 255)},
      {PackRgba(5, 6, 7, 255), PackRgba(200, 80, 70, 255), PackRgba(5, 6, 7, 255)},
      // Half-covered canvas: the onion shows through by 127/255.
      {PackRgba(0, 0, 0, 128), PackRgba(200, 80, 70, 255), PackRgba(100, 40, 35, 255)},
      {PackRgba(10, 0, 0, 10), PackRgba(0, 0, 0, 0), PackRgba(10, 0, 0, 10)},
  };
  for (const Case& c : cases) {
    Image canvas(1, 1), onion(1, 1);
    canvas.SetPixel(0, 0, c.canvas);
    onion.SetPixel(0, 0, c.onion);
    // The result is written back into the canvas. In the half-covered row red is 200 x 127 / 255 =
    // 99.6, rounded to 100, and alpha is 128 + 127 = 255.
    LayCanvasOverOnion(canvas, onion, nullptr);
    EXPECT_EQ(canvas.GetPixel(0, 0), c.out) << std::hex << c.canvas;
  }
  // Only inside the rectangle.
  Image canvas(2, 1), onion(2, 1);
  onion.Fill(PackRgba(200, 80, 70, 255));
  // Inclusive corners make this the left pixel, not an empty rectangle.
  const PixelRect left{0, 0, 0, 0};
  LayCanvasOverOnion(canvas, onion, &left);
  EXPECT_EQ(canvas.GetPixel(0, 0), PackRgba(200, 80, 70, 255));
  EXPECT_EQ(canvas.GetPixel(1, 0), 0u);
}

}  // namespace
}  // namespace velmo
