// Compares the canvas area of two editor screenshots (the Windows one and the Linux one of the
// same film). The paper is found in each as the non-backdrop block around the window's centre,
// so the test does not depend on the chrome's exact layout; when the two papers differ in size
// the first is resampled onto the second.
//
//   canvas_shot_compare <a.png> <b.png> <max mean difference> <max share of pixels off by more than 24>
//
// Prints the paper rectangles and the measured differences; exit 0 when within the tolerance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "io/png_io.h"
#include "model/image.h"

namespace velmo {
namespace {

constexpr std::uint32_t kBackdrop = 0xFF1B1616u;  // 0x16, 0x16, 0x1B, opaque (memory order r, g, b, a)
constexpr int kFarOff = 24;  // a channel difference beyond resampling noise

struct Box {
  std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  std::int32_t Width() const { return x1 - x0 + 1; }
  std::int32_t Height() const { return y1 - y0 + 1; }
};

bool IsBackdrop(const Image& im, std::int32_t x, std::int32_t y) { return im.GetPixel(x, y) == kBackdrop; }

// Walks out from the centre along the middle row and column until the backdrop starts.
Box FindPaper(const Image& im) {
  Box box;
  const std::int32_t cx = im.width / 2, cy = im.height / 2;
  box.x0 = cx;
  while (box.x0 > 0 && !IsBackdrop(im, box.x0 - 1, cy)) --box.x0;
  box.x1 = cx;
  while (box.x1 + 1 < im.width && !IsBackdrop(im, box.x1 + 1, cy)) ++box.x1;
  box.y0 = cy;
  while (box.y0 > 0 && !IsBackdrop(im, cx, box.y0 - 1)) --box.y0;
  box.y1 = cy;
  while (box.y1 + 1 < im.height && !IsBackdrop(im, cx, box.y1 + 1)) ++box.y1;
  return box;
}

// Bilinear sample of channel `c` of `im` inside `box` at box-relative (u, v) in pixels.
float Sample(const Image& im, const Box& box, float u, float v, int c) {
  const float fx = std::clamp(u, 0.0f, float(box.Width() - 1));
  const float fy = std::clamp(v, 0.0f, float(box.Height() - 1));
  const std::int32_t x = std::int32_t(fx), y = std::int32_t(fy);
  const std::int32_t x2 = std::min(x + 1, box.Width() - 1), y2 = std::min(y + 1, box.Height() - 1);
  const float ax = fx - float(x), ay = fy - float(y);
  auto at = [&](std::int32_t px, std::int32_t py) {
    return float((im.GetPixel(box.x0 + px, box.y0 + py) >> (8 * c)) & 0xFF);
  };
  return (at(x, y) * (1 - ax) + at(x2, y) * ax) * (1 - ay) + (at(x, y2) * (1 - ax) + at(x2, y2) * ax) * ay;
}

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
  using namespace velmo;
  if (argc != 5) {
    std::fprintf(stderr, "usage: canvas_shot_compare a.png b.png max-mean max-far-share\n");
    return 2;
  }
  Image a, b;
  if (LoadPng(argv[1], a) != kOk || LoadPng(argv[2], b) != kOk) {
    std::fprintf(stderr, "FAIL: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  const double maxMean = std::atof(argv[3]), maxFar = std::atof(argv[4]);
  const Box pa = FindPaper(a), pb = FindPaper(b);
  std::printf("paper a %dx%d at (%d,%d); paper b %dx%d at (%d,%d)\n", pa.Width(), pa.Height(), pa.x0, pa.y0,
              pb.Width(), pb.Height(), pb.x0, pb.y0);
  // The papers must agree in size to a pixel or two: the same view at the same window size.
  const auto near = [](std::int32_t p, std::int32_t q) { return std::abs(p - q) <= 2; };
  if (pa.Width() < 64 || pa.Height() < 64 || !near(pa.Width(), pb.Width()) || !near(pa.Height(), pb.Height())) {
    std::printf("FAIL: the papers differ in size\n");
    return 1;
  }
  const float sx = float(pa.Width() - 1) / float(std::max(1, pb.Width() - 1));
  const float sy = float(pa.Height() - 1) / float(std::max(1, pb.Height() - 1));
  // The chrome may place the paper a fraction of a pixel differently on the two systems (its
  // centre in the canvas hole); the best shift within a pixel each way is taken, so what is left
  // is what the renderers draw differently.
  struct Totals {
    double sum = 0.0;
    std::int64_t far = 0, count = 0;
    int worst = 0;
  };
  const auto measure = [&](float dx, float dy, std::int32_t step) {
    Totals t;
    for (std::int32_t y = 1; y + 1 < pb.Height(); y += step) {
      for (std::int32_t x = 1; x + 1 < pb.Width(); x += step) {
        int pixelWorst = 0;
        for (int c = 0; c < 3; ++c) {
          const float want = float((b.GetPixel(pb.x0 + x, pb.y0 + y) >> (8 * c)) & 0xFF);
          const float got = Sample(a, pa, float(x) * sx + dx, float(y) * sy + dy, c);
          const int d = int(std::lround(std::fabs(want - got)));
          t.sum += d;
          pixelWorst = std::max(pixelWorst, d);
        }
        t.worst = std::max(t.worst, pixelWorst);
        if (pixelWorst > kFarOff) ++t.far;
        ++t.count;
      }
    }
    return t;
  };
  float bestDx = 0.0f, bestDy = 0.0f;
  double bestMean = 1e30;
  for (int iy = -4; iy <= 4; ++iy) {
    for (int ix = -4; ix <= 4; ++ix) {
      const Totals t = measure(float(ix) * 0.25f, float(iy) * 0.25f, 4);
      const double m = t.sum / double(std::max<std::int64_t>(1, t.count));
      if (m < bestMean) {
        bestMean = m;
        bestDx = float(ix) * 0.25f;
        bestDy = float(iy) * 0.25f;
      }
    }
  }
  const Totals best = measure(bestDx, bestDy, 1);
  std::printf("best alignment: a shifted by (%.2f, %.2f) px\n", bestDx, bestDy);
  const double sum = best.sum;
  const std::int64_t far = best.far, count = best.count;
  const int worst = best.worst;
  const double mean = sum / double(count * 3);
  const double farShare = double(far) / double(count);
  std::printf("mean channel difference %.4f (at most %.4f), pixels off by more than %d: %.5f%% (at most %.5f%%), "
              "worst %d\n", mean, maxMean, kFarOff, farShare * 100.0, maxFar * 100.0, worst);
  const bool ok = mean <= maxMean && farShare <= maxFar;
  std::printf("%s\n", ok ? "PASS: the canvas areas agree" : "FAIL: the canvas areas differ");
  return ok ? 0 : 1;
}
