/*
 * Reduces an image to at most 256 colours. Quantize counts pixels by 18-bit key, splits the box
 * holding the most pixels near its median until 256 boxes exist or none can be split, averages
 * each box into the table and maps the pixels to box numbers. lookup_ first maps a key to its
 * entry, later to its box, and must be all -1 again when Quantize returns.
 */
#include "io/gif_quantizer.h"

#include <algorithm>
#include <cstring>

namespace velmo {
namespace {

constexpr std::uint32_t kKeyCount = 262144;

inline int Channel(std::uint32_t key, int c) { return int((key >> (12 - 6 * c)) & 63); }

}  // namespace

GifQuantizer::GifQuantizer() : lookup_(kKeyCount, -1) {}

int GifQuantizer::Quantize(const Image& image, std::vector<std::uint8_t>& indices, std::uint8_t table[768]) {
  std::memset(table, 0, 768);
  entries_.clear();
  boxes_.clear();
  const std::size_t pixels = image.PixelCount();
  indices.resize(pixels);
  if (pixels == 0) return 0;

  // Histogram in order of first appearance, walking the rows from the top left.
  const std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    const std::uint32_t key = GifColourKey(p);
    std::int32_t at = lookup_[key];
    if (at < 0) {
      at = std::int32_t(entries_.size());
      lookup_[key] = at;
      entries_.push_back({key, 0, {0, 0, 0}});
    }
    Entry& e = entries_[std::size_t(at)];
    ++e.count;
    e.sum[0] += p[0];
    e.sum[1] += p[1];
    e.sum[2] += p[2];
  }

  boxes_.push_back({0, std::uint32_t(entries_.size()), std::uint64_t(pixels)});
  while (boxes_.size() < 256) {
    std::size_t chosen = boxes_.size();
    for (std::size_t b = 0; b < boxes_.size(); ++b) {
      if (boxes_[b].end - boxes_[b].begin < 2) continue;
      if (chosen == boxes_.size() || boxes_[b].pixels > boxes_[chosen].pixels) chosen = b;
    }
    if (chosen == boxes_.size()) break;
    // This reference may dangle once push_back reallocates boxes_, so the box is shrunk before the
    // upper half is added.
    Box& box = boxes_[chosen];
    int lo[3] = {63, 63, 63}, hi[3] = {0, 0, 0};
    for (std::uint32_t i = box.begin; i < box.end; ++i)
      for (int c = 0; c < 3; ++c) {
        const int v = Channel(entries_[i].key, c);
        lo[c] = std::min(lo[c], v);
        hi[c] = std::max(hi[c], v);
      }
    int axis = 0;  // red wins ties, then green
    for (int c = 1; c < 3; ++c)
      if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
    // Sorting makes the entry numbers in lookup_ stale; the averaging loop replaces them with box
    // numbers.
    std::sort(entries_.begin() + box.begin, entries_.begin() + box.end,
              [axis](const Entry& a, const Entry& b) { return Channel(a.key, axis) < Channel(b.key, axis); });
    // Both halves keep at least one entry. Counts of 5, 1, 1, 1 give half 4, so the first entry
    // alone forms the lower box with 5 pixels and the upper gets 3.
    const std::uint64_t half = box.pixels / 2;
    std::uint64_t lower = 0;
    std::uint32_t split = box.begin;
    while (split < box.end - 1 && lower < half) lower += entries_[split++].count;
    const Box upper{split, box.end, box.pixels - lower};
    box.end = split;
    box.pixels = lower;
    boxes_.push_back(upper);
  }

  for (std::size_t b = 0; b < boxes_.size(); ++b) {
    std::uint64_t sum[3] = {0, 0, 0};
    const std::uint64_t n = boxes_[b].pixels;
    for (std::uint32_t i = boxes_[b].begin; i < boxes_[b].end; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += entries_[i].sum[c];
      lookup_[entries_[i].key] = std::int32_t(b);
    }
    // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 3. n is at least 1, as each
    // entry holds a pixel.
    for (int c = 0; c < 3; ++c) table[3 * b + std::size_t(c)] = std::uint8_t((sum[c] + n / 2) / n);
  }

  p = image.pixels.data();
  std::uint8_t* out = indices.data();
  for (std::size_t i = 0; i < pixels; ++i, p += 4) out[i] = std::uint8_t(lookup_[GifColourKey(p)]);

  for (const Entry& e : entries_) lookup_[e.key] = -1;  // ready for the next frame
  return int(boxes_.size());
}

}  // namespace velmo
