/*
 * Decodes a GIF held in memory onto one RGBA screen that successive images are painted on. Begin
 * checks the header and leaves pos_ after the global table. NextFrame then undoes the previous
 * image as its disposal asks, walks the blocks from pos_ to the next image and has DrawImage paint
 * it with indices pulled from the LZW decoder. The disposal and clipped rectangle of the image
 * just drawn wait in pendingDisposal_ and pendingRect_ for the following call. A failure lasts
 * until Begin resets the state.
 */
#include "io/gif_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "model/image.h"

namespace velmo {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;

// Little-endian, as GIF stores its 16-bit fields: 0x40 0x01 reads as 320.
int ReadU16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Bit 7 says a table is present and the low three bits give its size: 0xF7 means 256 entries, 0x80
// means 2, 0x70 none.
int TableEntries(std::uint8_t packed) { return (packed & 0x80) ? 1 << ((packed & 7) + 1) : 0; }

struct Pass {
  std::int32_t start, step;
};
// Row order of an interlaced image: 10 rows arrive as 0 8, then 4, then 2 6, then 1 3 5 7 9.
constexpr Pass kInterlacedPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
constexpr Pass kSinglePass[] = {{0, 1}};

}  // namespace

GifDecoder::GifDecoder() : lzw_(std::make_unique<GifLzwDecoder>()) {}

Status GifDecoder::Fail(std::string message) {
  failed_ = true;
  error_ = std::move(message);
  return kStatusBadFormat;
}

Status GifDecoder::Begin(const std::uint8_t* bytes, std::size_t count, std::uint64_t indexBudget) {
  bytes_ = bytes;
  count_ = bytes ? count : 0;
  pos_ = 0;
  width_ = height_ = 0;
  globalTable_ = nullptr;
  globalTableSize_ = 0;
  background_ = 0;
  budgetLeft_ = indexBudget;
  framesDone_ = 0;
  delayMs_ = 0;
  pendingDisposal_ = 0;
  pendingRect_ = Rect{};
  screen_.clear();
  saved_.clear();
  failed_ = false;
  error_.clear();

  // The signature and screen descriptor take 13 bytes, so the fixed offsets below stay inside the
  // data and count_ - pos_ cannot wrap. Null input has count_ 0 and fails here.
  if (count_ < 13 || std::memcmp(bytes_, "GIF8", 4) != 0) return Fail("not a GIF header");
  width_ = ReadU16(bytes_ + 6);
  height_ = ReadU16(bytes_ + 8);
  if (width_ == 0 || height_ == 0) return Fail("empty logical screen");
  if (std::uint64_t(width_) * std::uint64_t(height_) * 4 > kMaxImageBytes) return Fail("logical screen too large");
  globalTableSize_ = TableEntries(bytes_[10]);
  background_ = bytes_[11];
  pos_ = 13;
  if (std::size_t(globalTableSize_) * 3 > count_ - pos_) return Fail("global colour table cut off");
  if (globalTableSize_ > 0) globalTable_ = bytes_ + pos_;
  pos_ += std::size_t(globalTableSize_) * 3;
  return kOk;
}

// NextFrame runs this before it looks for another image, so the screen can change even when none
// follows: a caller must use Rgba() before asking again. Clearing the pending values first keeps a
// repeated call from undoing twice.
void GifDecoder::Dispose() {
  const Rect r = pendingRect_;
  const int disposal = pendingDisposal_;
  pendingDisposal_ = 0;
  pendingRect_ = Rect{};
  if (r.Empty() || (disposal != 2 && disposal != 3)) return;
  const std::size_t rowBytes = std::size_t(r.x1 - r.x0) * 4;
  if (disposal == 3 && saved_.size() != rowBytes * std::size_t(r.y1 - r.y0)) return;  // saved with the rect
  for (std::int32_t y = r.y0; y < r.y1; ++y) {
    std::uint8_t* row = screen_.data() + (std::size_t(y) * std::size_t(width_) + std::size_t(r.x0)) * 4;
    if (disposal == 2)
      std::memset(row, 0, rowBytes);
    else
      std::memcpy(row, saved_.data() + std::size_t(y - r.y0) * rowBytes, rowBytes);
  }
}

Status GifDecoder::NextFrame() {
  if (failed_) return kStatusBadFormat;
  if (bytes_ == nullptr) return Fail("decoder not started");
  Dispose();

  // The graphic control extension in force for the next image.
  int disposal = 0;
  int transparent = -1;
  std::int32_t delay = 0;
  ImageHeader image;
  for (;;) {
    if (pos_ >= count_ || bytes_[pos_] == kTrailer) return kStatusUnavailable;
    const std::uint8_t block = bytes_[pos_];
    if (block == kExtension) {
      if (count_ - pos_ < 3) return kStatusUnavailable;
      const std::size_t body = pos_ + 2;  // first sub-block's length byte
      if (bytes_[pos_ + 1] == kGraphicControl && bytes_[body] >= 4 && count_ - body > 5) {
        // Bits 2 to 4 hold the disposal and bit 0 says whether the transparent index counts: 0x09
        // gives disposal 2 with a transparent colour.
        const std::uint8_t packed = bytes_[body + 1];
        disposal = (packed >> 2) & 7;
        delay = ReadU16(bytes_ + body + 2) * 10;
        transparent = (packed & 1) ? bytes_[body + 4] : -1;
      }
      pos_ = body;
      if (!SkipGifSubBlocks(bytes_, count_, pos_)) return kStatusUnavailable;
      continue;
    }
    if (block != kImage) return kStatusUnavailable;
    if (count_ - pos_ < 10) return kStatusUnavailable;
    const std::uint8_t* d = bytes_ + pos_;
    image.left = ReadU16(d + 1);
    image.top = ReadU16(d + 3);
    image.width = ReadU16(d + 5);
    image.height = ReadU16(d + 7);
    image.interlaced = (d[9] & 0x40) != 0;
    // The rest is measured in locals; pos_ moves only once the data is known to reach its
    // terminator, so a cut-off image is not drawn in part.
    std::size_t at = pos_ + 10;
    const int localEntries = TableEntries(d[9]);
    if (std::size_t(localEntries) * 3 > count_ - at) return kStatusUnavailable;
    if (localEntries > 0) {
      image.table = bytes_ + at;
      image.tableSize = localEntries;
    } else {
      image.table = globalTable_;
      image.tableSize = globalTableSize_;
    }
    at += std::size_t(localEntries) * 3;
    if (count_ - at < 2) return kStatusUnavailable;
    image.minCodeSize = bytes_[at];
    image.data = bytes_ + at + 1;
    std::size_t end = at + 1;
    if (!SkipGifSubBlocks(bytes_, count_, end)) return kStatusUnavailable;
    image.dataBytes = end - (at + 1);
    pos_ = end;
    break;
  }

  if (framesDone_ == 0) {
    // A GIF that gives its first image a transparent colour expects to be seen over something;
    // otherwise the screen shows the background colour where that image does not reach. A
    // background index past the table means its last entry, as ImageMagick reads it.
    screen_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
    if (transparent < 0 && globalTable_ != nullptr) {
      const std::uint8_t* rgb = globalTable_ + std::size_t(std::min(background_, globalTableSize_ - 1)) * 3;
      for (std::size_t i = 0; i < screen_.size(); i += 4) {
        screen_[i] = rgb[0];
        screen_[i + 1] = rgb[1];
        screen_[i + 2] = rgb[2];
        screen_[i + 3] = 255;
      }
    }
  }

  Palette palette;
  for (auto& entry : palette.rgba) entry = {0, 0, 0, 255};
  for (int i = 0; i < image.tableSize; ++i) {
    const std::uint8_t* rgb = image.table + std::size_t(i) * 3;
    palette.rgba[i] = {rgb[0], rgb[1], rgb[2], 255};
  }
  // Must follow the table copy, which would otherwise overwrite the zero alpha that DrawImage
  // skips.
  if (transparent >= 0) palette.rgba[transparent] = {0, 0, 0, 0};

  Rect rect;
  // On a screen 100 wide, an image at left 90 with width 20 gives 90 to 100; one at left 120 gives
  // 100 to 100, which is empty. Such an image is not decoded but still counts as a frame.
  rect.x0 = std::min(image.left, width_);
  rect.y0 = std::min(image.top, height_);
  rect.x1 = std::min(image.left + image.width, width_);
  rect.y1 = std::min(image.top + image.height, height_);
  // Has to happen after Dispose has settled the previous image and before DrawImage paints over
  // these pixels.
  if (disposal == 3 && !rect.Empty()) {
    const std::size_t rowBytes = std::size_t(rect.x1 - rect.x0) * 4;
    saved_.resize(rowBytes * std::size_t(rect.y1 - rect.y0));
    for (std::int32_t y = rect.y0; y < rect.y1; ++y)
      std::memcpy(saved_.data() + std::size_t(y - rect.y0) * rowBytes,
                  screen_.data() + (std::size_t(y) * std::size_t(width_) + std::size_t(rect.x0)) * 4, rowBytes);
  }
  if (!rect.Empty()) {
    const Status drawn = DrawImage(image, palette);
    if (drawn != kOk) return drawn;
  }
  pendingDisposal_ = disposal;
  pendingRect_ = rect;
  delayMs_ = delay;
  ++framesDone_;
  return kOk;
}

// Draws the image's indices in stream order onto the screen. Only called for an image that
// reaches the screen, so left < width_ and top < height_.
Status GifDecoder::DrawImage(const ImageHeader& image, const Palette& palette) {
  GifLzwDecoder& lzw = *lzw_;
  if (lzw.Begin(image.minCodeSize, image.data, image.dataBytes) != kOk)
    return Fail("image " + std::to_string(framesDone_ + 1) + ": " + lzw.Error());

  const Pass* passes = image.interlaced ? kInterlacedPasses : kSinglePass;
  const int passCount = image.interlaced ? 4 : 1;
  int lastPass = 0;  // the last pass that holds a row
  while (lastPass + 1 < passCount && passes[lastPass + 1].start < image.height) ++lastPass;
  const std::int32_t visibleWidth = std::min(image.width, width_ - image.left);
  int pass = 0;
  std::int32_t y = 0;  // row within the image
  std::int32_t x = 0;
  for (;;) {
    const std::uint8_t* run = nullptr;
    std::size_t length = 0;
    const Status got = lzw.Next(run, length);
    if (got == kStatusUnavailable) return kOk;  // data ended early: the rest stays undrawn
    if (got != kOk) return Fail("image " + std::to_string(framesDone_ + 1) + ": " + lzw.Error());
    // Indices that fall outside the screen are charged too. Testing before subtracting keeps the
    // unsigned budget from wrapping.
    if (length > budgetLeft_) return Fail("images reach far outside the screen");
    budgetLeft_ -= length;
    while (length > 0) {
      // One run may span several rows, so it is cut at each row's end. The image has a width above
      // 0 here and x stays below it, so n is at least 1 and the loop advances.
      const std::int32_t n = std::int32_t(std::min<std::size_t>(length, std::size_t(image.width - x)));
      const std::int32_t screenY = image.top + y;
      if (screenY < height_ && x < visibleWidth) {
        std::uint8_t* out = screen_.data() + (std::size_t(screenY) * std::size_t(width_) +
                                              std::size_t(image.left) + std::size_t(x)) * 4;
        const std::int32_t visible = std::min(n, visibleWidth - x);
        for (std::int32_t i = 0; i < visible; ++i, out += 4) {
          const std::array<std::uint8_t, 4>& rgba = palette.rgba[run[i]];
          if (rgba[3] == 0) continue;  // the transparent colour: what lies beneath shows
          std::memcpy(out, rgba.data(), 4);
        }
      }
      run += n;
      length -= std::size_t(n);
      x += n;
      if (x < image.width) continue;
      x = 0;
      y += passes[pass].step;
      // A short interlaced image has passes without rows: with 2 rows, the passes starting at 4
      // and 2 are skipped and the last one draws row 1.
      while (y >= image.height) {
        if (++pass == passCount) return kOk;  // every row drawn; the data's rest is ignored
        y = passes[pass].start;
      }
      // Every row still to come lies below the screen.
      if (pass == lastPass && image.top + y >= height_) return kOk;
    }
  }
}

// Succeeds only if another length byte follows each non-empty block: 2 a b 0 ends with pos at 4,
// while 2 a b alone fails because 0 + 1 + 2 reaches the count of 3. On failure pos stays at the
// block that did not fit.
bool SkipGifSubBlocks(const std::uint8_t* b, std::size_t count, std::size_t& pos) {
  for (;;) {
    if (pos >= count) return false;
    const std::size_t length = b[pos];
    if (length == 0) {
      ++pos;
      return true;
    }
    if (pos + 1 + length >= count) return false;
    pos += 1 + length;
  }
}

}  // namespace velmo
