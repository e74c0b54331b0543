// The bucket fill's region. Gap closing thickens the line art by `gap` 4-neighbour steps,
// floods the seed's colour inside the thickened lines, then lets the region grow back the same
// number of steps through matching pixels so it still reaches the lines themselves.
//
// The thickening runs on bit planes, 64 pixels a word, so a step over a 4K canvas costs a few
// hundred thousand word operations; past kBitDilateSteps it is one two-pass city-block distance
// transform instead. The regrowth and `grow` steps are breadth-first from the region's edge, so
// they cost the pixels they add rather than a whole-image pass per step.

#include "paint/bucket_fill.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

struct Grid {
  std::int32_t w, h;
  std::uint32_t Index(std::int32_t x, std::int32_t y) const { return std::uint32_t(y) * std::uint32_t(w) + std::uint32_t(x); }
};

void Include(PixelRect& r, std::int32_t x0, std::int32_t x1, std::int32_t y) { r.Include(PixelRect{x0, y, x1, y}); }

constexpr std::int32_t kBitDilateSteps = 64;

struct Bits {
  std::int32_t words;  // per row
  std::uint64_t* data;
  bool Test(std::int32_t x, std::int32_t y) const {
    return (data[std::size_t(y) * std::size_t(words) + std::size_t(x >> 6)] >> (x & 63)) & 1u;
  }
};

// One cross dilation of every row of `from` into `to`; bits past the last column stay clear.
void DilateBits(const std::uint64_t* from, std::uint64_t* to, std::int32_t words, std::int32_t h, std::uint64_t tail) {
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint64_t* row = from + std::size_t(y) * std::size_t(words);
    const std::uint64_t* up = y > 0 ? row - words : nullptr;
    const std::uint64_t* down = y + 1 < h ? row + words : nullptr;
    std::uint64_t* out = to + std::size_t(y) * std::size_t(words);
    for (std::int32_t k = 0; k < words; ++k) {
      const std::uint64_t c = row[k];
      std::uint64_t v = c | (c << 1) | (c >> 1);
      if (k > 0) v |= row[k - 1] >> 63;
      if (k + 1 < words) v |= row[k + 1] << 63;
      if (up) v |= up[k];
      if (down) v |= down[k];
      out[k] = v;
    }
    out[words - 1] &= tail;
  }
}

// City-block distance to the nearest line bit, capped at cap: for gaps too wide to step.
void LineDistance(const Bits& lines, const Grid& g, std::uint16_t cap, std::vector<std::uint16_t>& dist) {
  dist.resize(std::size_t(g.w) * std::size_t(g.h));
  for (std::int32_t y = 0; y < g.h; ++y)
    for (std::int32_t x = 0; x < g.w; ++x) dist[g.Index(x, y)] = lines.Test(x, y) ? 0 : cap;
  auto relax = [cap](std::uint16_t& d, std::uint16_t n) {
    if (n < cap && std::uint16_t(n + 1) < d) d = std::uint16_t(n + 1);
  };
  for (std::int32_t y = 0; y < g.h; ++y) {
    std::uint16_t* row = dist.data() + g.Index(0, y);
    const std::uint16_t* up = y > 0 ? row - g.w : nullptr;
    for (std::int32_t x = 0; x < g.w; ++x) {
      if (x > 0) relax(row[x], row[x - 1]);
      if (up) relax(row[x], up[x]);
    }
  }
  for (std::int32_t y = g.h - 1; y >= 0; --y) {
    std::uint16_t* row = dist.data() + g.Index(0, y);
    const std::uint16_t* down = y + 1 < g.h ? row + g.w : nullptr;
    for (std::int32_t x = g.w - 1; x >= 0; --x) {
      if (x + 1 < g.w) relax(row[x], row[x + 1]);
      if (down) relax(row[x], down[x]);
    }
  }
}

// Adds `steps` rings of 4-neighbours to the region (255 bytes), only onto pixels that `allowed`
// accepts, starting from the region's edge pixels inside `box`; widens box as it goes.
template <typename Allowed>
void GrowRegion(std::vector<std::uint8_t>& region, const Grid& g, std::int32_t steps, PixelRect& box,
                std::vector<std::uint32_t>& frontier, std::vector<std::uint32_t>& next, Allowed allowed) {
  if (steps < 1 || box.Empty()) return;
  auto open = [&](std::uint32_t i, std::int32_t x, std::int32_t y) { return region[i] == 0 && allowed(x, y); };
  frontier.clear();
  for (std::int32_t y = box.y0; y <= box.y1; ++y)
    for (std::int32_t x = box.x0; x <= box.x1; ++x) {
      const std::uint32_t i = g.Index(x, y);
      if (region[i] == 0) continue;
      if ((x > 0 && open(i - 1, x - 1, y)) || (x + 1 < g.w && open(i + 1, x + 1, y)) ||
          (y > 0 && open(i - g.w, x, y - 1)) || (y + 1 < g.h && open(i + g.w, x, y + 1)))
        frontier.push_back(i);
    }
  for (std::int32_t step = 0; step < steps && !frontier.empty(); ++step) {
    next.clear();
    for (const std::uint32_t i : frontier) {
      const std::int32_t x = std::int32_t(i % std::uint32_t(g.w)), y = std::int32_t(i / std::uint32_t(g.w));
      auto take = [&](std::uint32_t j, std::int32_t jx, std::int32_t jy) {
        if (!open(j, jx, jy)) return;
        region[j] = 255;
        Include(box, jx, jx, jy);
        next.push_back(j);
      };
      if (x > 0) take(i - 1, x - 1, y);
      if (x + 1 < g.w) take(i + 1, x + 1, y);
      if (y > 0) take(i - g.w, x, y - 1);
      if (y + 1 < g.h) take(i + g.w, x, y + 1);
    }
    frontier.swap(next);
  }
}

}  // namespace

void DilateCross(std::vector<std::uint8_t>& mask, std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1 || mask.size() != std::size_t(w) * std::size_t(h)) return;
  // In place, a pixel set on this pass would set its right and lower neighbours as well.
  const std::vector<std::uint8_t> before = mask;
  const Grid g{w, h};
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t i = g.Index(x, y);
      if (before[i] != 0) continue;
      if ((x > 0 && before[i - 1]) || (x + 1 < w && before[i + 1]) || (y > 0 && before[i - w]) ||
          (y + 1 < h && before[i + w]))
        mask[i] = 1;
    }
}

bool FillWithGapClosing(const Image& sample, std::int32_t x, std::int32_t y, const FillOptions& options,
                        std::vector<std::uint8_t>& mask, PixelRect& rect, FillScratch* scratch) {
  const std::int32_t w = sample.width, h = sample.height;
  if (w < 1 || h < 1 || sample.pixels.size() != std::size_t(w) * std::size_t(h) * 4) return false;
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  FillScratch local;
  FillScratch& s = scratch ? *scratch : local;

  const Grid g{w, h};
  const std::size_t n = std::size_t(w) * std::size_t(h);
  const std::int32_t tolerance = std::max(options.tolerance, 0);
  const std::int32_t gap = options.gapClose >= 1 ? options.gapClose : 0;
  const bool contiguous = options.contiguous != 0;
  const std::uint8_t* px = sample.pixels.data();
  std::uint8_t seed[4];
  std::memcpy(seed, px + std::size_t(g.Index(x, y)) * 4, 4);
  auto matchesAt = [&](std::uint32_t i) { return MatchesSeed(px + std::size_t(i) * 4, seed, tolerance); };

  mask.assign(n, 0);
  PixelRect box;

  const bool closeGaps = gap >= 1 && contiguous;
  const std::int32_t words = (w + 63) / 64;
  if (closeGaps) {
    const std::size_t planeWords = std::size_t(words) * std::size_t(h);
    s.matchBits.assign(planeWords, 0);
    s.blockBits.assign(planeWords, 0);
    std::uint32_t seedWord;
    std::memcpy(&seedWord, seed, 4);
    for (std::int32_t yy = 0; yy < h; ++yy) {
      const std::uint8_t* row = px + std::size_t(g.Index(0, yy)) * 4;
      std::uint64_t* out = s.matchBits.data() + std::size_t(yy) * std::size_t(words);
      for (std::int32_t k = 0; k < words; ++k) {
        const std::int32_t x0 = k * 64, count = std::min(64, w - x0);
        std::uint64_t bits = 0;  // built in a register: one store per 64 pixels
        if (tolerance == 0) {    // the usual click: an exact colour, one 32-bit compare
          for (std::int32_t j = 0; j < count; ++j) {
            std::uint32_t word;
            std::memcpy(&word, row + std::size_t(x0 + j) * 4, 4);
            bits |= std::uint64_t(word == seedWord) << j;
          }
        } else {
          for (std::int32_t j = 0; j < count; ++j)
            bits |= std::uint64_t(MatchesSeed(row + std::size_t(x0 + j) * 4, seed, tolerance)) << j;
        }
        out[k] = bits;
      }
    }
    // The lines are the pixels that do not match; thicken them by gap cross steps.
    const std::uint64_t tail = (w & 63) == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (w & 63)) - 1;
    for (std::int32_t yy = 0; yy < h; ++yy) {
      const std::uint64_t* m = s.matchBits.data() + std::size_t(yy) * std::size_t(words);
      std::uint64_t* b = s.blockBits.data() + std::size_t(yy) * std::size_t(words);
      for (std::int32_t k = 0; k < words; ++k) b[k] = ~m[k];
      b[words - 1] &= tail;
    }
    if (gap <= kBitDilateSteps) {
      s.spareBits.resize(planeWords);
      for (std::int32_t step = 0; step < gap; ++step) {
        DilateBits(s.blockBits.data(), s.spareBits.data(), words, h, tail);
        s.blockBits.swap(s.spareBits);
      }
    } else {
      // Thickening by more steps than the canvas is across changes nothing further.
      const std::int32_t reach = std::int32_t(std::min<std::int64_t>({gap, std::int64_t(w) + h, 65534}));
      LineDistance(Bits{words, s.blockBits.data()}, g, std::uint16_t(reach + 1), s.lineDistance);
      for (std::int32_t yy = 0; yy < h; ++yy)
        for (std::int32_t xx = 0; xx < w; ++xx)
          if (s.lineDistance[g.Index(xx, yy)] <= reach)
            s.blockBits[std::size_t(yy) * std::size_t(words) + std::size_t(xx >> 6)] |= std::uint64_t{1} << (xx & 63);
    }
    // The seed is never refused.
    s.blockBits[std::size_t(y) * std::size_t(words) + std::size_t(x >> 6)] &= ~(std::uint64_t{1} << (x & 63));
  }
  const Bits matches{words, closeGaps ? s.matchBits.data() : nullptr};
  const Bits blockBits{words, closeGaps ? s.blockBits.data() : nullptr};

  if (contiguous) {
    auto passes = [&](std::uint32_t rowStart, std::int32_t xx, std::int32_t yy) {
      if (mask[rowStart + std::uint32_t(xx)] != 0) return false;
      if (closeGaps) return matches.Test(xx, yy) && !blockBits.Test(xx, yy);
      return matchesAt(rowStart + std::uint32_t(xx));
    };
    s.spans.clear();
    s.spans.push_back(FillSpan{x, x, y});
    while (!s.spans.empty()) {
      const FillSpan span = s.spans.back();
      s.spans.pop_back();
      const std::uint32_t rowStart = g.Index(0, span.y);
      std::int32_t c = span.x0;
      while (c <= span.x1) {
        if (!passes(rowStart, c, span.y)) {
          ++c;
          continue;
        }
        std::int32_t left = c, right = c;
        while (left > 0 && passes(rowStart, left - 1, span.y)) --left;
        while (right < w - 1 && passes(rowStart, right + 1, span.y)) ++right;
        std::memset(mask.data() + rowStart + std::uint32_t(left), 255, std::size_t(right - left + 1));
        Include(box, left, right, span.y);
        if (span.y > 0) s.spans.push_back(FillSpan{left, right, span.y - 1});
        if (span.y < h - 1) s.spans.push_back(FillSpan{left, right, span.y + 1});
        c = right + 1;
      }
    }
  } else {
    for (std::int32_t yy = 0; yy < h; ++yy) {
      const std::uint32_t rowStart = g.Index(0, yy);
      for (std::int32_t xx = 0; xx < w; ++xx)
        if (matchesAt(rowStart + std::uint32_t(xx))) {
          mask[rowStart + std::uint32_t(xx)] = 255;
          Include(box, xx, xx, yy);
        }
    }
  }

  if (closeGaps)
    GrowRegion(mask, g, gap, box, s.frontier, s.next, [&](std::int32_t xx, std::int32_t yy) { return matches.Test(xx, yy); });
  GrowRegion(mask, g, options.grow, box, s.frontier, s.next, [](std::int32_t, std::int32_t) { return true; });

  if (box.Empty()) return false;
  if (!options.soften) {
    rect = box;
    return true;
  }

  // Soften reads the 3 x 3 neighbourhood from a copy of the box grown by two pixels.
  const PixelRect soft{std::max(box.x0 - 1, 0), std::max(box.y0 - 1, 0), std::min(box.x1 + 1, w - 1),
                       std::min(box.y1 + 1, h - 1)};
  const PixelRect src{std::max(soft.x0 - 1, 0), std::max(soft.y0 - 1, 0), std::min(soft.x1 + 1, w - 1),
                      std::min(soft.y1 + 1, h - 1)};
  const std::int32_t sw = src.x1 - src.x0 + 1, sh = src.y1 - src.y0 + 1;
  s.softCopy.resize(std::size_t(sw) * std::size_t(sh));
  for (std::int32_t yy = 0; yy < sh; ++yy)
    std::memcpy(s.softCopy.data() + std::size_t(yy) * std::size_t(sw), mask.data() + g.Index(src.x0, src.y0 + yy),
                std::size_t(sw));
  for (std::int32_t yy = soft.y0; yy <= soft.y1; ++yy)
    for (std::int32_t xx = soft.x0; xx <= soft.x1; ++xx) {
      std::uint32_t sum = 0;
      for (std::int32_t ny = std::max(yy - 1, src.y0); ny <= std::min(yy + 1, src.y1); ++ny)
        for (std::int32_t nx = std::max(xx - 1, src.x0); nx <= std::min(xx + 1, src.x1); ++nx)
          sum += s.softCopy[std::size_t(ny - src.y0) * std::size_t(sw) + std::size_t(nx - src.x0)];
      mask[g.Index(xx, yy)] = std::uint8_t(sum / 9);
    }
  rect = soft;
  return true;
}

}  // namespace velmo
