#include "io/gif_lzw.h"

#include <algorithm>

namespace velmo {
namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

}  // namespace

GifLzwEncoder::GifLzwEncoder() { ClearTable(); }

void GifLzwEncoder::ClearTable() {
  std::fill(keys_, keys_ + kSlots, kEmpty);
  codeSize_ = 9;
  nextCode_ = 258;
}

void GifLzwEncoder::FlushBlock() {
  if (blockFill_ == 0) return;
  out_->push_back(std::uint8_t(blockFill_));
  out_->insert(out_->end(), block_, block_ + blockFill_);
  blockFill_ = 0;
}

void GifLzwEncoder::Emit(std::uint32_t code) {
  bits_ |= code << bitCount_;
  bitCount_ += codeSize_;
  while (bitCount_ >= 8) {
    block_[blockFill_++] = std::uint8_t(bits_ & 0xFF);
    if (blockFill_ == 255) FlushBlock();
    bits_ >>= 8;
    bitCount_ -= 8;
  }
}

void GifLzwEncoder::FlushBits() {
  if (bitCount_ > 0) {
    block_[blockFill_++] = std::uint8_t(bits_ & 0xFF);
    if (blockFill_ == 255) FlushBlock();
  }
  bits_ = 0;
  bitCount_ = 0;
  FlushBlock();
}

void GifLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out) {
  out_ = &out;
  ClearTable();
  bits_ = 0;
  bitCount_ = 0;
  blockFill_ = 0;
  Emit(kClear);
  if (count == 0) {
    Emit(kEnd);
    FlushBits();
    return;
  }
  std::uint32_t prefix = indices[0];
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t c = indices[i];
    const std::uint32_t key = (prefix << 8) | c;
    std::uint32_t slot = std::uint32_t((std::uint64_t(std::uint32_t(key * 0x9E3779B1u))) % kSlots);
    const std::uint32_t step = key % (kSlots - 1) + 1;
    while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + step) % kSlots;
    if (keys_[slot] == key) {
      prefix = codes_[slot];
      continue;
    }
    Emit(prefix);
    if (nextCode_ < 4096) {
      keys_[slot] = key;
      codes_[slot] = std::uint16_t(nextCode_);
      if (nextCode_ == (1u << codeSize_) && codeSize_ < 12) ++codeSize_;
      ++nextCode_;
    } else {
      Emit(kClear);
      ClearTable();
    }
    prefix = c;
  }
  Emit(prefix);
  Emit(kEnd);
  FlushBits();
}

}  // namespace velmo
