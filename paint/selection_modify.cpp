// Feather, grow and shrink of a selection, and the distance transform under them.
// Both operations only visit the box the result can reach (the covered box widened by the
// blur's or the distance's reach), so a small selection on a large canvas stays cheap.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "paint/selection_mask.h"

namespace velmo {
namespace {

// --- distance transform --------------------------------------------------------------------

// Lower envelope of parabolas over one line. Squared distances on a large canvas pass 2^24,
// where floats stop holding integers, so the arithmetic is double whatever the grid stores.
struct EnvelopeScratch {
  std::vector<double> f, d, z;
  std::vector<std::int32_t> v;
  void Size(std::int32_t n) {
    f.resize(std::size_t(n));
    d.resize(std::size_t(n));
    v.resize(std::size_t(n));
    z.resize(std::size_t(n) + 1);
  }
};

void DistanceTransform1D(EnvelopeScratch& s, std::int32_t n) {
  const double* f = s.f.data();
  // A line holding one value throughout (all seeds, or nothing near) transforms to itself.
  if (std::all_of(f + 1, f + n, [&](double value) { return value == f[0]; })) {
    std::copy_n(f, n, s.d.begin());
    return;
  }
  double* z = s.z.data();
  std::int32_t* v = s.v.data();
  std::int32_t k = 0;
  v[0] = 0;
  z[0] = -1e30;
  z[1] = 1e30;
  for (std::int32_t q = 1; q < n; ++q) {
    const double fq = f[q] + double(q) * double(q);
    double meet = 0.0;
    for (;;) {
      const std::int32_t p = v[k];
      meet = (fq - (f[p] + double(p) * double(p))) / (2.0 * double(q - p));
      if (meet > z[k] || k == 0) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = meet;
    z[k + 1] = 1e30;
  }
  k = 0;
  for (std::int32_t q = 0; q < n; ++q) {
    while (z[k + 1] < double(q)) ++k;
    const double dx = double(q - v[k]);
    s.d[std::size_t(q)] = dx * dx + f[v[k]];
  }
}

template <typename T>
T StoreDistance(double value) {
  if constexpr (std::is_integral_v<T>) {
    return value >= double(UINT32_MAX) ? T(UINT32_MAX) : T(value);
  } else {
    return T(value);
  }
}

// Columns, then rows, of a w x h window of a grid with the given row stride. Columns are
// gathered a block at a time so each cache line of the grid is read once per pass.
template <typename T>
void TransformGrid(T* grid, std::int32_t w, std::int32_t h, std::size_t stride) {
  if (w < 1 || h < 1) return;
  constexpr std::int32_t kBlock = 16;
  std::vector<EnvelopeScratch> lines(kBlock);
  for (EnvelopeScratch& line : lines) line.Size(std::max(w, h));
  for (std::int32_t x0 = 0; x0 < w; x0 += kBlock) {
    const std::int32_t nb = std::min(kBlock, w - x0);
    for (std::int32_t y = 0; y < h; ++y) {
      const T* row = grid + std::size_t(y) * stride + std::size_t(x0);
      for (std::int32_t b = 0; b < nb; ++b) lines[std::size_t(b)].f[std::size_t(y)] = double(row[b]);
    }
    for (std::int32_t b = 0; b < nb; ++b) DistanceTransform1D(lines[std::size_t(b)], h);
    for (std::int32_t y = 0; y < h; ++y) {
      T* row = grid + std::size_t(y) * stride + std::size_t(x0);
      for (std::int32_t b = 0; b < nb; ++b) row[b] = StoreDistance<T>(lines[std::size_t(b)].d[std::size_t(y)]);
    }
  }
  EnvelopeScratch& line = lines[0];
  for (std::int32_t y = 0; y < h; ++y) {
    T* row = grid + std::size_t(y) * stride;
    for (std::int32_t x = 0; x < w; ++x) line.f[std::size_t(x)] = double(row[x]);
    DistanceTransform1D(line, w);
    for (std::int32_t x = 0; x < w; ++x) row[x] = StoreDistance<T>(line.d[std::size_t(x)]);
  }
}

// --- box blur ------------------------------------------------------------------------------

// The working window of a mask: rows and columns outside it hold 0 at every blur stage.
struct Window {
  std::int32_t x0, y0, x1, y1;
  std::int32_t Width() const { return x1 - x0 + 1; }
  std::int32_t Height() const { return y1 - y0 + 1; }
};

// (sum + n / 2) / n without a division per pixel. For every x below 2^N, a multiply by
// ceil(2^s / n) with s = N + ceil(log2 n) and a shift by s gives floor(x / n) exactly.
struct Divider {
  std::uint64_t multiplier;
  std::uint32_t shift, half;
  explicit Divider(std::uint32_t n) : half(n / 2) {
    auto bitsFor = [](std::uint64_t v) {
      std::uint32_t b = 0;
      while ((std::uint64_t{1} << b) < v) ++b;
      return b;
    };
    const std::uint32_t inputBits = bitsFor(std::uint64_t{255} * n + half + 1);
    shift = inputBits + bitsFor(n);
    divisor = n;
    viaMultiply = 2 * inputBits + 1 <= 63;  // x * multiplier stays within 64 bits
    multiplier = viaMultiply ? ((std::uint64_t{1} << shift) + n - 1) / n : 0;
  }
  std::uint32_t divisor;
  bool viaMultiply;
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint64_t x = std::uint64_t(sum) + half;
    return std::uint8_t(viaMultiply ? (x * multiplier) >> shift : x / divisor);
  }
};

// Blurs every row of the window in place with a centred running sum of n = 2k + 1; indices
// clamp to the canvas edge, and canvas pixels outside the window read as 0.
void BlurRows(std::uint8_t* canvas, std::size_t stride, const Window& win, std::int32_t canvasW, std::int32_t k,
              std::vector<std::uint32_t>& line) {
  const std::int32_t ww = win.Width(), n = 2 * k + 1;
  const Divider divide{std::uint32_t(n)};
  line.resize(std::size_t(ww) + std::size_t(2 * k));
  const bool leftEdge = win.x0 == 0, rightEdge = win.x1 == canvasW - 1;
  for (std::int32_t y = win.y0; y <= win.y1; ++y) {
    std::uint8_t* row = canvas + std::size_t(y) * stride + std::size_t(win.x0);
    // Past a canvas edge the edge pixel repeats; past a window edge inside the canvas it is 0.
    std::fill_n(line.begin(), k, leftEdge ? row[0] : 0u);
    std::copy_n(row, ww, line.begin() + k);
    std::fill_n(line.begin() + k + ww, k, rightEdge ? row[ww - 1] : 0u);
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += line[std::size_t(i)];
    for (std::int32_t x = 0; x < ww; ++x) {
      row[x] = divide(sum);
      if (x + 1 < ww) sum += line[std::size_t(x + n)] - line[std::size_t(x)];
    }
  }
}

// The column blur of BlurRows, in place, a row at a time over per-column running sums. The
// rows that leave the window of the sum were already overwritten, so their old values wait in
// a ring of the last k + 1 rows.
void BlurColumns(std::uint8_t* canvas, std::size_t stride, const Window& win, std::int32_t canvasH, std::int32_t k,
                 std::vector<std::uint32_t>& sums, std::vector<std::uint8_t>& ring) {
  const std::int32_t ww = win.Width(), wh = win.Height(), n = 2 * k + 1;
  const std::int32_t ringRows = std::min(k + 1, wh);
  const Divider divide{std::uint32_t(n)};
  sums.assign(std::size_t(ww), 0u);
  ring.resize(std::size_t(ringRows) * std::size_t(ww));
  auto rowOf = [&](std::int32_t canvasY) { return canvas + std::size_t(canvasY) * stride + std::size_t(win.x0); };
  auto ringOf = [&](std::int32_t canvasY) {
    return ring.data() + std::size_t((canvasY - win.y0) % ringRows) * std::size_t(ww);
  };
  auto clampRow = [&](std::int32_t canvasY) { return std::clamp(canvasY, 0, canvasH - 1); };
  auto inWindow = [&](std::int32_t canvasY) { return canvasY >= win.y0 && canvasY <= win.y1; };

  for (std::int32_t i = -k; i <= k; ++i) {
    const std::int32_t cy = clampRow(win.y0 + i);
    if (!inWindow(cy)) continue;
    const std::uint8_t* r = rowOf(cy);
    for (std::int32_t x = 0; x < ww; ++x) sums[std::size_t(x)] += r[x];
  }
  for (std::int32_t y = win.y0; y <= win.y1; ++y) {
    std::uint8_t* out = rowOf(y);
    std::copy_n(out, ww, ringOf(y));
    for (std::int32_t x = 0; x < ww; ++x) out[x] = divide(sums[std::size_t(x)]);
    if (y == win.y1) break;
    const std::int32_t entering = clampRow(y + k + 1);  // below y: not yet overwritten
    if (inWindow(entering)) {
      const std::uint8_t* r = rowOf(entering);
      for (std::int32_t x = 0; x < ww; ++x) sums[std::size_t(x)] += r[x];
    }
    const std::int32_t leaving = clampRow(y - k);  // within the last k + 1 rows written
    if (inWindow(leaving)) {
      const std::uint8_t* r = ringOf(leaving);
      for (std::int32_t x = 0; x < ww; ++x) sums[std::size_t(x)] -= r[x];
    }
  }
}

Window Widened(const PixelRect& r, std::int64_t by, std::int32_t w, std::int32_t h) {
  auto clampTo = [](std::int64_t v, std::int32_t hi) { return std::int32_t(std::clamp<std::int64_t>(v, 0, hi)); };
  return Window{clampTo(std::int64_t(r.x0) - by, w - 1), clampTo(std::int64_t(r.y0) - by, h - 1),
                clampTo(std::int64_t(r.x1) + by, w - 1), clampTo(std::int64_t(r.y1) + by, h - 1)};
}

}  // namespace

void SelectionMask::DistanceTransform(float* grid, std::int32_t w, std::int32_t h) {
  if (grid == nullptr) return;
  TransformGrid(grid, w, h, std::size_t(std::max(w, 0)));
}

void SelectionMask::Feather(float radius) {
  if (coverage.empty() || all || !(radius > 0.0f)) return;
  const double half = double(radius) / 2.0;
  const double box = (std::sqrt(4.0 * half * half + 1.0) - 1.0) / 2.0 + 0.5;
  const std::int32_t kMax = std::max(width, height);
  const std::int32_t k = box >= double(kMax) ? kMax : std::clamp(std::int32_t(box), 1, kMax);

  // Three passes each reach k further on both axes; beyond that every byte stays 0.
  const Window win = Widened(bounds, 3 * std::int64_t(k), width, height);
  const std::size_t stride = std::size_t(width);
  std::vector<std::uint32_t> sums;
  std::vector<std::uint8_t> ring;
  for (int pass = 0; pass < 3; ++pass) {
    BlurRows(coverage.data(), stride, win, width, k, sums);
    BlurColumns(coverage.data(), stride, win, height, k, sums, ring);
  }
  RecomputeBounds();
}

void SelectionMask::GrowShrink(float distance) {
  if (coverage.empty() || all || distance == 0.0f || !(distance == distance)) return;
  const bool grow = distance > 0.0f;
  const double d = double(distance);

  // Growing reaches d + 1 past the covered box; shrinking only needs the unselected ring
  // around it, which always holds the nearest unselected pixel of anything inside.
  const std::int64_t reach = grow ? std::int64_t(std::min(std::ceil(d), 1e9)) + 2 : 1;
  const Window win = Widened(bounds, reach, width, height);
  const std::int32_t ww = win.Width(), wh = win.Height();
  const double far = double(width) * double(width) + double(height) * double(height) + 1.0;
  const std::uint32_t farValue = far >= double(UINT32_MAX) ? UINT32_MAX : std::uint32_t(far);

  // Every cell is written by the seed pass below, so the grid is not cleared first.
  const std::unique_ptr<std::uint32_t[]> grid =
      std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(ww) * std::size_t(wh));
  bool anySeed = false;
  for (std::int32_t y = 0; y < wh; ++y) {
    const std::uint8_t* in = coverage.data() + std::size_t(win.y0 + y) * std::size_t(width) + std::size_t(win.x0);
    std::uint32_t* g = grid.get() + std::size_t(y) * std::size_t(ww);
    for (std::int32_t x = 0; x < ww; ++x) {
      const bool seed = (in[x] >= 128) == grow;
      g[x] = seed ? 0u : farValue;
      anySeed |= seed;
    }
  }
  // Without a selected pixel there is nothing to grow from (every distance would be the
  // made-up far value, which a large distance could still reach).
  if (!anySeed && grow) {
    Clear();
    return;
  }
  // Nothing unselected to pull in from: every pixel is the made-up far distance away.
  if (!anySeed) {
    const double v = -(std::sqrt(double(farValue)) - 0.5) - d;
    const std::uint8_t byte = std::uint8_t(std::clamp(0.5 - v, 0.0, 1.0) * 255.0 + 0.5);
    for (std::int32_t y = 0; y < wh; ++y)
      std::fill_n(coverage.data() + std::size_t(win.y0 + y) * std::size_t(width) + std::size_t(win.x0), ww, byte);
    RecomputeBounds();
    return;
  }
  TransformGrid(grid.get(), ww, wh, std::size_t(ww));

  for (std::int32_t y = 0; y < wh; ++y) {
    std::uint8_t* out = coverage.data() + std::size_t(win.y0 + y) * std::size_t(width) + std::size_t(win.x0);
    const std::uint32_t* g = grid.get() + std::size_t(y) * std::size_t(ww);
    for (std::int32_t x = 0; x < ww; ++x) {
      if (g[x] == 0) {
        out[x] = grow ? 255 : 0;
        continue;
      }
      const double t = std::sqrt(double(g[x]));
      const double v = grow ? (t - 0.5) - d : -(t - 0.5) - d;
      out[x] = std::uint8_t(std::clamp(0.5 - v, 0.0, 1.0) * 255.0 + 0.5);
    }
  }
  RecomputeBounds();
}

}  // namespace velmo
