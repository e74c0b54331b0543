#pragma once
// gif_decode: turns the images of a GIF into full-screen frames, one at a time, the way the file
// asks them to be shown: each image drawn at its offset over what the previous one left behind
// (its transparent colour shows what is beneath), then disposed of as its graphic control
// extension says before the next is drawn.
//
// Choices where files and readers differ (ImageMagick's "-coalesce" is the reference):
// - The screen starts as the global table's background colour, opaque, unless the first image
//   has a transparent colour or there is no global table; then it starts transparent.
// - Disposal 0, 1 and the reserved 4...7 leave the image in place; 2 clears its rectangle to
//   transparent (not to the background colour); 3 puts back what its rectangle held before.
// - A graphic control extension applies to the next image only.
// - Parts of an image outside the screen are dropped; the screen never grows.
// - An index past the colour table, or any index when there is no table, is opaque black.
// - Image data that ends early leaves the rest of the image undrawn; a code the LZW table does
//   not hold is an error.
//
// Limits: the screen may hold at most kMaxImageBytes of RGBA; the caller gives a budget of
// decoded indices for all images together, so images reaching far outside a small screen are
// refused instead of being decoded for nothing. Memory: the screen, one saved rectangle for
// disposal 3, and the LZW tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/gif_lzw.h"
#include "model/status.h"

namespace velmo {

class GifDecoder {
 public:
  GifDecoder();

  // Reads the header and the global colour table from `bytes`, which must stay unchanged while
  // frames are decoded. kStatusBadFormat (reason in Error()) when the header is not a GIF's,
  // the global table does not fit, or the screen is empty or larger than kMaxImageBytes.
  Status Begin(const std::uint8_t* bytes, std::size_t count, std::uint64_t indexBudget);

  // Decodes the next image. kOk: Rgba() holds the screen; kStatusUnavailable when the file holds
  // no further complete image (trailer, unknown block or cut-off data); kStatusBadFormat with
  // the reason in Error(). After a failure every call fails the same way.
  Status NextFrame();

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Straight-alpha RGBA, Width() x Height(), rows top to bottom.
  const std::uint8_t* Rgba() const { return screen_.data(); }
  // The last image's delay in milliseconds: hundredths of a second x 10, 0 without an extension.
  std::int32_t DelayMs() const { return delayMs_; }
  const std::string& Error() const { return error_; }

 private:
  struct Rect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // clipped to the screen; empty when x0 == x1
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
  };
  struct ImageHeader {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const std::uint8_t* table = nullptr;  // RGB triples, `tableSize` of them
    int tableSize = 0;
    int minCodeSize = 0;
    const std::uint8_t* data = nullptr;  // first sub-block's length byte
    std::size_t dataBytes = 0;           // up to and including the 0x00 terminator
  };

  struct Palette {
    std::array<std::uint8_t, 4> rgba[256];  // straight RGBA; alpha 0 only for the transparent index
  };

  Status Fail(std::string message);
  void Dispose();
  Status DrawImage(const ImageHeader& image, const Palette& palette);

  const std::uint8_t* bytes_ = nullptr;
  std::size_t count_ = 0;
  std::size_t pos_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  const std::uint8_t* globalTable_ = nullptr;
  int globalTableSize_ = 0;
  int background_ = 0;
  std::uint64_t budgetLeft_ = 0;
  std::int32_t framesDone_ = 0;
  std::int32_t delayMs_ = 0;
  int pendingDisposal_ = 0;  // the last image's disposal method, done before the next is drawn
  Rect pendingRect_;
  std::vector<std::uint8_t> screen_;
  std::vector<std::uint8_t> saved_;  // pendingRect_'s pixels before the last image, for disposal 3
  bool failed_ = false;
  std::string error_;
  std::unique_ptr<GifLzwDecoder> lzw_;
};

// Skips the data sub-blocks at `pos` up to and past their zero length byte. False when a
// sub-block reaches or passes the end of the data (the probe counts no image there either).
bool SkipGifSubBlocks(const std::uint8_t* bytes, std::size_t count, std::size_t& pos);

}  // namespace velmo
