/*
 * Exercises the thumbnail cache against a fake renderer whose live and released lists show what
 * became of each texture. The pixel and key steps (laying on paper, shrinking, building a key) are
 * called directly with worked values. The other tests go through GetThumbnail, which answers with
 * a texture handle, or with 0 when there is no thumbnail to give. Two rules run through them: one
 * frame makes at most four new textures, and dropped textures wait for EndFrame before the
 * renderer gets them back.
 */
#include "app/thumbnail_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/app/fake_renderer.h"

namespace velmo {
namespace {

using test::FakeRenderer;

// A film of the given canvas with one empty layer and cuts of the given lengths.
Document ThumbnailFilm(std::int32_t w, std::int32_t h, std::vector<std::int32_t> cutLengths = {12}) {
  Document doc(w, h);
  doc.AddLayer("line");
  // Names count up from "01". A cut's length is also the first frame number that GetThumbnail
  // refuses: a cut of 8 has no frame 8.
  for (std::size_t i = 0; i < cutLengths.size(); ++i) doc.AddCut("0" + std::to_string(i + 1), cutLengths[i], 0);
  return doc;
}

struct SizeCase {
  std::int32_t canvasW, canvasH, kind;
  std::int32_t thumbW, thumbH;
};

class ThumbnailSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, ShrinksTheLongerSideToTheEdgeAndNeverEnlarges) {
  const SizeCase c = GetParam();
  const Document doc = ThumbnailFilm(c.canvasW, c.canvasH);
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  const TextureHandle t = cache.GetThumbnail(0, 0, c.kind);
  ASSERT_NE(t, 0u);
  EXPECT_EQ(renderer.live[t].width, c.thumbW);
  EXPECT_EQ(renderer.live[t].height, c.thumbH);
}

// The small kind has an edge of 128, the large one 220. The shorter side scales along, is
// truncated and is held at 1 or more: 864 x 220 / 1536 = 123.75 gives 123, while 1 x 128 / 2000
// would give 0 and stays 1. Canvases of 100 x 50 and 128 x 128 already fit and keep their size.
INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailSize,
                         ::testing::Values(SizeCase{1536, 864, kThumbnailSmall, 128, 72},
                                           SizeCase{1536, 864, kThumbnailLarge, 220, 123},
                                           SizeCase{100, 50, kThumbnailSmall, 100, 50},
                                           SizeCase{2000, 1, kThumbnailSmall, 128, 1},
                                           SizeCase{1, 2000, kThumbnailLarge, 1, 220},
                                           SizeCase{128, 128, kThumbnailSmall, 128, 128}));

TEST(ThumbnailCache, TransparentFramesComeOutAsPaper) {
  // A canvas of 64 x 36 lies under the small edge, so no shrinking takes part and each pixel is a
  // blank one laid on paper.
  const Document doc = ThumbnailFilm(64, 36);
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  const TextureHandle t = cache.GetThumbnail(0, 3, kThumbnailSmall);
  ASSERT_NE(t, 0u);
  const Image& img = renderer.live[t];
  for (std::size_t i = 0; i < img.PixelCount(); ++i) {
    ASSERT_EQ(img.pixels[i * 4 + 0], 251);
    ASSERT_EQ(img.pixels[i * 4 + 1], 251);
    ASSERT_EQ(img.pixels[i * 4 + 2], 249);
    ASSERT_EQ(img.pixels[i * 4 + 3], 255);
  }
}

// Colours are premultiplied, so each channel becomes colour + paper x (255 - alpha) / 255 and the
// result is opaque. In the last case the paper adds 251 x 245 / 255 = 241 and 249 x 245 / 255 =
// 239; red would reach 250 + 241 = 491 and is held at 255.
TEST(ThumbnailCache, PaperShowsThroughByTheUncoveredPart) {
  struct Case {
    std::uint32_t in, out;
  };
  const Case cases[] = {
      {PackRgba(0, 0, 0, 0), PackRgba(251, 251, 249, 255)},
      {PackRgba(10, 20, 30, 255), PackRgba(10, 20, 30, 255)},
      // 251 x 127 / 255 = 125 and 249 x 127 / 255 = 124, truncated.
      {PackRgba(100, 0, 50, 128), PackRgba(225, 125, 174, 255)},
      // Not premultiplied (colour above alpha): held at 255, never wrapped.
      {PackRgba(250, 0, 0, 10), PackRgba(255, 241, 239, 255)},
  };
  for (const Case& c : cases) {
    Image img(1, 1);
    img.SetPixel(0, 0, c.in);
    ThumbnailCache::LayOnPaper(img);
    EXPECT_EQ(img.GetPixel(0, 0), c.out) << std::hex << c.in;
  }
}

TEST(ThumbnailCache, ShrinkAveragesEachSourceBoxWithTruncation) {
  // 256 x 1 alternating 0 / 255 red: every output pixel of 128 covers one of each.
  Image src(256, 1);
  for (std::int32_t x = 0; x < 256; ++x) src.SetPixel(x, 0, PackRgba(x % 2 ? 255 : 0, 0, 0, 255));
  Image out;
  ASSERT_EQ(ThumbnailCache::RenderThumbnail(src, 128, out), kOk);
  ASSERT_EQ(out.width, 128);
  ASSERT_EQ(out.height, 1);
  for (std::int32_t x = 0; x < 128; ++x) EXPECT_EQ(out.GetPixel(x, 0), PackRgba(127, 0, 0, 255));

  // 3 x 1 to an edge of 2: boxes [0, 1) and [1, 3).
  Image three(3, 1);
  // The second box averages two pixels per channel: red (1 + 2) / 2 = 1, green 2, blue (3 + 2) / 2
  // = 2, alpha (4 + 2) / 2 = 3. Alpha stays low because RenderThumbnail does not lay the picture
  // on paper.
  three.SetPixel(0, 0, PackRgba(9, 9, 9, 9));
  three.SetPixel(1, 0, PackRgba(1, 2, 3, 4));
  three.SetPixel(2, 0, PackRgba(2, 2, 2, 2));
  ASSERT_EQ(ThumbnailCache::RenderThumbnail(three, 2, out), kOk);
  EXPECT_EQ(out.GetPixel(0, 0), PackRgba(9, 9, 9, 9));
  EXPECT_EQ(out.GetPixel(1, 0), PackRgba(1, 2, 2, 3));

  // An image without pixels and an edge of 0 are both refused with a status.
  EXPECT_EQ(ThumbnailCache::RenderThumbnail(Image(), 128, out), kStatusInvalid);
  EXPECT_EQ(ThumbnailCache::RenderThumbnail(src, 0, out), kStatusInvalid);
}

TEST(ThumbnailCache, RendersFourNewThumbnailsPerFrameAndTheRestLater) {
  const Document doc = ThumbnailFilm(32, 18, {12});
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  std::vector<TextureHandle> got(10, 0);
  // Plays one interface frame that asks for ten thumbnails and counts those that turned from 0
  // into a texture. With a budget of four, the passes make 4, 4 and 2.
  auto askAll = [&] {
    cache.BeginFrame();
    int made = 0;
    for (std::int32_t f = 0; f < 10; ++f) {
      // Must be read before the next line overwrites the handle, or a cache hit would count as
      // newly made.
      const bool had = got[std::size_t(f)] != 0;
      got[std::size_t(f)] = cache.GetThumbnail(0, f, kThumbnailSmall);
      if (!had && got[std::size_t(f)] != 0) ++made;
    }
    cache.EndFrame();
    return made;
  };
  EXPECT_EQ(askAll(), 4);
  EXPECT_EQ(std::count(got.begin(), got.end(), TextureHandle(0)), 6);
  EXPECT_EQ(askAll(), 4);
  EXPECT_EQ(askAll(), 2);
  EXPECT_EQ(std::count(got.begin(), got.end(), TextureHandle(0)), 0);
  // Hits cost no budget and make no texture.
  EXPECT_EQ(askAll(), 0);
  EXPECT_EQ(renderer.live.size(), 10u);
  EXPECT_EQ(std::set<TextureHandle>(got.begin(), got.end()).size(), 10u);
}

TEST(ThumbnailCache, KeysKeepCutsFramesAndKindsApart) {
  // The frame sits above four bits of kind and below the cut at bit 32: frame 5 with kind 1 gives
  // 0x51 in the low half.
  EXPECT_EQ(ThumbnailCache::Key(1, 5, 1), (std::uint64_t{1} << 32) | (5u << 4) | 1u);
  // Only the frame's low 28 bits take part.
  EXPECT_EQ(ThumbnailCache::Key(2, 0x1FFFFFFF, 0), (std::uint64_t{2} << 32) | (std::uint64_t{0x0FFFFFFF} << 4));
  const std::set<std::uint64_t> keys = {ThumbnailCache::Key(0, 5, 0), ThumbnailCache::Key(1, 5, 0),
                                        ThumbnailCache::Key(0, 5, 1), ThumbnailCache::Key(1, 5, 1)};
  EXPECT_EQ(keys.size(), 4u);

  // The same through the cache: frame 5 of cuts A and B at both kinds are four textures.
  const Document doc = ThumbnailFilm(16, 9, {8, 8});
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  // Four requests just fit the budget, which is there even before a first BeginFrame. A fifth here
  // would come back as 0.
  const std::set<TextureHandle> textures = {
      cache.GetThumbnail(0, 5, kThumbnailSmall), cache.GetThumbnail(1, 5, kThumbnailSmall),
      cache.GetThumbnail(0, 5, kThumbnailLarge), cache.GetThumbnail(1, 5, kThumbnailLarge)};
  EXPECT_EQ(textures.size(), 4u);
  EXPECT_EQ(textures.count(0), 0u);
}

TEST(ThumbnailCache, RefusesWhatIsNotAFrameOfTheFilmWithoutSpendingBudget) {
  Document doc = ThumbnailFilm(16, 9, {8, 8, 8});
  // Cut 2 still exists but has left the timeline, which is what the last bad case asks for. The
  // frames are recounted after the change.
  doc.CutAt(2)->inTimeline = false;
  doc.RecountFrames();
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  struct Case {
    std::int32_t cut, frame, kind;
  };
  const Case bad[] = {{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 8, 0}, {0, 0, 2}, {0, 0, -1}, {2, 0, 0}};
  for (const Case& c : bad)
    EXPECT_EQ(cache.GetThumbnail(c.cut, c.frame, c.kind), 0u) << c.cut << " " << c.frame << " " << c.kind;
  EXPECT_TRUE(renderer.live.empty());
  // Seven refusals came before this without a BeginFrame between, so four successes show that none
  // of them used up the budget.
  for (std::int32_t f = 0; f < 4; ++f) EXPECT_NE(cache.GetThumbnail(1, f, kThumbnailSmall), 0u);

  // A missing renderer or film is an ordinary refusal that gives 0.
  ThumbnailCache noRenderer(&doc, nullptr);
  EXPECT_EQ(noRenderer.GetThumbnail(0, 0, 0), 0u);
  ThumbnailCache noFilm(nullptr, &renderer);
  EXPECT_EQ(noFilm.GetThumbnail(0, 0, 0), 0u);
}

TEST(ThumbnailCache, AFailedUploadGivesZeroAndCostsNothing) {
  const Document doc = ThumbnailFilm(16, 9);
  FakeRenderer renderer;
  ThumbnailCache cache(&doc, &renderer);
  renderer.failCreate = true;
  // Six failures are more than the budget of four, so the four successes below would be impossible
  // if a failed upload were charged. A failure is not remembered either: the same frames 0 to 3
  // succeed when asked again.
  for (std::int32_t f = 0; f < 6; ++f) EXPECT_EQ(cache.GetThumbnail(0, f, 0), 0u);
  renderer.failCreate = false;
  for (std::int32_t f = 0; f < 4; ++f) EXPECT_NE(cache.GetThumbnail(0, f, 0), 0u);
  EXPECT_EQ(cache.CachedCount(), 4u);
}

TEST(ThumbnailCache, DroppedTexturesAreReleasedOnlyAtTheEndOfTheFrame) {
  const Document doc = ThumbnailFilm(16, 9);
  FakeRenderer renderer;
  {
    ThumbnailCache cache(&doc, &renderer);
    const TextureHandle a = cache.GetThumbnail(0, 0, 0);
    const TextureHandle b = cache.GetThumbnail(0, 1, 1);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    cache.InvalidateAll();
    // The frame's interface may still draw a and b: nothing released yet.
    EXPECT_TRUE(renderer.released.empty());
    EXPECT_EQ(cache.CachedCount(), 0u);
    EXPECT_EQ(cache.PendingReleaseCount(), 2u);
    // Asked again in the same frame: a fresh texture, the old ones still pending.
    const TextureHandle again = cache.GetThumbnail(0, 0, 0);
    EXPECT_NE(again, a);
    cache.EndFrame();
    EXPECT_EQ(std::set<TextureHandle>(renderer.released.begin(), renderer.released.end()),
              (std::set<TextureHandle>{a, b}));
    EXPECT_EQ(cache.PendingReleaseCount(), 0u);
    // A second EndFrame has nothing pending, so no texture is released twice.
    cache.EndFrame();
    EXPECT_EQ(renderer.released.size(), 2u);
  }
  // The destructor releases what was still cached.
  EXPECT_EQ(renderer.released.size(), 3u);
  EXPECT_TRUE(renderer.live.empty());
}

}  // namespace
}  // namespace velmo
