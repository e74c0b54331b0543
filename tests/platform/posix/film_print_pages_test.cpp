// The film's print and a plane's emptiness are checks a driver runs on the open film at any time
// (the bridge's `state` asks for the print): they must cost the film nothing. A page of a cel never
// written reads as zero, and where the system has no shared zero page reading it makes it
// resident, so they hash and judge those pages as zeros without reading them, and the print comes
// out the same as from a cel whose every byte was written.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/document.h"
#include "model/film_print.h"
#include "platform/large_pages.h"

namespace velmo {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080;

// Whether cels come from the system's blocks, whose never-written pages it can tell (the large
// pages test installs them as the program does, before anything else runs).
bool SystemBlocksInUse() {
  Image fresh(kW, kH);
  return UntouchedPages(fresh.pixels.data(), fresh.pixels.size()).Known();
}

// The never-written pages of a block, as the system tells them.
std::size_t UntouchedPageCount(const void* block, std::size_t bytes) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = at / kUntouchedPageBytes * kUntouchedPageBytes;
  const std::size_t pages = (at + bytes - first + kUntouchedPageBytes - 1) / kUntouchedPageBytes;
  std::vector<std::uint8_t> untouched(pages);
  if (!SystemLargeBlocks().findUntouched(reinterpret_cast<const void*>(first), pages, untouched.data())) return 0;
  std::size_t n = 0;
  for (const std::uint8_t u : untouched) n += u;
  return n;
}

struct Extent {
  const char* name;
  std::function<void(Cel&)> write;  // what the cel gets written on it
  bool ids;                         // whether its plane then holds an id
};

void Disc(Cel& cel, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  for (std::int32_t y = cy - r; y <= cy + r; ++y)
    for (std::int32_t x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) cel.raster.SetPixel(x, y, 0xFF3050A0u);
}

const Extent kExtents[] = {
    {"nothing", [](Cel&) {}, false},
    {"one pixel at the first byte", [](Cel& c) { c.raster.SetPixel(0, 0, 0x01000000u); }, false},
    {"a small disc", [](Cel& c) { Disc(c, 900, 500, 24); }, false},
    {"a zero written in the middle", [](Cel& c) { c.raster.SetPixel(960, 540, 0u); }, false},
    {"the last row",
     [](Cel& c) {
       for (std::int32_t x = 0; x < kW; ++x) c.raster.SetPixel(x, kH - 1, 0x80102030u);
     },
     false},
    {"a span across a page's edge",
     [](Cel& c) {
       for (std::int32_t x = 1000; x < 1040; ++x) c.raster.SetPixel(x, 7, 0xFF0000FFu);
     },
     false},
    {"ids on one row only", [](Cel& c) { c.indexPlane.Set(700, 300, 3); }, true},
    {"a disc and its ids",
     [](Cel& c) {
       Disc(c, 300, 800, 40);
       c.indexPlane.Set(300, 800, 2);
       c.indexPlane.Set(kW - 1, kH - 1, 5);
     },
     true},
    {"an id written and taken back", [](Cel& c) {
       c.indexPlane.Set(10, 10, 4);
       c.indexPlane.Set(10, 10, kNoSwatch);
     },
     false},
};

// One 1080p cel with an index plane, exposed on the film's first frame; `writeThrough` copies its
// buffers into blocks written whole, which a reader must read as they are.
void BuildFilm(Document& doc, const Extent& e, bool writeThrough) {
  doc.AddLayer("ink");
  Cut* cut = doc.AddCut("01", 1, 0);
  Cel* cel = doc.NewCel("c");
  ASSERT_EQ(cel->raster.Resize(kW, kH), kOk);
  ASSERT_EQ(cel->indexPlane.Allocate(kW, kH), kOk);
  e.write(*cel);
  if (writeThrough) {
    PixelBytes pixels(cel->raster.pixels);
    cel->raster.pixels = std::move(pixels);
    SwatchIds ids(cel->indexPlane.stored);
    cel->indexPlane.stored = std::move(ids);
  }
  cut->Track(0)->Expose(0, cel->id);
  doc.RecountFrames();
}

TEST(FilmPrintPages, ReadsNoPageNeverWrittenAndPrintsAsAFullyWrittenCel) {
  if (!SystemBlocksInUse()) GTEST_SKIP() << "pixels come from the heap here";
  for (const Extent& e : kExtents) {
    SCOPED_TRACE(e.name);
    Document sparse(kW, kH);
    BuildFilm(sparse, e, false);
    const Cel& cel = *sparse.cels.back();
    const PixelBytes& pixels = cel.raster.pixels;
    const SwatchIds& ids = cel.indexPlane.stored;
    const std::size_t rasterBefore = UntouchedPageCount(pixels.data(), pixels.size());
    const std::size_t planeBefore = UntouchedPageCount(ids.data(), ids.size() * 2);
    ASSERT_GT(rasterBefore, 1900u);
    ASSERT_GT(planeBefore, 900u);

    const std::uint64_t print = FilmPrint(sparse);
    EXPECT_EQ(cel.indexPlane.IsEmpty(), !e.ids);
    EXPECT_EQ(UntouchedPageCount(pixels.data(), pixels.size()), rasterBefore) << "the checks read the raster";
    EXPECT_EQ(UntouchedPageCount(ids.data(), ids.size() * 2), planeBefore) << "the checks read the plane";

    Document whole(kW, kH);
    BuildFilm(whole, e, true);
    ASSERT_EQ(UntouchedPageCount(whole.cels.back()->raster.pixels.data(), pixels.size()), 0u);
    EXPECT_EQ(FilmPrint(whole), print);
    EXPECT_EQ(whole.cels.back()->indexPlane.IsEmpty(), !e.ids);
  }
}

// A canvas whose rows are not a whole number of the print's 32-byte blocks: the bytes past the last
// block are read from the written pages only, and still print as written through.
TEST(FilmPrintPages, AnOddCanvasPrintsItsTailAsAFullyWrittenOne) {
  if (!SystemBlocksInUse()) GTEST_SKIP() << "pixels come from the heap here";
  constexpr std::int32_t kOddW = 1001, kOddH = 1001;
  for (const bool inkAtEnd : {false, true}) {
    SCOPED_TRACE(inkAtEnd ? "ink on the last pixel" : "no ink near the end");
    std::uint64_t prints[2] = {};
    std::size_t untouched = 0;
    for (const bool writeThrough : {false, true}) {
      Document doc(kOddW, kOddH);
      doc.AddLayer("ink");
      Cut* cut = doc.AddCut("01", 1, 0);
      Cel* cel = doc.NewCel("c");
      ASSERT_EQ(cel->raster.Resize(kOddW, kOddH), kOk);
      cel->raster.SetPixel(3, 3, 0xFF00FF00u);
      if (inkAtEnd) cel->raster.SetPixel(kOddW - 1, kOddH - 1, 0xFF0000FFu);
      if (writeThrough) {
        PixelBytes pixels(cel->raster.pixels);
        cel->raster.pixels = std::move(pixels);
      }
      cut->Track(0)->Expose(0, cel->id);
      doc.RecountFrames();
      const std::size_t before = UntouchedPageCount(cel->raster.pixels.data(), cel->raster.pixels.size());
      prints[writeThrough] = FilmPrint(doc);
      EXPECT_EQ(UntouchedPageCount(cel->raster.pixels.data(), cel->raster.pixels.size()), before);
      if (!writeThrough) untouched = before;
    }
    EXPECT_EQ(prints[0], prints[1]);
    EXPECT_GT(untouched, 900u);
  }
}

}  // namespace
}  // namespace velmo
