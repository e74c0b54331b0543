/*
 * Works out how many frames a title card adds before or after the film, and paints the card: the
 * embedded logo centred on a plain paper colour. The logo is decoded once and shared, scaled to
 * fit by a two-pass tent filter, then blended over the paper. When the logo can't be decoded or
 * scaled, the card is still valid, just blank.
 */
#include "editor/title_card.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/title_logo_png.h"
#include "io/png_io.h"

namespace velmo {
namespace {

// One tent pass over `lines` lines of `n` source samples into `m` destination samples; `step`
// is the distance in floats between neighbouring samples and `lineStep` between lines, so the
// same loop runs along rows and along columns.
void TentPass(const float* src, std::int32_t n, float* dst, std::int32_t m, std::int32_t lines, std::size_t srcStep,
              std::size_t srcLine, std::size_t dstStep, std::size_t dstLine) {
  const double scale = double(n) / double(m);
  // When shrinking, the tent widens to span the source samples that merge into one; when enlarging
  // it stays at 1, which gives linear interpolation.
  const double support = scale > 1.0 ? scale : 1.0;
  for (std::int32_t i = 0; i < m; ++i) {
    // Sample centres sit at half positions. Going from 100 to 50 samples, output 0 has centre 1.0
    // and support 2, so inputs 0, 1 and 2 weigh 0.75, 0.75 and 0.25.
    const double centre = (i + 0.5) * scale;
    const std::int32_t lo = std::max(std::int32_t(std::floor(centre - support)), 0);
    const std::int32_t hi = std::min(std::int32_t(std::ceil(centre + support)), n - 1);
    for (std::int32_t line = 0; line < lines; ++line) {
      double acc[4] = {0, 0, 0, 0};
      double sum = 0.0;
      for (std::int32_t k = lo; k <= hi; ++k) {
        const double d = std::fabs((k + 0.5) - centre) / support;
        if (d >= 1.0) continue;
        const double w = 1.0 - d;
        const float* s = src + std::size_t(line) * srcLine + std::size_t(k) * srcStep;
        for (int c = 0; c < 4; ++c) acc[c] += w * s[c];
        sum += w;
      }
      if (sum <= 0.0) continue;  // the output starts zeroed
      float* o = dst + std::size_t(line) * dstLine + std::size_t(i) * dstStep;
      // Dividing by the weights actually used keeps edge samples at full strength where part of
      // the tent falls outside the image.
      for (int c = 0; c < 4; ++c) o[c] = float(acc[c] / sum);
    }
  }
}

}  // namespace

std::int32_t TitleCardLength(double fps) {
  // Two seconds, rounded to the nearest frame: 23.976 gives 48. Rates outside the open range, and
  // NaN, which fails both comparisons, fall back to 48.
  if (fps > 1.0 && fps < 1000.0) return std::int32_t(fps + fps + 0.5);
  return 48;
}

std::int32_t TitleCardFramesBefore(const TitleCardSettings& s, double fps) {
  return s.on && !s.atEnd ? TitleCardLength(fps) : 0;
}

std::int32_t TitleCardFramesAfter(const TitleCardSettings& s, double fps) {
  return s.on && s.atEnd ? TitleCardLength(fps) : 0;
}

const Image& LogoImage() {
  // A function-local static: C++ guarantees one thread-safe initialisation.
  static const Image logo = [] {
    Image img;
    // A failed decode leaves a default image for good, with no retry; RenderTitleCard checks for
    // zero size.
    if (DecodePng(kTitleLogoPng, kTitleLogoPngSize, img) != kOk) img = Image{};
    return img;
  }();
  return logo;
}

// Reports no status: on bad sizes or a failed resize it just returns, so callers must inspect
// `out`. `out` is resized before the source pixels are read, so the two must be different images.
void ResizeImageFiltered(const Image& source, std::int32_t w, std::int32_t h, Image& out) {
  if (source.width <= 0 || source.height <= 0 || w <= 0 || h <= 0 || source.Empty()) return;
  if (out.Resize(w, h) != kOk) return;
  const std::int32_t sw = source.width, sh = source.height;
  std::vector<float> src(source.pixels.begin(), source.pixels.end());
  std::vector<float> mid(std::size_t(w) * std::size_t(sh) * 4, 0.0f);
  std::vector<float> dst(std::size_t(w) * std::size_t(h) * 4, 0.0f);
  // Rows first, from sw to w samples, then columns, from sh to h. The second call swaps the steps
  // so that neighbouring samples are a whole row apart.
  TentPass(src.data(), sw, mid.data(), w, sh, 4, std::size_t(sw) * 4, 4, std::size_t(w) * 4);
  TentPass(mid.data(), sh, dst.data(), h, w, std::size_t(w) * 4, 4, std::size_t(w) * 4, 4);
  for (std::size_t i = 0; i < dst.size(); ++i)
    out.pixels[i] = std::uint8_t(std::clamp(dst[i] + 0.5f, 0.0f, 255.0f));
}

Status RenderTitleCard(std::int32_t W, std::int32_t H, Image& out) {
  if (W < 1 || H < 1) return kStatusInvalid;
  if (const Status s = out.Resize(W, H); s != kOk) return s;
  out.Fill(PackRgba(kPaperRed, kPaperGreen, kPaperBlue, 255));
  const Image& logo = LogoImage();
  if (logo.width == 0 || logo.height == 0) return kOk;
  const float boxW = float(W) * 0.62f, boxH = float(H) * 0.62f;
  const float fitH = float(logo.height) * boxW / float(logo.width);
  float w = boxW, h = fitH;
  // Fits the width first and switches to the height if that is too tall. On 1920 x 1080 the box is
  // 1190.4 x 669.6, so a square logo becomes 670 x 670.
  if (fitH > boxH) {
    w = float(logo.width) * boxH / float(logo.height);
    h = boxH;
  }
  // At least one pixel, because the resize does nothing for a zero size.
  const std::int32_t iw = std::max(std::int32_t(w + 0.5f), 1);
  const std::int32_t ih = std::max(std::int32_t(h + 0.5f), 1);
  Image scaled;
  ResizeImageFiltered(logo, iw, ih, scaled);
  if (scaled.Empty()) return kOk;
  const std::int32_t top = (H - ih) / 2, left = (W - iw) / 2;
  const float card[3] = {kPaperRed, kPaperGreen, kPaperBlue};
  for (std::int32_t y = 0; y < ih; ++y) {
    const std::int32_t ty = top + y;
    if (ty < 0 || ty >= H) continue;
    const std::uint8_t* s = scaled.Row(y);
    std::uint8_t* d = out.Row(ty);
    for (std::int32_t x = 0; x < iw; ++x) {
      const std::int32_t tx = left + x;
      const std::uint8_t* p = s + 4 * x;
      if (p[3] == 0 || tx < 0 || tx >= W) continue;
      // The share of paper showing through. With paper 200, alpha 128 and logo value 60, the
      // result is 99.6 + 60, stored as 160.
      const float k = 1.0f - float(p[3]) / 255.0f;
      std::uint8_t* q = d + 4 * tx;
      for (int c = 0; c < 3; ++c) {
        const float v = card[c] * k + float(p[c]);  // premultiplied "over"
        q[c] = v > 255.0f ? 255 : std::uint8_t(v + 0.5f);
      }
      q[3] = 255;
    }
  }
  return kOk;
}

}  // namespace velmo
