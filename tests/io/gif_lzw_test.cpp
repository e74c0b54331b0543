#include "io/gif_lzw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Decodes a whole stream; `status` is what ended it.
Bytes DecodeAll(int minCodeSize, const Bytes& data, Status& status) {
  GifLzwDecoder lzw;
  Bytes out;
  status = lzw.Begin(minCodeSize, data.data(), data.size());
  const std::uint8_t* run = nullptr;
  std::size_t length = 0;
  while (status == kOk && (status = lzw.Next(run, length)) == kOk) out.insert(out.end(), run, run + length);
  return out;
}

// Packs codes of the widths a decoder expects, for streams our encoder would never write. Each
// code after the first since a clear makes an entry; the width grows once the next free code
// needs another bit, and stays at 12 when the table is full.
class CodeWriter {
 public:
  explicit CodeWriter(int minCodeSize) : clear_(1u << minCodeSize), first_(minCodeSize + 1) { Reset(); }
  void Code(std::uint32_t code) {
    bits_ |= std::uint64_t(code) << count_;
    count_ += width_;
    while (count_ >= 8) {
      bytes_.push_back(std::uint8_t(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
    if (code == clear_) return Reset();
    if (started_ && next_ < 4096 && ++next_ == (1u << width_) && width_ < 12) ++width_;
    started_ = true;
  }
  // The data as sub-blocks of at most 255 bytes, without the terminator.
  Bytes SubBlocks() {
    Bytes all = bytes_;
    if (count_ > 0) all.push_back(std::uint8_t(bits_));
    Bytes out;
    for (std::size_t i = 0; i < all.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, all.size() - i);
      out.push_back(std::uint8_t(n));
      out.insert(out.end(), all.begin() + std::ptrdiff_t(i), all.begin() + std::ptrdiff_t(i + n));
    }
    return out;
  }
  std::uint32_t next() const { return next_; }
  int width() const { return width_; }

 private:
  void Reset() {
    width_ = first_;
    next_ = clear_ + 2;
    started_ = false;
  }
  std::uint32_t clear_;
  int first_;
  int width_ = 0;
  std::uint32_t next_ = 0;
  bool started_ = false;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  Bytes bytes_;
};

Bytes Noise(std::size_t count, int values, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(count);
  for (auto& v : out) v = std::uint8_t(rng() % unsigned(values));
  return out;
}

TEST(GifLzw, DecoderReadsBackWhatTheEncoderWrote) {
  Bytes ramp(3000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = std::uint8_t(i / 7 % 4);
  const struct {
    const char* name;
    int minCodeSize;
    Bytes indices;
  } cases[] = {
      {"nothing", 8, {}},
      {"one index", 8, {200}},
      {"long run: KwKwK codes", 8, Bytes(20000, 7)},
      {"256-value noise: the table fills and clears", 8, Noise(30000, 256, 1)},
      {"4 values at code size 2", 2, Noise(9000, 4, 2)},
      {"short runs at code size 2", 2, ramp},
      {"16 values at code size 4", 4, Noise(12000, 16, 3)},
      {"highest index at code size 3", 3, Bytes(50, 7)},
  };
  for (const auto& c : cases) {
    GifLzwEncoder encoder;
    Bytes data;
    encoder.Encode(c.indices.data(), c.indices.size(), data, c.minCodeSize);
    Status status = kOk;
    EXPECT_EQ(DecodeAll(c.minCodeSize, data, status), c.indices) << c.name;
    EXPECT_EQ(status, kStatusUnavailable) << c.name;  // the end code
  }
}

TEST(GifLzw, FullTableKeepsTwelveBitCodesUntilAClear) {
  // Other encoders leave a full table in use instead of clearing it at once.
  CodeWriter w(2);
  Bytes expected;
  w.Code(4);
  while (w.next() < 4096) {
    const std::uint32_t root = std::uint32_t(expected.size() % 3);
    w.Code(root);
    expected.push_back(std::uint8_t(root));
  }
  ASSERT_EQ(w.width(), 12);
  w.Code(6);  // entry 6 is the first two roots: 0 1
  w.Code(6);
  expected.insert(expected.end(), {0, 1, 0, 1});
  w.Code(4);  // a clear drops the table back to 3-bit codes
  w.Code(3);
  w.Code(3);
  w.Code(6);  // 3 3
  expected.insert(expected.end(), {3, 3, 3, 3});
  w.Code(5);
  Status status = kOk;
  EXPECT_EQ(DecodeAll(2, w.SubBlocks(), status), expected);
  EXPECT_EQ(status, kStatusUnavailable);
}

TEST(GifLzw, MalformedStreamsStopWithAStatusAndKeepWhatCameBefore) {
  const auto stream = [](std::initializer_list<std::uint32_t> codes) {
    CodeWriter w(2);
    for (std::uint32_t c : codes) w.Code(c);
    return w.SubBlocks();
  };
  // Streams that stop without an end code end on a byte boundary, so no padding bits can be
  // read as one more code: 4 codes of 3 bits and one of 4.
  Bytes cutSubBlock = stream({4, 1, 2, 3, 0});
  cutSubBlock[0] = 40;  // promises 40 bytes where 2 follow
  const struct {
    const char* name;
    int minCodeSize;
    Bytes data;
    Bytes decoded;
    Status status;
  } cases[] = {
      {"code past the table", 2, stream({4, 1, 2, 3, 9, 0, 5}), {1, 2, 3}, kStatusBadFormat},
      {"KwKwK code right after a clear", 2, stream({4, 1, 4, 6, 5}), {1}, kStatusBadFormat},
      {"data starts with an entry code", 2, stream({7, 1, 5}), {}, kStatusBadFormat},
      {"no end code", 2, stream({4, 1, 2, 3, 0}), {1, 2, 3, 0}, kStatusUnavailable},
      {"sub-block cut off", 2, cutSubBlock, {1, 2, 3, 0}, kStatusUnavailable},
      {"codes after the end code", 2, stream({4, 1, 5, 2, 3}), {1}, kStatusUnavailable},
      {"no data", 2, {}, {}, kStatusUnavailable},
      {"zero-length first sub-block", 2, {0, 5, 1, 2}, {}, kStatusUnavailable},
      {"minimum code size 0", 0, stream({4, 1, 5}), {}, kStatusBadFormat},
      {"minimum code size 9", 9, stream({4, 1, 5}), {}, kStatusBadFormat},
  };
  for (const auto& c : cases) {
    Status status = kOk;
    EXPECT_EQ(DecodeAll(c.minCodeSize, c.data, status), c.decoded) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(GifLzw, FailureIsStickyAndExplained) {
  CodeWriter w(2);
  for (std::uint32_t c : {4u, 1u, 7u}) w.Code(c);  // 7: one past the next free code, 6
  const Bytes data = w.SubBlocks();
  GifLzwDecoder lzw;
  ASSERT_EQ(lzw.Begin(2, data.data(), data.size()), kOk);
  const std::uint8_t* run = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(lzw.Next(run, length), kOk);
  EXPECT_EQ(lzw.Next(run, length), kStatusBadFormat);
  EXPECT_EQ(lzw.Next(run, length), kStatusBadFormat);
  EXPECT_EQ(length, 0u);
  EXPECT_NE(std::string(lzw.Error()), "");
}

}  // namespace
}  // namespace velmo
