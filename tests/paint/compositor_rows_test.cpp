#include "paint/compositor_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "model/document.h"
#include "paint/compositor.h"
#include "paint/compositor_pool.h"

namespace velmo {
namespace {

// Pixels 0..255 carry no swatch; the rest mix swatch pixels, deleted swatches and runs of one
// swatch. No multiple of 4 or 8: every kernel ends in a padded group.
constexpr std::int32_t kRowPixels = 525;

// One layer row over one target row: source, base and ids patterns, and the scalar formula.
struct RowFixture {
  Palette palette;
  std::uint32_t swatch = 0;
  std::vector<std::uint8_t> source = std::vector<std::uint8_t>(kRowPixels * 4);
  std::vector<std::uint8_t> base = std::vector<std::uint8_t>(kRowPixels * 4);
  std::vector<std::uint16_t> ids = std::vector<std::uint16_t>(kRowPixels, kNoSwatch);
  std::vector<std::uint16_t> stored;  // ids as a plane stores them, which is what the rows read
  std::vector<std::uint8_t> target = std::vector<std::uint8_t>(kRowPixels * 4);

  RowFixture() {
    swatch = palette.Add("ink", 0xFF2080C0u, 0);
    for (std::int32_t x = 0; x < kRowPixels; ++x) {
      base[std::size_t(x) * 4 + 3] = x >= 300 && x < 340 ? 255 : std::uint8_t(x * 13);  // with an opaque run
      const std::int32_t i = x - 256;
      std::uint16_t& id = ids[std::size_t(x)];
      if (i >= 0 && i < 96 && i % 3 == 1) id = std::uint16_t(swatch);
      if (i >= 0 && i < 96 && i % 7 == 2) id = 999;  // deleted swatch: the pixel keeps its colour
      if (i >= 96 && i < 180) id = std::uint16_t(swatch);
      if (i >= 200 && i < 216) id = 999;
    }
    for (std::uint16_t id : ids) stored.push_back(StoredSwatch(id));
  }
  // Source alpha a, colours running through every byte (above a too); runs of transparent
  // pixels across group and skip-run boundaries when `gaps` is set.
  void FillRow(std::uint8_t a, std::uint8_t d, bool gaps) {
    for (std::int32_t x = 0; x < kRowPixels; ++x) {
      std::uint8_t* s = &source[std::size_t(x) * 4];
      const bool hole = gaps && (x / 11) % 3 == 0;
      s[0] = std::uint8_t(x), s[1] = std::uint8_t(255 - x), s[2] = std::uint8_t(x * 7), s[3] = hole ? 0 : a;
      std::uint8_t* t = &target[std::size_t(x) * 4];
      t[0] = d, t[1] = std::uint8_t(d + x), t[2] = std::uint8_t(d * x), t[3] = std::uint8_t(d + 3 * x);
    }
  }
  LayerPlan Plan(std::int32_t mode, float opacity, bool masked, bool indexed) const {
    LayerPlan plan;
    plan.source = source.data();
    plan.base = masked ? base.data() : nullptr;
    plan.plane = indexed ? stored.data() : nullptr;
    plan.opacity = opacity;
    plan.blend = mode;
    return plan;
  }
  // The compositor's per-pixel rule written out with BlendPixel.
  std::vector<std::uint8_t> Expected(const LayerPlan& plan, std::int32_t x0, std::int32_t x1) const {
    std::vector<std::uint8_t> out = target;
    const std::int32_t mode = plan.blend >= 1 && plan.blend <= 5 ? plan.blend : kBlendNormal;
    for (std::int32_t x = x0; x <= x1; ++x) {
      std::uint8_t s[4];
      std::memcpy(s, &source[std::size_t(x) * 4], 4);
      if (s[3] == 0) continue;
      float o = plan.opacity;
      if (plan.base != nullptr) {
        const std::uint8_t ba = base[std::size_t(x) * 4 + 3];
        if (ba == 0) continue;
        o = plan.opacity * (float(ba) / 255.0f);
      }
      const Swatch* sw = plan.plane != nullptr && ids[std::size_t(x)] != kNoSwatch ? palette.FindById(ids[std::size_t(x)]) : nullptr;
      if (sw != nullptr) TintPixel(s, sw->rgba, s);
      BlendPixel(s, &out[std::size_t(x) * 4], o, mode);
    }
    return out;
  }
};

constexpr RowKernel kKernels[] = {RowKernel::kScalar, RowKernel::kSse2, RowKernel::kAvx2};

TEST(CompositorRows, NormalAtFullOpacityMatchesBlendPixelForEveryAlphaColourBackdropAndSwatch) {
  // Every (source alpha, source byte, backdrop byte) triple: the integer form has no exceptions;
  // the swatch takes every colour byte too, so tinting is checked for every (colour, alpha).
  RowFixture f;
  const LayerPlan plan = f.Plan(kBlendNormal, 1.0f, false, true);
  for (int a = 0; a < 256; ++a)
    for (int d = 0; d < 256; ++d) {
      f.palette.SetColor(f.swatch, PackRgba(std::uint8_t(d), std::uint8_t(255 - d), std::uint8_t(d * 7), 255));
      f.FillRow(std::uint8_t(a), std::uint8_t(d), false);
      const std::vector<std::uint8_t> expected = f.Expected(plan, 0, kRowPixels - 1);
      const std::vector<std::uint8_t> backdrop = f.target;
      for (RowKernel k : kKernels) {
        if (!RowKernelAvailable(k)) continue;
        f.target = backdrop;
        BlendLayerRowWith(k, plan, f.palette, 0, 0, kRowPixels - 1, f.target.data());
        ASSERT_EQ(f.target, expected) << "kernel " << int(k) << " a " << a << " d " << d;
      }
    }
}

TEST(CompositorRows, EveryKernelMatchesBlendPixelForEveryModeOpacityAndMask) {
  RowFixture f;
  for (std::int32_t mode : {0, 1, 2, 3, 4, 5, 9})
    for (float opacity : {1.0f, 0.8f, 0.37f})
      for (int variant = 0; variant < 4; ++variant) {
        const bool masked = variant & 1, indexed = variant & 2;
        const LayerPlan plan = f.Plan(mode, opacity, masked, indexed);
        for (int a = 0; a < 256; a += 7)
          for (int d = 3; d < 256; d += 36) {
            f.FillRow(std::uint8_t(a), std::uint8_t(d), true);
            const std::int32_t x0 = 3, x1 = kRowPixels - 2;  // a span that starts and ends inside a group
            const std::vector<std::uint8_t> expected = f.Expected(plan, x0, x1);
            const std::vector<std::uint8_t> backdrop = f.target;
            for (RowKernel k : kKernels) {
              if (!RowKernelAvailable(k)) continue;
              f.target = backdrop;
              BlendLayerRowWith(k, plan, f.palette, 0, x0, x1, f.target.data());
              ASSERT_EQ(f.target, expected) << "kernel " << int(k) << " mode " << mode << " opacity " << opacity
                                            << " masked " << masked << " indexed " << indexed << " a " << a;
            }
          }
      }
}

TEST(CompositorPool, RunsEveryTaskOnceAcrossRepeatedRuns) {
  CompositorPool pool(3);
  EXPECT_EQ(pool.Workers(), 3u);
  for (std::int32_t count : {0, 1, 2, 7, 64, 1000}) {
    std::vector<std::atomic<int>> runs(std::size_t(count) + 1);
    for (int rep = 0; rep < 20; ++rep) {
      auto task = [&](std::int32_t i) { runs[std::size_t(i)].fetch_add(1); };
      pool.Run(count, task);
    }
    for (std::int32_t i = 0; i < count; ++i) ASSERT_EQ(runs[std::size_t(i)].load(), 20) << count << " " << i;
    EXPECT_EQ(runs[std::size_t(count)].load(), 0);
  }
}

TEST(RenderFrame, BandsOnPoolsAndOwnThreadsGiveTheBytesOfOneThread) {
  // Big enough (pixels times layers) for RenderFrame to start threads of its own.
  constexpr int kW = 1030, kH = 1030;
  Document doc(kW, kH);
  Cut* cut = doc.AddCut("01", 1, 0);
  for (int l = 0; l < 4; ++l) {
    Layer* layer = doc.AddLayer("L");
    layer->blend = l + 1;
    layer->opacity = l == 0 ? 1.0f : 0.75f;
    layer->clip = l == 3;
    Cel* cel = doc.NewCel();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t a = (x / (9 + l) + y / 7) % 2 ? 0 : std::uint8_t(90 + (x * 3 + y) % 166);
        cel->raster.SetPixel(x, y, PackRgba(std::uint8_t(x % (a + 1)), std::uint8_t(y % (a + 1)), std::uint8_t(l * 50 % (a + 1)), a));
      }
    cut->Track(l)->Expose(0, cel->id);
  }
  Image whole;
  ASSERT_EQ(RenderFrame(doc, 0, whole), kOk);
  Image strips = whole;
  strips.Fill(0x5A5A5A5Au);
  for (int y = 0; y < kH; y += 100) {  // strips small enough for the calling thread alone
    const PixelRect strip{0, y, kW - 1, y + 99};
    ASSERT_EQ(RenderFrameEx(doc, 0, strips, &strip), kOk);
  }
  EXPECT_EQ(strips.pixels, whole.pixels);
  CompositorPool pool(3);
  Image banded;
  ASSERT_EQ(RenderFrameEx(doc, 0, banded, nullptr, nullptr, &pool), kOk);
  EXPECT_EQ(banded.pixels, whole.pixels);
  banded.Fill(0x5A5A5A5Au);
  const PixelRect rect{17, 9, 250, 190};
  ASSERT_EQ(RenderFrameEx(doc, 0, banded, &rect, nullptr, &pool), kOk);
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 17 && x <= 250 && y >= 9 && y <= 190;
      ASSERT_EQ(banded.GetPixel(x, y), inside ? whole.GetPixel(x, y) : 0x5A5A5A5Au) << x << "," << y;
    }
}

}  // namespace
}  // namespace velmo
