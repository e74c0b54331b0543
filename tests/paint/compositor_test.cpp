/*
 * Checks how layers become one picture, from the blend of a single pixel up to whole frames, and
 * how two layers are merged into new cels. BlendPixel is first held to formulas written out here;
 * the frame tests then use it as their reference, so a mistake there would spread to the later
 * expectations. Films are built in memory and rendered through RenderFrame or RenderFrameEx, the
 * latter also for dirty rectangles and live overrides. Colours are premultiplied throughout, so a
 * channel must not exceed its pixel's alpha. The merge tests at the end compare cel ids as well as
 * pixels, because reusing a cel is part of the result.
 */
#include "paint/compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "paint/merge_down.h"

namespace velmo {
namespace {

// A small film: one cut of `frames` frames, layers added on demand, each exposing one new cel
// filled with a colour on frame 0.
struct TinyFilm {
  Document doc{8, 4};
  Cut* cut = nullptr;
  // The cut exists before any layer does, so AddLayer below relies on the document giving it a
  // track for each layer added later.
  explicit TinyFilm(std::int32_t frames = 1) { cut = doc.AddCut("01", frames, 0); }
  // A fill of 0 means a layer with no cel, not a transparent cel: its track stays unexposed on
  // frame 0. Tests use this for an empty layer or to expose a cel they draw themselves.
  Layer& AddLayer(std::uint32_t fill, float opacity = 1.0f, std::int32_t blend = kBlendNormal, bool clip = false) {
    Layer* layer = doc.AddLayer("L");
    layer->opacity = opacity;
    layer->blend = blend;
    layer->clip = clip;
    if (fill != 0) {
      Cel* cel = doc.NewCel();
      // The new layer is on top of the stack, so its track has the last index.
      cel->raster.Fill(fill);
      cut->Track(doc.LayerCount() - 1)->Expose(0, cel->id);
    }
    return *layer;
  }
  // Needs a cel on frame 0 of that layer. An unexposed frame reads as -1, which is not the id of a
  // cel once cast to unsigned, and the result is dereferenced unchecked.
  Cel& CelOf(std::int32_t layer) { return *doc.CelById(std::uint32_t(cut->Track(layer)->At(0))); }
  std::uint32_t Render(std::int32_t x = 0, std::int32_t y = 0) {
    Image out;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(RenderFrame(doc, 0, out), kOk);
    return out.GetPixel(x, y);
  }
};

// Packed colours hold red in the lowest byte and alpha in the highest. BlendPixel writes its
// result over the destination bytes, so both colours are unpacked into local arrays and the
// caller's values stay as they were.
std::uint32_t Blend(std::uint32_t src, std::uint32_t dst, float o, std::int32_t mode) {
  std::uint8_t s[4] = {std::uint8_t(src), std::uint8_t(src >> 8), std::uint8_t(src >> 16), std::uint8_t(src >> 24)};
  std::uint8_t d[4] = {std::uint8_t(dst), std::uint8_t(dst >> 8), std::uint8_t(dst >> 16), std::uint8_t(dst >> 24)};
  BlendPixel(s, d, o, mode);
  return PackRgba(d[0], d[1], d[2], d[3]);
}

TEST(BlendPixel, EachModeMatchesItsFormulaOnOpaquePixels) {
  // Source (200, 100, 50) over backdrop (60, 120, 240), both opaque, full opacity.
  const std::uint32_t src = PackRgba(200, 100, 50, 255), dst = PackRgba(60, 120, 240, 255);
  const float s[3] = {200 / 255.f, 100 / 255.f, 50 / 255.f}, b[3] = {60 / 255.f, 120 / 255.f, 240 / 255.f};
  auto expect = [](float r, float g, float bl) {
    // Clamps, then rounds to the nearest byte. The clamp matters for sums above 1, and the added
    // 0.5 makes the cast round where it would otherwise cut off.
    auto byte = [](float v) { return std::uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0f + 0.5f)); };
    return PackRgba(byte(r), byte(g), byte(bl), 255);
  };
  EXPECT_EQ(Blend(src, dst, 1.0f, kBlendNormal), src);
  EXPECT_EQ(Blend(src, dst, 1.0f, kBlendMultiply), expect(s[0] * b[0], s[1] * b[1], s[2] * b[2]));
  EXPECT_EQ(Blend(src, dst, 1.0f, kBlendScreen),
            expect(s[0] + b[0] - s[0] * b[0], s[1] + b[1] - s[1] * b[1], s[2] + b[2] - s[2] * b[2]));
  // Red (200 + 60) and blue (50 + 240) both pass 255 and saturate; only green, 100 + 120 = 220,
  // shows the plain sum.
  EXPECT_EQ(Blend(src, dst, 1.0f, kBlendAdd), expect(1.0f, s[1] + b[1], 1.0f));
  // The backdrop picks the branch: 60 and 120 are below half and multiply, 240 is above it and
  // screens. Red comes to 2 * 200 * 60 / 255, about 94.
  EXPECT_EQ(Blend(src, dst, 1.0f, kBlendOverlay),
            expect(2 * s[0] * b[0], 2 * s[1] * b[1], 1 - 2 * (1 - b[2]) * (1 - s[2])));
  // Color keeps the backdrop's luminance.
  const std::uint32_t c = Blend(src, dst, 1.0f, kBlendColor);
  // The backdrop's luminance is 18 + 70.8 + 26.4 = 115.2. The tolerance of one leaves room for
  // rounding three channels to bytes.
  const float lumOut = 0.3f * (c & 0xFF) + 0.59f * ((c >> 8) & 0xFF) + 0.11f * ((c >> 16) & 0xFF);
  EXPECT_NEAR(lumOut, 0.3f * 60 + 0.59f * 120 + 0.11f * 240, 1.0f);
  EXPECT_GT(c & 0xFF, (c >> 16) & 0xFF);  // the source's warm hue
  EXPECT_EQ(Blend(src, dst, 1.0f, 42), src);  // unknown modes composite like normal
}

TEST(BlendPixel, PartialOpacityAndTransparencyNeverWrap) {
  const std::uint32_t white = 0xFFFFFFFFu;
  EXPECT_EQ(Blend(white, white, 0.5f, kBlendScreen), white);
  EXPECT_EQ(Blend(white, white, 0.5f, kBlendAdd), white);
  // Multiply over nothing must give the source back unchanged, since there is no backdrop colour
  // to multiply with.
  EXPECT_EQ(Blend(PackRgba(100, 50, 0, 128), 0, 1.0f, kBlendMultiply), PackRgba(100, 50, 0, 128));
  // At opacity 0 even a nearly transparent backdrop has to keep its exact bytes.
  EXPECT_EQ(Blend(PackRgba(10, 10, 10, 255), PackRgba(1, 2, 3, 4), 0.0f, kBlendNormal), PackRgba(1, 2, 3, 4));
  for (std::int32_t mode = 0; mode <= 5; ++mode)
    for (std::uint32_t s : {PackRgba(255, 0, 0, 255), PackRgba(3, 3, 3, 3), PackRgba(90, 200, 0, 200)})
      for (std::uint32_t d : {0u, PackRgba(250, 250, 250, 250), PackRgba(0, 60, 30, 90)}) {
        const std::uint32_t r = Blend(s, d, 0.6f, mode);
        // Premultiplied colour never exceeds alpha. A channel that wrapped or was rounded up past
        // it would break this, whatever the mode.
        for (int ch = 0; ch < 3; ++ch) EXPECT_LE((r >> (8 * ch)) & 0xFF, r >> 24) << mode;
      }
}

TEST(RenderFrame, LayersBlendBottomToTopWithTheirModes) {
  TinyFilm film;
  film.AddLayer(PackRgba(60, 120, 240, 255));
  film.AddLayer(PackRgba(200, 100, 50, 255), 1.0f, kBlendMultiply);
  // The lower layer is opaque and lands on an empty canvas unchanged, so one Blend call describes
  // the whole stack.
  EXPECT_EQ(film.Render(), Blend(PackRgba(200, 100, 50, 255), PackRgba(60, 120, 240, 255), 1.0f, kBlendMultiply));
  film.doc.LayerAt(1)->visible = false;
  EXPECT_EQ(film.Render(), PackRgba(60, 120, 240, 255));
  // The layer is made visible again before it joins the group, so that only the hidden group can
  // explain its absence below.
  film.doc.LayerAt(1)->visible = true;
  film.doc.LayerAt(1)->group = film.doc.AddLayerGroup("g")->id;
  film.doc.layerGroups[0].visible = false;
  EXPECT_EQ(film.Render(), PackRgba(60, 120, 240, 255));
}

TEST(RenderFrame, ClipGroupsFollowTheirBase) {
  TinyFilm film;
  film.AddLayer(0);                                    // base without a drawing on this frame
  film.AddLayer(0xFF0000FFu, 1.0f, kBlendNormal, true);  // clipped: hidden with its base
  EXPECT_EQ(film.Render(), 0u);

  TinyFilm half;
  half.AddLayer(PackRgba(0, 0, 0, 0));
  // The base cel is drawn by hand to give three alphas in a row: 0, 128 and 255 at x = 0, 1 and 2.
  Cel& base = *half.doc.NewCel();
  base.raster.SetPixel(1, 0, PackRgba(0, 0, 128, 128));
  base.raster.SetPixel(2, 0, PackRgba(0, 0, 255, 255));
  half.cut->Track(0)->Expose(0, base.id);
  half.AddLayer(0xFF00FF00u, 1.0f, kBlendNormal, true);
  Image out;
  ASSERT_EQ(RenderFrame(half.doc, 0, out), kOk);
  EXPECT_EQ(out.GetPixel(0, 0), 0u);           // base alpha 0 masks the clip layer out
  EXPECT_EQ(out.GetPixel(2, 0), 0xFF00FF00u);  // opaque base: clip layer shows fully
  // The base covers 128, and the clip layer, masked to 128 / 255, covers the same share of what is
  // left: 128 + 128 * 127 / 255 = 191.75, rounded to 192.
  EXPECT_EQ(out.GetPixel(1, 0) >> 24, 192u);   // half base, half green on top
  half.doc.LayerAt(0)->visible = false;        // a hidden base hides its clip layers
  ASSERT_EQ(RenderFrame(half.doc, 0, out), kOk);
  EXPECT_EQ(out.GetPixel(2, 0), 0u);
  half.doc.LayerAt(0)->visible = true;
  half.doc.LayerAt(0)->opacity = 0.0f;         // so does a base at opacity 0
  ASSERT_EQ(RenderFrame(half.doc, 0, out), kOk);
  EXPECT_EQ(out.GetPixel(2, 0), 0u);

  TinyFilm noBase;  // a clipped layer with nothing below it composites unmasked
  noBase.AddLayer(0xFF00FF00u, 1.0f, kBlendNormal, true);
  EXPECT_EQ(noBase.Render(), 0xFF00FF00u);
}

TEST(RenderFrame, SwatchPixelsTakeThePaletteColourAndDeletedSwatchesFallBack) {
  TinyFilm film;
  film.AddLayer(PackRgba(64, 64, 64, 128));
  const std::uint32_t red = film.doc.palette.Add("red", 0xFF0000FFu, 0);
  const std::uint32_t gone = film.doc.palette.Add("gone", 0xFF00FF00u, 0);
  Cel& cel = film.CelOf(0);
  // Pixels that are not set in a new plane carry no swatch, which is why (2, 0) keeps its own grey
  // below.
  ASSERT_EQ(cel.indexPlane.Allocate(8, 4), kOk);
  cel.indexPlane.Set(0, 0, std::int32_t(red));
  cel.indexPlane.Set(1, 0, std::int32_t(gone));
  film.doc.palette.EraseIndex(gone);
  Image out;
  ASSERT_EQ(RenderFrame(film.doc, 0, out), kOk);
  EXPECT_EQ(out.GetPixel(0, 0), PackRgba(128, 0, 0, 128));   // (255 * 128 + 127) / 255
  EXPECT_EQ(out.GetPixel(1, 0), PackRgba(64, 64, 64, 128));  // deleted: the cel's own colour
  EXPECT_EQ(out.GetPixel(2, 0), PackRgba(64, 64, 64, 128));
  // Resolving the cel alone must give the same bytes as rendering it, as the only layer is normal,
  // unclipped and at full opacity.
  Image resolved;
  ASSERT_EQ(ResolveCel(cel, film.doc.palette, resolved), kOk);
  EXPECT_EQ(resolved.pixels, out.pixels);
  film.doc.LayerAt(0)->kind = kLayerPainterly;  // only cel layers are swatch-coloured
  ASSERT_EQ(RenderFrame(film.doc, 0, out), kOk);
  EXPECT_EQ(out.GetPixel(0, 0), PackRgba(64, 64, 64, 128));
}

TEST(RenderFrame, DirtyRectEqualsTheSameAreaOfAFullRender) {
  TinyFilm film;
  // The canvas grows before any cel is made, so the loops below can paint the full 300 x 200 area.
  EXPECT_EQ(film.doc.SetCanvasSize(300, 200), kOk);
  for (int l = 0; l < 4; ++l) {
    Layer* layer = film.doc.AddLayer("L");
    layer->blend = l;
    // Opacities run 0.5, 0.65, 0.8 and 0.95, each with a different blend mode, and the top layer
    // is clipped, so the rectangle passes through several kinds of blending at once.
    layer->opacity = 0.5f + 0.15f * l;
    layer->clip = l == 3;
    Cel* cel = film.doc.NewCel();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const std::uint8_t a = std::uint8_t((x * (l + 1) + y * 3) % 256);
        // Each channel is alpha or a fraction of it, which keeps the pixel validly premultiplied.
        cel->raster.SetPixel(x, y, PackRgba(std::uint8_t(a / (l + 1)), std::uint8_t(a / 2), a, a));
      }
    film.cut->Track(l)->Expose(0, cel->id);
  }
  Image full;
  ASSERT_EQ(RenderFrame(film.doc, 0, full), kOk);
  Image part = full;
  // A marker colour over the whole image: any pixel written outside the rectangle would lose it.
  part.Fill(0x12345678u);
  // Both corners are inclusive, so columns 40 to 140 and rows 30 to 90 are redrawn.
  const PixelRect rect{40, 30, 140, 90};
  ASSERT_EQ(RenderFrameEx(film.doc, 0, part, &rect), kOk);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inside = x >= 40 && x <= 140 && y >= 30 && y <= 90;
      ASSERT_EQ(part.GetPixel(x, y), inside ? full.GetPixel(x, y) : 0x12345678u) << x << "," << y;
    }
  // A rectangle wholly off the canvas leaves nothing to draw and still counts as success.
  const PixelRect outside{500, 500, 600, 600};
  EXPECT_EQ(RenderFrameEx(film.doc, 0, part, &outside), kOk);
}

TEST(RenderFrame, LiveOverrideReplacesTheCelBeingDrawn) {
  TinyFilm film;
  film.AddLayer(0xFF0000FFu);
  Image preview(8, 4);
  preview.Fill(0xFFFF0000u);
  // The override names the cel by the address of its raster, so it has to point at the document's
  // own image and not at a copy.
  const LiveOverride live{&film.CelOf(0).raster, &preview};
  Image out;
  ASSERT_EQ(RenderFrameEx(film.doc, 0, out, nullptr, &live), kOk);
  EXPECT_EQ(out.GetPixel(3, 3), 0xFFFF0000u);
  // A preview whose size differs from the canvas is passed over without an error, and the cel's
  // own pixels show.
  Image wrongSize(3, 3);
  const LiveOverride bad{&film.CelOf(0).raster, &wrongSize};
  ASSERT_EQ(RenderFrameEx(film.doc, 0, out, nullptr, &bad), kOk);
  EXPECT_EQ(out.GetPixel(3, 3), 0xFF0000FFu);
}

TEST(RenderFrame, FramesOutsideTheFilmAndEmptyCanvases) {
  TinyFilm film;
  film.AddLayer(0xFF0000FFu);
  // Starting with the wrong size and white pixels shows that a frame past the end still resizes
  // the output and clears it.
  Image out(2, 2);
  out.Fill(0xFFFFFFFFu);
  EXPECT_EQ(RenderFrame(film.doc, 5, out), kOk);
  EXPECT_EQ(out.width, 8);
  EXPECT_EQ(out.pixels, PixelBytes(8 * 4 * 4, 0));
  film.doc.width = 0;
  EXPECT_EQ(RenderFrame(film.doc, 0, out), kStatusInvalid);
}

// Frames that show the same cels the same way are one picture; a new cel, a gap or a change of
// cut that shows another drawing is not, nor a cel that only looks the same.
TEST(SameComposite, SameCelsOnEveryLayerAreTheSamePicture) {
  TinyFilm film(6);
  film.AddLayer(PackRgba(10, 20, 30, 255));
  film.AddLayer(PackRgba(0, 0, 90, 90), 0.5f);
  // The ids are read from frame 0, where AddLayer exposed the cels, so that later frames can hold
  // the same drawings.
  const std::uint32_t under = std::uint32_t(film.cut->Track(0)->At(0));
  const std::uint32_t over = std::uint32_t(film.cut->Track(1)->At(0));
  Cel* twin = film.doc.NewCel();  // the top cel's pixels in a cel of its own
  // Equal pixels under a different id: frame 2 would look just like frame 1, yet the comparison
  // goes by cel and must report a change.
  twin->raster = film.CelOf(1).raster;
  // The lower cel is held on frames 0 to 3, so differences among those frames come from the top
  // layer alone.
  for (std::int32_t f = 1; f < 4; ++f) film.cut->Track(0)->Expose(f, under);
  film.cut->Track(1)->Expose(1, over);      // frame 1: both held
  film.cut->Track(1)->Expose(2, twin->id);  // frame 2: a look-alike on top
  // frame 3: nothing on top; frames 4 and 5: nothing at all
  film.doc.RecountFrames();
  EXPECT_TRUE(SameComposite(film.doc, 0, 1));
  EXPECT_FALSE(SameComposite(film.doc, 1, 2));
  EXPECT_FALSE(SameComposite(film.doc, 2, 3));
  EXPECT_FALSE(SameComposite(film.doc, 3, 4));
  EXPECT_TRUE(SameComposite(film.doc, 4, 5));
  EXPECT_TRUE(SameComposite(film.doc, 5, 99));  // past the film: transparent, as a gap is
}

TEST(ColorizeIndexPlane, IgnoresMismatchedPlanesAndRefusesEmptyImages) {
  Palette palette;
  const std::uint32_t id = palette.Add("c", 0xFF00FF00u, 0);
  SwatchIndexPlane plane;
  ASSERT_EQ(plane.Allocate(2, 1), kOk);
  plane.Set(1, 0, std::int32_t(id));
  Image img(2, 1);
  img.Fill(PackRgba(10, 10, 10, 255));
  ASSERT_EQ(ColorizeIndexPlane(img, plane, palette), kOk);
  EXPECT_EQ(img.GetPixel(0, 0), PackRgba(10, 10, 10, 255));
  EXPECT_EQ(img.GetPixel(1, 0), 0xFF00FF00u);
  // The plane is 2 x 1 and this image 3 x 1. The call reports success but leaves the pixels alone,
  // so a caller cannot tell a mismatch from the status.
  Image other(3, 1);
  other.Fill(PackRgba(10, 10, 10, 255));
  EXPECT_EQ(ColorizeIndexPlane(other, plane, palette), kOk);
  EXPECT_EQ(other.GetPixel(1, 0), PackRgba(10, 10, 10, 255));
  Image empty;
  EXPECT_EQ(ColorizeIndexPlane(empty, plane, palette), kStatusInvalid);
}

TEST(RenderFrame, LargeFramesBlendExactlyLikeBlendPixel) {
  // Big enough for the banded, table-driven path; every pixel must match the plain formula.
  for (std::int32_t mode = kBlendNormal; mode <= kBlendColor; ++mode) {
    TinyFilm film;
    EXPECT_EQ(film.doc.SetCanvasSize(640, 480), kOk);
    std::uint32_t ids[2];
    for (int l = 0; l < 2; ++l) {
      Layer* layer = film.doc.AddLayer("L");
      layer->blend = l == 1 ? mode : kBlendNormal;
      layer->opacity = l == 1 ? 0.7f : 0.9f;
      Cel* cel = film.doc.NewCel();
      ids[l] = cel->id;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const std::uint8_t a = std::uint8_t((x + y * (l + 2)) % 256);
          // The remainder by a + 1 is at most a, so the pattern varies freely and stays
          // premultiplied; at alpha 0 each channel becomes 0.
          cel->raster.SetPixel(x, y, PackRgba(std::uint8_t((x * 7) % (a + 1)), std::uint8_t((y * 3) % (a + 1)),
                                              std::uint8_t((x ^ y) % (a + 1)), a));
        }
      film.cut->Track(l)->Expose(0, cel->id);
    }
    Image out;
    ASSERT_EQ(RenderFrame(film.doc, 0, out), kOk);
    // Begins as a copy of the full render and has only the rectangle redrawn, so one loop can
    // check both images against the same expected pixel.
    Image small = out;
    const PixelRect rect{300, 200, 363, 263};  // small: the single-threaded, divide-per-pixel path
    ASSERT_EQ(RenderFrameEx(film.doc, 0, small, &rect), kOk);
    const Image& lower = film.doc.CelById(ids[0])->raster;
    const Image& upper = film.doc.CelById(ids[1])->raster;
    // Rows are sampled to save time, but columns are not, because a fault in one position of a
    // pixel group would slip through a stride in x.
    for (int y = 0; y < 480; y += 3)
      for (int x = 0; x < 640; x += 1) {
        const std::uint32_t expected =
            Blend(upper.GetPixel(x, y), Blend(lower.GetPixel(x, y), 0, 0.9f, kBlendNormal), 0.7f, mode);
        ASSERT_EQ(out.GetPixel(x, y), expected) << "mode " << mode << " at " << x << "," << y;
        ASSERT_EQ(small.GetPixel(x, y), expected) << "mode " << mode << " at " << x << "," << y;
      }
    // Clipped to the lower layer, the opacity follows the base's alpha pixel by pixel.
    film.doc.LayerAt(1)->clip = true;
    ASSERT_EQ(RenderFrame(film.doc, 0, out), kOk);
    for (int y = 0; y < 480; y += 5)
      for (int x = 0; x < 640; x += 1) {
        // The mask is the alpha of the base cel itself, without the base layer's opacity of 0.9.
        // For a base alpha of 128 the clip layer blends at 0.7 * 128 / 255, about 0.351.
        const float o = 0.7f * (float(lower.GetPixel(x, y) >> 24) / 255.0f);
        const std::uint32_t expected =
            Blend(upper.GetPixel(x, y), Blend(lower.GetPixel(x, y), 0, 0.9f, kBlendNormal), o, mode);
        ASSERT_EQ(out.GetPixel(x, y), expected) << "clipped mode " << mode << " at " << x << "," << y;
      }
  }
}

// ---- Merge down ----

TEST(MergeDown, SharedPairsMergeOnceAndSoleOpaqueCelsAreReused) {
  TinyFilm film(6);
  film.AddLayer(0xFF0000FFu);                 // lower, opaque, cel A on frame 0
  film.AddLayer(0x80000080u, 0.5f);           // upper, half opacity, cel B on frame 0
  // Ids are kept by value, so they can be compared after the merge has added cels to the document.
  const std::uint32_t A = std::uint32_t(film.cut->Track(0)->At(0)), B = std::uint32_t(film.cut->Track(1)->At(0));
  for (int f : {1, 2}) {
    film.cut->Track(0)->Expose(f, A);
    film.cut->Track(1)->Expose(f, B);
  }
  film.cut->Track(0)->Expose(3, A);  // lower alone, opaque: reused
  film.cut->Track(1)->Expose(4, B);  // upper alone at half opacity: merged with nothing
  std::vector<ExposureTrack> merged;
  const std::int32_t celsBefore = film.doc.CelSlotCount();
  ASSERT_EQ(BuildMergedCels(film.doc, 1, merged), kOk);
  ASSERT_EQ(merged.size(), 1u);
  const ExposureTrack& t = merged[0];
  // Six frames need just two new cels: one for the pair A and B, shared by frames 0 to 2, and one
  // for B alone at half opacity on frame 4. Frame 3 reuses A, and frame 5 stays empty.
  EXPECT_EQ(film.doc.CelSlotCount(), celsBefore + 2);
  EXPECT_EQ(t.At(0), t.At(1));
  EXPECT_EQ(t.At(0), t.At(2));
  EXPECT_EQ(t.At(3), std::int32_t(A));
  EXPECT_NE(t.At(4), std::int32_t(B));
  EXPECT_EQ(t.At(5), -1);
  // The merged cel is what the compositor shows for the pair.
  Image frame;
  ASSERT_EQ(RenderFrame(film.doc, 0, frame), kOk);
  // These two layers are the whole film, so the merged pixels must equal the rendered frame byte
  // for byte.
  EXPECT_EQ(film.doc.CelById(std::uint32_t(t.At(0)))->raster.pixels, frame.pixels);

  // What decides reuse is the layer's opacity, not the cel's alpha: B is itself half transparent,
  // and at layer opacity 1 it can stand unchanged. The second call also shows that building the
  // merge leaves both layers and their exposures in place.
  film.doc.LayerAt(1)->opacity = 1.0f;  // an opaque upper alone is reused unchanged
  ASSERT_EQ(BuildMergedCels(film.doc, 1, merged), kOk);
  EXPECT_EQ(merged[0].At(4), std::int32_t(B));
}

TEST(MergeDown, ClipAndIndexRules) {
  TinyFilm film(2);
  film.AddLayer(0);
  // This reference is used again after further NewCel calls, so the test depends on cels keeping
  // their addresses as the document grows.
  Cel& lower = *film.doc.NewCel();
  lower.raster.SetPixel(0, 0, 0xFF0000FFu);
  lower.raster.SetPixel(1, 0, 0xFF0000FFu);
  film.cut->Track(0)->Expose(0, lower.id);
  film.AddLayer(0);
  Cel& upper = *film.doc.NewCel();
  // The drawings overlap at x = 1 only: x = 0 belongs to the lower one and x = 2 to the upper one,
  // which gives each swatch rule a pixel of its own.
  upper.raster.SetPixel(1, 0, 0xFF00FF00u);
  upper.raster.SetPixel(2, 0, 0xFF00FF00u);
  film.cut->Track(1)->Expose(0, upper.id);
  film.cut->Track(1)->Expose(1, upper.id);  // frame 1: upper alone
  const std::uint32_t ink = film.doc.palette.Add("ink", 0xFF0000FFu, 0);
  const std::uint32_t leaf = film.doc.palette.Add("leaf", 0xFF00FF00u, 0);
  ASSERT_EQ(lower.indexPlane.Allocate(8, 4), kOk);
  lower.indexPlane.Set(0, 0, std::int32_t(ink));
  lower.indexPlane.Set(1, 0, std::int32_t(ink));
  ASSERT_EQ(upper.indexPlane.Allocate(8, 4), kOk);
  upper.indexPlane.Set(1, 0, std::int32_t(leaf));
  upper.indexPlane.Set(2, 0, std::int32_t(leaf));

  std::vector<ExposureTrack> merged;
  ASSERT_EQ(BuildMergedCels(film.doc, 1, merged), kOk);
  const Cel& m = *film.doc.CelById(std::uint32_t(merged[0].At(0)));
  EXPECT_EQ(m.indexPlane.Get(0, 0), ink);        // only the lower shows
  EXPECT_EQ(m.indexPlane.Get(1, 0), kNoSwatch);  // both show: no swatch
  EXPECT_EQ(m.indexPlane.Get(2, 0), leaf);       // only the upper shows
  EXPECT_EQ(merged[0].At(1), std::int32_t(upper.id));

  film.doc.LayerAt(1)->clip = true;  // clipped: upper only where the lower has alpha
  ASSERT_EQ(BuildMergedCels(film.doc, 1, merged), kOk);
  const Cel& c = *film.doc.CelById(std::uint32_t(merged[0].At(0)));
  // At x = 1 the lower pixel is opaque, so the clipped green covers it fully; at x = 2 there is no
  // lower alpha and the green disappears.
  EXPECT_EQ(c.raster.GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(c.raster.GetPixel(2, 0), 0u);
  EXPECT_EQ(merged[0].At(1), -1);  // no lower drawing: the clipped upper shows nothing

  // The index names the upper layer of the pair. Layer 0 has nothing below it and index 2 is past
  // the top of a two-layer stack, so both are refused.
  EXPECT_EQ(BuildMergedCels(film.doc, 0, merged), kStatusUnavailable);
  EXPECT_EQ(BuildMergedCels(film.doc, 2, merged), kStatusUnavailable);
}

}  // namespace
}  // namespace velmo
