/*
 * Separates ink from paper by luminance. One pass estimates the paper colour from the brightest
 * large group of pixels, and the other uses such a colour, with a darkness threshold, to give each
 * pixel an alpha and take the paper's share out of its colour. The paper value is the link between
 * them: anything as bright as it becomes clear.
 */
#include "paint/line_art.h"

#include <algorithm>
#include <array>

namespace velmo {

bool AutoLineThreshold(const Image& image, std::uint32_t& paper) {
  const std::size_t n = image.PixelCount();
  if (n == 0) return false;
  std::array<std::uint64_t, 256> hist{};
  const std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) ++hist[std::size_t(Luma(p[0], p[1], p[2]))];

  // Only the bright half is searched, so a mostly dark picture cannot pass its ink off as paper.
  // On a tie the darker level wins.
  std::int32_t peak = 128;
  for (std::int32_t i = 129; i < 256; ++i)
    if (hist[std::size_t(i)] > hist[std::size_t(peak)]) peak = i;
  const std::uint64_t peakCount = hist[std::size_t(peak)];
  if (peakCount == 0 || peakCount < n / 100 + 1) return false;

  // Walks down the dark side of the peak while the next level still holds over a tenth of the
  // peak's count, so paper grain counts as paper.
  std::int32_t t = peak;
  while (t > 1 && hist[std::size_t(t - 1)] > peakCount / 10) --t;

  std::uint64_t sum[3] = {0, 0, 0}, count = 0;
  p = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    if (Luma(p[0], p[1], p[2]) < t) continue;
    sum[0] += p[0];
    sum[1] += p[1];
    sum[2] += p[2];
    ++count;
  }
  if (count == 0) return false;
  const std::int64_t mean[3] = {std::int64_t(sum[0] / count), std::int64_t(sum[1] / count),
                                std::int64_t(sum[2] / count)};
  const std::int64_t lm = Luma(std::int32_t(mean[0]), std::int32_t(mean[1]), std::int32_t(mean[2]));
  if (lm < 1) return false;
  std::uint32_t c[3];
  // Scales the mean to brightness t but keeps its tint: mean (240, 230, 210) has luma 230, so t =
  // 220 gives (229, 220, 200).
  for (int k = 0; k < 3; ++k) c[k] = std::uint32_t(std::min<std::int64_t>(mean[k] * t / lm, 255));
  paper = PackRgba(std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255);
  return true;
}

Status ExtractLineArt(const Image& source, const LineArtParams& params, Image& out, const SelectionMask* selection) {
  if (source.Empty() || source.pixels.size() != std::size_t(source.width) * std::size_t(source.height) * 4)
    return kStatusInvalid;
  const std::int32_t pc[3] = {std::int32_t(params.paper & 0xFF), std::int32_t((params.paper >> 8) & 0xFF),
                              std::int32_t((params.paper >> 16) & 0xFF)};
  const std::int32_t lp = Luma(pc[0], pc[1], pc[2]);
  if (lp <= params.threshold) return kStatusInvalid;
  const std::int64_t range = std::int64_t(lp) - params.threshold;

  // Tracing an image into itself must not clear it before it is read.
  Image aliasCopy;
  const Image* in = &source;
  if (&source == &out) {
    aliasCopy = source;
    in = &aliasCopy;
  }
  if (const Status st = out.Resize(in->width, in->height); st != kOk) return st;

  const bool clip = selection != nullptr && selection->all == 0 && selection->width == in->width &&
                    selection->height == in->height &&
                    selection->coverage.size() == std::size_t(in->width) * std::size_t(in->height);
  const std::size_t n = in->PixelCount();
  const std::uint8_t* s = in->pixels.data();
  std::uint8_t* d = out.pixels.data();
  for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
    std::int32_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = std::min(255, s[k] + (pc[k] * (255 - s[3]) + 127) / 255);
    const std::int32_t l = Luma(c[0], c[1], c[2]);
    if (l >= lp) continue;  // out was cleared by the resize
    // Alpha rises linearly as luma falls from paper to threshold. With paper 255 and threshold 64,
    // luma 160 gives (95 + 95 * 255) / 191 = 127.
    const std::int32_t a = std::int32_t(std::min<std::int64_t>(255, (range / 2 + std::int64_t(lp - l) * 255) / range));
    // Removes the paper showing through; the cap at a keeps the colour validly premultiplied.
    for (int k = 0; k < 3; ++k) d[k] = std::uint8_t(std::clamp(c[k] - (pc[k] * (255 - a) + 127) / 255, 0, a));
    d[3] = std::uint8_t(a);
    if (!clip) continue;
    const std::uint32_t cov = selection->coverage[i];
    if (cov == 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
    } else if (cov < 255) {
      for (int k = 0; k < 4; ++k) d[k] = std::uint8_t((cov * d[k] + 127) / 255);
    }
  }
  return kOk;
}

}  // namespace velmo
