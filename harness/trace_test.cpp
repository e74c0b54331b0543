/*
 * Draws one synthetic scan, finds its paper colour, lifts the ink and checks the result pixel by
 * pixel. The paper found first feeds the later traces, so a wrong answer there upsets the checks
 * after it. The first good trace then serves as the reference: it is laid back over the paper,
 * traced a second time and compared with runs clipped by a selection. A failed check is counted
 * and the run goes on, which is why later loops guard on the image size.
 */
#include "harness/trace_test.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "harness/layer_film.h"
#include "harness/report.h"
#include "model/image.h"
#include "paint/line_art.h"
#include "paint/selection_mask.h"

namespace velmo::harness {
namespace {

constexpr std::int32_t kW = 200, kH = 120;

// Speckled paper grey (243..249), a grey ramp on rows 40..59 darkening to the right, and a
// blue line on rows 80..83.
Image Scan() {
  Image img(kW, kH);
  for (std::int32_t y = 0; y < kH; ++y)
    for (std::int32_t x = 0; x < kW; ++x) {
      if (y >= 40 && y <= 59) {
        // The integer ramp falls from 200 at x = 0 to 20 at x = 199. At x = 198 it gives 200 - 179
        // = 21, the near-black pixel the opacity checks read.
        const std::uint8_t g = std::uint8_t(200 - (x * 180) / 199);
        img.SetPixel(x, y, PackRgba(g, g, g, 255));
      } else if (y >= 80 && y <= 83) {
        img.SetPixel(x, y, PackRgba(90, 110, 200, 255));
      } else {
        // Unsigned products wrap in a defined way, so the speckle is the same on every run.
        const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u);
        const std::uint8_t g = std::uint8_t((h % 3) + ((h / 7) % 3) + ((h / 49) % 3) + 243);
        img.SetPixel(x, y, PackRgba(g, g, g, 255));
      }
    }
  return img;
}

std::uint8_t Alpha(const Image& img, std::int32_t x, std::int32_t y) { return Channel(img, x, y, 3); }

}  // namespace

int RunTraceTest() {
  PrintTitle("trace ink off paper");
  Checks check(28);
  const Image scan = Scan();

  std::uint32_t paper = 0;
  check(AutoLineThreshold(scan, paper), "auto finds the paper");
  // The packed colour holds red in its low byte, then green, then blue.
  const std::int32_t pr = std::int32_t(paper & 0xFF), pg = std::int32_t((paper >> 8) & 0xFF),
                     pb = std::int32_t((paper >> 16) & 0xFF);
  const std::int32_t luma = Luma(pr, pg, pb);
  check(luma >= 238 && luma <= 250, "and puts it just under the mass");
  std::printf("  paper: %d %d %d (luma %d)\n", pr, pg, pb, luma);

  std::uint32_t unused = 0;
  check(!AutoLineThreshold(Image(), unused), "auto declines an empty raster");

  LineArtParams params;
  Image out;
  LineArtParams dark = params;
  dark.paper = 0xFF0A0A0Au;
  check(ExtractLineArt(scan, dark, out) == 2, "ink above paper is refused");
  params.paper = paper;
  check(ExtractLineArt(Image(), params, out) == 2, "an empty source is refused");

  Image trace;
  check(ExtractLineArt(scan, params, trace) == 0, "trace runs");
  check(trace.width == kW && trace.height == kH, "size survives");
  check(Alpha(trace, 4, 4) == 0, "paper goes fully clear");
  check(Alpha(trace, 198, 50) == 255, "solid ink goes fully opaque");
  std::int32_t seeThrough = 0;
  for (std::int32_t y = 0; y < trace.height; ++y)
    for (std::int32_t x = 0; x < trace.width; ++x) seeThrough += Alpha(trace, x, y) < 250 ? 1 : 0;
  check(seeThrough >= 1201, "onion skin will accept it");

  // Laying the ink back over the paper colour must give the scan again.
  const std::int32_t paperRgb[3] = {pr, pg, pb};
  std::int32_t worst = 0;
  // A trace of the wrong width is not sampled at all. The check below tests the width again,
  // because worst would then still be 0.
  for (std::int32_t x = 0; x < kW && trace.width == kW; ++x) {
    const std::int32_t a = Alpha(trace, x, 50);
    for (int c = 0; c < 3; ++c) {
      // The trace is premultiplied, so its colour is added as it stands and only the paper is
      // scaled by 255 - a; the 127 rounds the division to nearest. With a = 255 the paper term is
      // 127 / 255 = 0 and the ink alone must match the scan.
      const std::int32_t back = Channel(trace, x, 50, c) + (paperRgb[c] * (255 - a) + 127) / 255;
      worst = std::max(worst, std::abs(std::min(back, 255) - std::int32_t(Channel(scan, x, 50, c))));
    }
  }
  check(trace.width == kW && worst <= 1, "ink over paper is the scan again");
  std::printf("  round trip worst error: %d\n", int(worst));

  check(Alpha(trace, 100, 82) > 100 && Channel(trace, 100, 82, 2) > Channel(trace, 100, 82, 0) + 40,
        "coloured ink keeps its hue");

  Image again;
  check(ExtractLineArt(trace, params, again) == 0, "trace accepts its own output");
  bool steady = again.width == kW && again.height == kH && trace.width == kW;
  for (std::int32_t y = 0; steady && y < kH; ++y)
    for (std::int32_t x = 0; x < kW; ++x) steady &= std::abs(Alpha(again, x, y) - Alpha(trace, x, y)) <= 2;
  check(steady, "tracing twice is tracing once");

  SelectionMask selection;
  selection.Resize(kW, kH);
  bool none = selection.all != 0;
  for (const std::uint8_t b : selection.coverage) none &= b == 0;
  check(none, "a fresh selection selects nothing");
  Image clipped;
  // A selection with no coverage means no clip, not a clip that hides everything.
  check(ExtractLineArt(scan, params, clipped, &selection) == 0, "an empty selection traces anyway");
  check(Alpha(clipped, 198, 50) == 255, "...and traces the whole sheet");

  std::vector<std::uint8_t> marquee;
  // The rectangle takes in rows 40 to 59, exactly the ramp, so row 50 lies inside it and the blue
  // line at row 82 outside.
  SelectionMask::FillRect(marquee, kW, kH, 0.0f, 40.0f, 200.0f, 60.0f);
  selection.Combine(marquee.data(), kW, kH, kCombineReplace);
  check(selection.HasSelection(), "the marquee took");
  check(ExtractLineArt(scan, params, clipped, &selection) == 0, "trace runs through a clip");
  bool rowSame = clipped.width == kW && trace.width == kW;
  for (std::int32_t x = 0; rowSame && x < kW; ++x) rowSame &= Alpha(clipped, x, 50) == Alpha(trace, x, 50);
  check(rowSame, "inside the marquee is the unclipped trace");
  check(Alpha(clipped, 100, 82) == 0, "outside it, nothing was traced");

  const std::vector<std::uint8_t> half(std::size_t(kW) * kH, 128);
  selection.Combine(half.data(), kW, kH, kCombineReplace);
  check(ExtractLineArt(scan, params, clipped, &selection) == 0, "trace runs through a soft clip");
  // Full ink of 255 halves to 127.5, while coverage 128 of 255 gives 128, inside the window of
  // 126.5 to 128.5.
  const double halfInk = double(Alpha(trace, 198, 50)) / 2.0;
  const double soft = double(Alpha(clipped, 198, 50));
  check(soft >= halfInk - 1.0 && soft <= halfInk + 1.0, "half coverage is half the ink");
  const std::uint8_t a = Alpha(clipped, 100, 82);
  // No premultiplied channel may exceed its alpha, so a clip that scaled alpha alone could be
  // caught here.
  check(Channel(clipped, 100, 82, 0) <= a && Channel(clipped, 100, 82, 1) <= a && Channel(clipped, 100, 82, 2) <= a,
        "and it stays premultiplied");

  return PrintSummary("trace", check.failures());
}

}  // namespace velmo::harness
