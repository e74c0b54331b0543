#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

#include "io/cel_entry_cache.h"
#include "io/cel_payloads.h"
#include "io/png_io.h"
#include "model/document.h"
#include "model/image.h"
#include "model/swatch_index_plane.h"
#include "paint/compositor.h"
#include "platform/large_pages.h"

namespace velmo {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// As the program does before anything else runs (false under the sanitizers, which keep the heap).
const bool kSystemBlocks = UseLargePages();

// The mapping of this process that holds `address`: its range and its VmFlags line, from smaps.
struct Mapping {
  std::uintptr_t begin = 0, end = 0;
  std::string flags;
};

bool FindMapping(const void* address, Mapping& found) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long long b = 0, e = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &b, &e) == 2 && line.find(':') > line.find('-')) {
      inside = at >= b && at < e;
      if (inside) found = {std::uintptr_t(b), std::uintptr_t(e), ""};
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      found.flags = line;
      return true;
    }
  }
  return false;
}

bool KernelHasHugePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

// Each block's mapping starts on a huge-page boundary (the block itself a little past it, so that
// blocks differ in their cache sets); it arrives zeroed, keeps small pages until its owner says it
// will fill it, then the whole mapping is advised for huge pages; and it goes back whole: nothing of
// its mapping is left after the release.
TEST(LargePages, BlocksAreAlignedZeroedSmallUntilFilledAndGivenBackWhole) {
  const LargeBlockAllocator blocks = SystemLargeBlocks();
  ASSERT_NE(blocks.allocate, nullptr);
  // 4 MiB exactly; a 1080p cel (its tail rounded to a whole huge page); just over 4 MiB and 5 MiB
  // (rounding would waste too much: the tail stays in small pages). Twice over, so that blocks at
  // several offsets are seen.
  for (const std::size_t bytes : {std::size_t(4) << 20, std::size_t(1920 * 1080 * 4), (std::size_t(4) << 20) + 1,
                                  std::size_t(5) << 20, std::size_t(4) << 20, std::size_t(1920 * 1080 * 4),
                                  (std::size_t(4) << 20) + 1, std::size_t(5) << 20}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<std::uint8_t*>(blocks.allocate(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block) % kHugePage, std::uintptr_t(64) << 10);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < bytes; ++i) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    block[0] = 1;
    block[bytes - 1] = 2;

    Mapping m;
    ASSERT_TRUE(FindMapping(block, m));
    EXPECT_EQ(m.begin % kHugePage, 0u);
    EXPECT_GE(m.end, reinterpret_cast<std::uintptr_t>(block) + bytes);
    if (KernelHasHugePages()) {
      EXPECT_NE(m.flags.find(" nh"), std::string::npos) << m.flags;
    }
    ASSERT_NE(blocks.expectFilled, nullptr);
    blocks.expectFilled(block, bytes);
    Mapping filled;
    ASSERT_TRUE(FindMapping(block, filled));
    EXPECT_EQ(filled.begin, m.begin);  // advised whole, not split
    EXPECT_EQ(filled.end, m.end);
    if (KernelHasHugePages()) {
      EXPECT_NE(filled.flags.find(" hg"), std::string::npos) << filled.flags;
    }

    // Released: neither its start nor its end is still mapped as it was.
    blocks.release(block, bytes);
    Mapping after;
    EXPECT_FALSE(FindMapping(reinterpret_cast<void*>(m.begin), after) && after.begin == m.begin);
    EXPECT_FALSE(FindMapping(block + bytes - 1, after) && after.end == m.end);
  }
}

// A decoded picture gets huge pages only when ink covers most of its rows: a line drawing on a few
// rows of a 1080p cel would otherwise make 2 MB resident for every band its ink touches.
TEST(LargePages, ADecodedPictureIsAdvisedOnlyWhenInkedOnMostRows) {
  if (!kSystemBlocks || !KernelHasHugePages()) GTEST_SKIP() << "pixels come from the heap here";
  struct Case {
    const char* name;
    std::int32_t inkedRows;  // of 1080, from the top
    const char* flag;
  };
  for (const Case& c : {Case{"a line drawing", 40, " nh"}, Case{"half the rows", 540, " nh"},
                        Case{"inked on most rows", 700, " hg"}, Case{"a full picture", 1080, " hg"}}) {
    SCOPED_TRACE(c.name);
    Image picture(1920, 1080);
    for (std::int32_t y = 0; y < c.inkedRows; ++y) picture.SetPixel(y % 1920, y, 0xFF204060u);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(EncodePng(picture, png), kOk);
    Image decoded;
    ASSERT_EQ(DecodePng(png.data(), png.size(), decoded), kOk);
    ASSERT_EQ(decoded.pixels, picture.pixels);
    Mapping m;
    ASSERT_TRUE(FindMapping(decoded.pixels.data(), m));
    EXPECT_NE(m.flags.find(c.flag), std::string::npos) << m.flags;
  }
}

// The pages of a block that hold something, as the system sees them: never-written pages read as
// zero and, where the system has no shared zero page, reading one makes it resident. An open of a
// line drawing writes only the pages under its ink, and a save reads no other page of the cel, so a
// long film of small drawings keeps little more than its ink.
TEST(LargePages, ASparseCelOpenedAndSavedTouchesOnlyThePagesUnderItsInk) {
  const LargeBlockAllocator blocks = SystemLargeBlocks();
  if (!kSystemBlocks || blocks.findUntouched == nullptr) GTEST_SKIP() << "pixels come from the heap here";
  constexpr std::int32_t kW = 1920, kH = 1080, kInkX0 = 800, kInkX1 = 900, kInkY0 = 300, kInkY1 = 340;
  Image picture(kW, kH);
  for (std::int32_t y = kInkY0; y < kInkY1; ++y) {
    picture.SetPixel(kInkX0, y, 0xFF204060u);
    picture.SetPixel(kInkX1 - 1, y, 0x80102030u);
  }
  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(picture, png), kOk);
  Image decoded;
  ASSERT_EQ(DecodePng(png.data(), png.size(), decoded), kOk);

  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(decoded.pixels.data());
  const std::uintptr_t first = at / kUntouchedPageBytes * kUntouchedPageBytes;
  const std::size_t pages = (at + decoded.pixels.size() - first + kUntouchedPageBytes - 1) / kUntouchedPageBytes;
  std::vector<std::uint8_t> inkPage(pages, 0);
  for (std::int32_t y = kInkY0; y < kInkY1; ++y) {
    const std::uintptr_t from = at + (std::size_t(y) * kW + kInkX0) * 4, to = at + (std::size_t(y) * kW + kInkX1) * 4;
    for (std::uintptr_t p = (from - first) / kUntouchedPageBytes; p <= (to - 1 - first) / kUntouchedPageBytes; ++p)
      inkPage[p] = 1;
  }
  const auto expectOnlyInkPagesTouched = [&](const char* after) {
    SCOPED_TRACE(after);
    std::vector<std::uint8_t> untouched(pages);
    ASSERT_TRUE(blocks.findUntouched(reinterpret_cast<const void*>(first), pages, untouched.data()));
    std::size_t wrong = 0;
    for (std::size_t p = 0; p < pages; ++p) wrong += (untouched[p] == 0) != (inkPage[p] == 1);
    EXPECT_EQ(wrong, 0u) << "pages touched that hold no ink, or ink pages untouched";
  };
  expectOnlyInkPagesTouched("the open");

  std::vector<std::uint8_t> saved;
  ASSERT_EQ(EncodePng(decoded, saved), kOk);
  expectOnlyInkPagesTouched("the save");
  Image reopened;
  ASSERT_EQ(DecodePng(saved.data(), saved.size(), reopened), kOk);
  EXPECT_EQ(reopened.pixels, picture.pixels);

  // A frame showing it, with a clipped layer over it: the clipped layer shows only on the ink, and
  // the render reads no other page of the cel either.
  Document film(kW, kH);
  Cut* cut = film.AddCut("01", 1, 0);
  film.AddLayer("ink");
  Layer* over = film.AddLayer("tone");
  over->clip = true;
  Cel* ink = film.NewCel();
  ink->raster = std::move(decoded);
  Cel* tone = film.NewCel();
  tone->raster.Fill(0xFF0000FFu);
  cut->Track(0)->Expose(0, ink->id);
  cut->Track(1)->Expose(0, tone->id);
  Image frame;
  ASSERT_EQ(RenderFrame(film, 0, frame), kOk);
  expectOnlyInkPagesTouched("a render");
  EXPECT_EQ(frame.GetPixel(kInkX0, kInkY0), 0xFF0000FFu);
  EXPECT_EQ(frame.GetPixel(kInkX0 + 1, kInkY0), 0u);
  EXPECT_EQ(frame.GetPixel(kInkX0, kInkY0 + 200), 0u);
  decoded = std::move(ink->raster);

  // Its swatch ids, on the ink alone: the save's encoder reads no page of the plane the open left
  // unwritten either.
  SwatchIndexPlane ids;
  ASSERT_EQ(ids.Allocate(kW, kH), kOk);
  for (std::int32_t y = kInkY0; y < kInkY1; ++y) ids.Set(kInkX0, y, 7);
  std::vector<std::uint8_t> idx;
  ASSERT_EQ(EncodeIndexedCel(idx, ids), kOk);
  SwatchIndexPlane opened;
  ASSERT_EQ(DecodeIndexedCel(idx.data(), idx.size(), opened, kW, kH), kOk);
  const auto idPagesTouched = [&] {
    std::vector<std::uint8_t> rows;
    return std::size_t(kH) - FindNeverWrittenRows(opened.stored.data(), std::size_t(kW) * 2, kH, rows);
  };
  const std::size_t touchedRows = idPagesTouched();
  EXPECT_LE(touchedRows, std::size_t(kInkY1 - kInkY0 + 2));
  std::vector<std::uint8_t> idxAgain;
  ASSERT_EQ(EncodeIndexedCel(idxAgain, opened), kOk);
  EXPECT_EQ(idxAgain, idx);
  EXPECT_EQ(idPagesTouched(), touchedRows);

  // The rows a reader may skip: all of them but the ink's and the two that share its pages.
  std::vector<std::uint8_t> blank;
  const std::size_t skipped = FindNeverWrittenRows(decoded.pixels.data(), std::size_t(kW) * 4, kH, blank);
  EXPECT_GE(skipped, std::size_t(kH - (kInkY1 - kInkY0) - 2));
  for (std::int32_t y = kInkY0; y < kInkY1; ++y) EXPECT_EQ(blank[std::size_t(y)], 0) << "row " << y;
}

// The key a repeat snapshot tells unchanged cels by reads no page of the raster or the plane that
// was never written, and still tells ink landing on one of them.
TEST(LargePages, ACelsSnapshotKeyReadsNoPageNeverWrittenAndSeesInkOnOne) {
  const LargeBlockAllocator blocks = SystemLargeBlocks();
  if (!kSystemBlocks || blocks.findUntouched == nullptr) GTEST_SKIP() << "pixels come from the heap here";
  constexpr std::int32_t kW = 1920, kH = 1080;
  Cel cel;
  ASSERT_EQ(cel.raster.Resize(kW, kH), kOk);
  ASSERT_EQ(cel.indexPlane.Allocate(kW, kH), kOk);
  for (std::int32_t x = 0; x < kW; ++x) {
    cel.raster.SetPixel(x, 300, 0xFF204060u);
    cel.indexPlane.Set(x, 300, 4);
  }
  const auto untouchedPages = [&](const void* block, std::size_t bytes) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = at / kUntouchedPageBytes * kUntouchedPageBytes;
    const std::size_t pages = (at + bytes - first + kUntouchedPageBytes - 1) / kUntouchedPageBytes;
    std::vector<std::uint8_t> untouched(pages);
    EXPECT_TRUE(blocks.findUntouched(reinterpret_cast<const void*>(first), pages, untouched.data()));
    std::size_t n = 0;
    for (const std::uint8_t u : untouched) n += u;
    return n;
  };
  const std::size_t rasterBefore = untouchedPages(cel.raster.pixels.data(), cel.raster.pixels.size());
  const std::size_t planeBefore = untouchedPages(cel.indexPlane.stored.data(), cel.indexPlane.stored.size() * 2);
  ASSERT_GT(rasterBefore, 1000u);
  ASSERT_GT(planeBefore, 400u);
  const std::uint64_t key = CelContentKey(cel, DeflateEffort::kQuick);
  EXPECT_EQ(CelContentKey(cel, DeflateEffort::kQuick), key);
  EXPECT_EQ(untouchedPages(cel.raster.pixels.data(), cel.raster.pixels.size()), rasterBefore);
  EXPECT_EQ(untouchedPages(cel.indexPlane.stored.data(), cel.indexPlane.stored.size() * 2), planeBefore);

  cel.raster.SetPixel(5, 900, 0xFF000001u);
  const std::uint64_t inked = CelContentKey(cel, DeflateEffort::kQuick);
  EXPECT_NE(inked, key);
  cel.indexPlane.Set(5, 900, 1);
  EXPECT_NE(CelContentKey(cel, DeflateEffort::kQuick), inked);
}

// A block written through is not asked about again (the question costs a render as much as a
// layer's blend), and a block freed is forgotten: the next one, often at the same place, starts
// untouched and is seen so.
TEST(LargePages, ABlockWrittenThroughIsRememberedUntilFreed) {
  if (!kSystemBlocks || SystemLargeBlocks().findUntouched == nullptr) GTEST_SKIP() << "pixels come from the heap here";
  constexpr std::size_t kBytes = std::size_t(8) << 20;
  auto* full = static_cast<std::uint8_t*>(AllocateZeroedBlock(kBytes));
  EXPECT_TRUE(UntouchedPages(full, kBytes).Known());
  std::memset(full, 1, kBytes);
  EXPECT_FALSE(UntouchedPages(full, kBytes).Known());
  EXPECT_FALSE(UntouchedPages(full, kBytes).Known());
  FreeZeroedBlock(full, kBytes);

  auto* fresh = static_cast<std::uint8_t*>(AllocateZeroedBlock(kBytes));
  fresh[0] = 1;
  const UntouchedPages pages(fresh, kBytes);
  ASSERT_TRUE(pages.Known()) << (fresh == full ? "at the freed block's place" : "elsewhere");
  EXPECT_FALSE(pages.Untouched(0, 4));
  EXPECT_TRUE(pages.Untouched(kBytes / 2, kUntouchedPageBytes));
  FreeZeroedBlock(fresh, kBytes);
}

}  // namespace
}  // namespace velmo
