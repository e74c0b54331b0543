#pragma once
// Builds small GIF files byte by byte for reader tests: any screen, colour tables, image
// rectangles, disposal methods, transparency, interlacing and LZW code sizes, with pixels and
// colours written as characters so a test reads like a picture.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/gif_lzw.h"

namespace velmo::testing {

// One letter per colour, so tables and expected frames can be written as strings.
struct GifLetter {
  char letter;
  std::uint8_t r, g, b;
};
inline constexpr GifLetter kGifLetters[] = {
    {'R', 255, 0, 0},   {'G', 0, 255, 0},   {'B', 0, 0, 255},     {'Y', 255, 255, 0},
    {'C', 0, 255, 255}, {'M', 255, 0, 255}, {'W', 255, 255, 255}, {'K', 0, 0, 0},
};

// The colour of a letter; grey 128 for letters outside the list.
inline void GifLetterRgb(char letter, std::uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 128;
  for (const GifLetter& l : kGifLetters)
    if (l.letter == letter) {
      rgb[0] = l.r;
      rgb[1] = l.g;
      rgb[2] = l.b;
    }
}

// The letter of an RGBA pixel: '.' when transparent, '?' for a colour outside the list.
inline char GifPixelLetter(const std::uint8_t* rgba) {
  if (rgba[3] == 0) return '.';
  if (rgba[3] != 255) return '~';
  for (const GifLetter& l : kGifLetters)
    if (l.r == rgba[0] && l.g == rgba[1] && l.b == rgba[2]) return l.letter;
  return '?';
}

struct GifImagePlan {
  int left = 0, top = 0, width = 0, height = 0;
  // Colour indices in display order, one character each: '0'...'9', then 'a'...'z' for 10...35.
  std::string pixels;
  std::vector<std::uint8_t> indices;  // used instead of `pixels` when not empty
  int disposal = 0;
  int transparent = -1;  // -1: no transparent colour
  int delay = 0;         // hundredths of a second
  bool control = true;   // false: no graphic control extension before the image
  std::string localTable;  // letters; empty: none
  bool interlaced = false;
  int minCodeSize = 0;  // 0: the smallest that holds the table's indices (at least 2)
};

struct GifPlan {
  int width = 0, height = 0;
  std::string globalTable;  // letters; padded with black to a power of two; empty: none
  int background = 0;
  std::vector<GifImagePlan> images;
};

inline int GifTableBits(std::size_t entries) {
  int bits = 1;
  while ((std::size_t{1} << bits) < entries) ++bits;
  return bits;
}

inline void AppendGifTable(std::vector<std::uint8_t>& out, const std::string& letters) {
  const int bits = GifTableBits(letters.size());
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    std::uint8_t rgb[3] = {0, 0, 0};
    if (i < letters.size()) GifLetterRgb(letters[i], rgb);
    out.insert(out.end(), rgb, rgb + 3);
  }
}

inline std::uint8_t GifIndexOf(char c) { return std::uint8_t(c <= '9' ? c - '0' : c - 'a' + 10); }

// Stream order of an image's rows: top to bottom, or the four interlace passes.
inline std::vector<int> GifRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = starts[p]; y < height; y += steps[p]) rows.push_back(y);
  return rows;
}

inline void PutU16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

inline std::vector<std::uint8_t> BuildGif(const GifPlan& plan) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutU16(out, plan.width);
  PutU16(out, plan.height);
  const int globalBits = GifTableBits(plan.globalTable.size());
  out.push_back(plan.globalTable.empty() ? 0x70 : std::uint8_t(0xF0 | (globalBits - 1)));
  out.push_back(std::uint8_t(plan.background));
  out.push_back(0);
  if (!plan.globalTable.empty()) AppendGifTable(out, plan.globalTable);
  GifLzwEncoder lzw;
  for (const GifImagePlan& image : plan.images) {
    if (image.control) {
      out.insert(out.end(), {0x21, 0xF9, 0x04});
      out.push_back(std::uint8_t((image.disposal << 2) | (image.transparent >= 0 ? 1 : 0)));
      PutU16(out, image.delay);
      out.push_back(std::uint8_t(image.transparent >= 0 ? image.transparent : 0));
      out.push_back(0);
    }
    out.push_back(0x2C);
    PutU16(out, image.left);
    PutU16(out, image.top);
    PutU16(out, image.width);
    PutU16(out, image.height);
    const int localBits = GifTableBits(image.localTable.size());
    std::uint8_t packed = image.interlaced ? 0x40 : 0x00;
    if (!image.localTable.empty()) packed |= std::uint8_t(0x80 | (localBits - 1));
    out.push_back(packed);
    if (!image.localTable.empty()) AppendGifTable(out, image.localTable);
    const std::string& table = image.localTable.empty() ? plan.globalTable : image.localTable;
    const int codeSize = image.minCodeSize ? image.minCodeSize : std::max(2, GifTableBits(table.size()));
    std::vector<std::uint8_t> indices;
    for (int y : GifRowOrder(image.height, image.interlaced))
      for (int x = 0; x < image.width; ++x) {
        const std::size_t at = std::size_t(y) * std::size_t(image.width) + std::size_t(x);
        if (!image.indices.empty())
          indices.push_back(at < image.indices.size() ? image.indices[at] : 0);
        else
          indices.push_back(at < image.pixels.size() ? GifIndexOf(image.pixels[at]) : 0);
      }
    out.push_back(std::uint8_t(codeSize));
    lzw.Encode(indices.data(), indices.size(), out, codeSize);
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

// A w x h screen with a 2-entry global table and `frames` full-screen images with no pixel data
// (each ends at once, so the screen stays as it was); with `restore` each image asks for
// disposal 3, which makes the decoder save the rectangle it covers. 20 bytes plus 12 a frame
// (20 with `restore`).
inline std::vector<std::uint8_t> EmptyFramesGif(int width, int height, std::size_t frames, bool restore = false) {
  const auto w0 = std::uint8_t(width), w1 = std::uint8_t(width >> 8);
  const auto h0 = std::uint8_t(height), h1 = std::uint8_t(height >> 8);
  std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', w0, w1, h0, h1, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (std::size_t i = 0; i < frames; ++i) {
    if (restore) b.insert(b.end(), {0x21, 0xF9, 0x04, 3 << 2, 0, 0, 0, 0x00});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, w0, w1, h0, h1, 0x00, 0x02, 0x00});
  }
  b.push_back(0x3B);
  return b;
}

}  // namespace velmo::testing
