/*
 * Draws a box outline with a hole in its top wall, floods it from the centre at several gap sizes
 * and probes single pixels of the returned mask. The fills share one image, so order matters: the
 * hole is painted shut only after the open-box cases have run. The count of failed probes goes
 * into the summary, whose value is returned.
 */
#include "harness/fill_test.h"

#include <cstdint>
#include <vector>

#include "harness/report.h"
#include "model/image.h"
#include "paint/bucket_fill.h"

namespace velmo::harness {
namespace {

constexpr std::uint32_t kInk = 0xFF000000u;

// A 200 x 200 box outline three pixels thick over 50..150, its top wall open at x 96..104.
Image BoxWithHole() {
  Image img(200, 200);
  for (std::int32_t i = 50; i <= 150; ++i)
    for (std::int32_t t = 0; t < 3; ++t) {
      // Skipping 96 to 104 leaves nine open columns; the checks expect gap 4 to leak through them
      // and gap 5 to seal them.
      if (i < 96 || i > 104) img.SetPixel(i, 50 + t, kInk);
      img.SetPixel(i, 148 + t, kInk);
      img.SetPixel(50 + t, i, kInk);
      img.SetPixel(148 + t, i, kInk);
    }
  return img;
}

struct FillResult {
  bool ok = false;
  std::vector<std::uint8_t> mask;
  // The 200 is the row length of BoxWithHole's image. A failed fill reads as unfilled everywhere,
  // so checks that want a pixel unfilled must test ok as well.
  bool At(std::int32_t x, std::int32_t y) const { return ok && mask[std::size_t(y) * 200 + std::size_t(x)] != 0; }
};

FillResult Fill(const Image& img, std::int32_t gap, bool contiguous) {
  FillOptions options;
  options.gapClose = gap;
  options.contiguous = contiguous ? 1 : 0;
  FillResult r;
  PixelRect rect;
  r.ok = FillWithGapClosing(img, 100, 100, options, r.mask, rect);
  return r;
}

}  // namespace

int RunFillTest() {
  PrintTitle("bucket gap-closing");
  Checks check(30);
  Image img = BoxWithHole();

  const FillResult gap0 = Fill(img, 0, true);
  check(gap0.ok, "gap0 grows a region");
  check(gap0.At(100, 120), "gap0 fills the inside");
  check(gap0.At(10, 10), "gap0 leaks out the hole");

  const FillResult gap4 = Fill(img, 4, true);
  check(gap4.At(10, 10), "gap4 too small, still leaks");

  const FillResult gap5 = Fill(img, 5, true);
  check(gap5.At(100, 120), "gap5 fills the inside");
  check(gap5.ok && !gap5.At(10, 10), "gap5 seals the hole");
  // The left wall covers x 50 to 52, so 53 is the first pixel inside it.
  check(gap5.At(53, 100), "gap5 reclaim reaches the wall");

  const FillResult loose = Fill(img, 5, false);
  check(loose.At(10, 10), "non-contig ignores gap");

  for (std::int32_t y = 50; y <= 52; ++y)
    for (std::int32_t x = 96; x <= 104; ++x) img.SetPixel(x, y, kInk);
  const FillResult closed = Fill(img, 5, true);
  check(closed.At(100, 120), "closed box fills inside");
  check(closed.ok && !closed.At(10, 10), "closed box never leaks");

  return PrintSummary("bucket gap-closing", check.failures());
}

}  // namespace velmo::harness
