#include "yuv420_frame.h"

#include <cmath>
#include <cstring>

namespace moviq {
namespace {

// BT.709 luma weights; limited range scales luma by 219/255 and colour differences by 224/255.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1.0 - kKr - kKb;
constexpr int kShift = 16;  // coefficients in 1/65536ths

constexpr std::int32_t Fixed(double v) { return std::int32_t(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5)); }
constexpr double kY = 219.0 / 255.0, kC = 224.0 / 255.0;
constexpr std::int32_t kYr = Fixed(kKr * kY), kYg = Fixed(kKg * kY), kYb = Fixed(kKb * kY);
// U = (B - Y') / (2 (1 - Kb)), V = (R - Y') / (2 (1 - Kr)), with Y' = Kr R + Kg G + Kb B.
constexpr std::int32_t kUr = Fixed(-kKr / (2 * (1 - kKb)) * kC), kUg = Fixed(-kKg / (2 * (1 - kKb)) * kC),
                       kUb = Fixed(0.5 * kC);
constexpr std::int32_t kVr = Fixed(0.5 * kC), kVg = Fixed(-kKg / (2 * (1 - kKr)) * kC),
                       kVb = Fixed(-kKb / (2 * (1 - kKr)) * kC);

// Offsets with the rounding half folded in.
constexpr std::int32_t kYOffset = (16 << kShift) + (1 << (kShift - 1));
// Chroma works on sums of four pixels: two more bits to shift away.
constexpr std::int32_t kCOffset = (128 << (kShift + 2)) + (1 << (kShift + 1));

inline std::uint8_t Luma(const std::uint8_t* p) {
  return std::uint8_t((kYr * p[0] + kYg * p[1] + kYb * p[2] + kYOffset) >> kShift);
}

struct Chroma {
  std::uint8_t u, v;
};

// From the sums of the four pixels' channels; an arithmetic shift of the non-negative total.
inline Chroma ChromaOfSums(std::int32_t r, std::int32_t g, std::int32_t b) {
  return {std::uint8_t((kUr * r + kUg * g + kUb * b + kCOffset) >> (kShift + 2)),
          std::uint8_t((kVr * r + kVg * g + kVb * b + kCOffset) >> (kShift + 2))};
}

}  // namespace

bool RgbaToYuv420Bt709(const std::uint8_t* rgba, std::int32_t width, std::int32_t height, std::int32_t stride,
                       std::vector<std::uint8_t>& out) {
  if (!rgba || width < 2 || height < 2 || width % 2 || height % 2 || stride < width * 4) return false;
  const std::size_t w = std::size_t(width), h = std::size_t(height), cw = w / 2;
  out.resize(Yuv420Bytes(width, height));
  std::uint8_t* yPlane = out.data();
  std::uint8_t* uPlane = yPlane + w * h;
  std::uint8_t* vPlane = uPlane + cw * (h / 2);
  // The last pixel converted, by value: a frame is mostly paper of one colour, whose blocks of
  // four equal pixels take the values worked out once.
  std::uint32_t lastPixel = 0;
  std::uint8_t lastY = Luma(reinterpret_cast<const std::uint8_t*>(&lastPixel));
  Chroma lastC = ChromaOfSums(0, 0, 0);
  for (std::size_t y = 0; y < h; y += 2) {
    const std::uint8_t* row0 = rgba + y * std::size_t(stride);
    const std::uint8_t* row1 = row0 + std::size_t(stride);
    std::uint8_t* y0 = yPlane + y * w;
    std::uint8_t* y1 = y0 + w;
    std::uint8_t* u = uPlane + (y / 2) * cw;
    std::uint8_t* v = vPlane + (y / 2) * cw;
    // Two rows the same as the two above: their planes' rows are too.
    if (y >= 2 && std::memcmp(row0, row0 - 2 * std::size_t(stride), w * 4) == 0 &&
        std::memcmp(row1, row1 - 2 * std::size_t(stride), w * 4) == 0) {
      std::memcpy(y0, y0 - 2 * w, 2 * w);
      std::memcpy(u, u - cw, cw);
      std::memcpy(v, v - cw, cw);
      continue;
    }
    for (std::size_t x = 0; x < w; x += 2) {
      const std::uint8_t* a = row0 + x * 4;
      const std::uint8_t* c = row1 + x * 4;
      std::uint32_t pa, pb, pc, pd;
      std::memcpy(&pa, a, 4);
      std::memcpy(&pb, a + 4, 4);
      std::memcpy(&pc, c, 4);
      std::memcpy(&pd, c + 4, 4);
      // Alpha plays no part: it is masked off before the pixels are compared.
      const std::uint32_t rgb = 0x00FFFFFFu;
      if (((pa ^ pb) & rgb) == 0 && ((pa ^ pc) & rgb) == 0 && ((pa ^ pd) & rgb) == 0) {
        if (((pa ^ lastPixel) & rgb) != 0) {
          lastPixel = pa;
          lastY = Luma(a);
          lastC = ChromaOfSums(4 * a[0], 4 * a[1], 4 * a[2]);
        }
        y0[x] = y0[x + 1] = y1[x] = y1[x + 1] = lastY;
        u[x / 2] = lastC.u;
        v[x / 2] = lastC.v;
        continue;
      }
      y0[x] = Luma(a);
      y0[x + 1] = Luma(a + 4);
      y1[x] = Luma(c);
      y1[x + 1] = Luma(c + 4);
      const Chroma ch = ChromaOfSums(a[0] + a[4] + c[0] + c[4], a[1] + a[5] + c[1] + c[5], a[2] + a[6] + c[2] + c[6]);
      u[x / 2] = ch.u;
      v[x / 2] = ch.v;
    }
  }
  return true;
}

}  // namespace moviq
