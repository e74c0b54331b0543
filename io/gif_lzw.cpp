/*
 * Turns colour indices into GIF LZW sub-blocks and back. The encoder looks up strings of indices
 * in a hash table, sends the code of the longest known one, and packs codes low bit first through
 * Emit, FlushBits and FlushBlock. The decoder keeps its place between calls: Begin must come
 * first, then Next hands out one string per call until its status is no longer kOk. Both sides
 * build their table in the same order, so their code widths must grow at matching moments.
 */
#include "io/gif_lzw.h"

#include <algorithm>

namespace velmo {
namespace {

// A key is a code below 4096 shifted left by 8 plus an index byte, 20 bits at most, so this value
// cannot be a real key.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
constexpr int kMaxCodeSize = 12;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoder
// ---------------------------------------------------------------------------------------------

GifLzwEncoder::GifLzwEncoder() { ClearTable(); }

void GifLzwEncoder::ClearTable() {
  std::fill(keys_, keys_ + kSlots, kEmpty);
  codeSize_ = minCodeSize_ + 1;
  nextCode_ = clearCode_ + 2;
}

// An empty block is skipped because its zero length byte would read as the terminator.
void GifLzwEncoder::FlushBlock() {
  if (blockFill_ == 0) return;
  out_->push_back(std::uint8_t(blockFill_));
  out_->insert(out_->end(), block_, block_ + blockFill_);
  blockFill_ = 0;
}

// Fewer than 8 bits wait here between calls, so with a code of up to 12 bits bits_ holds at most
// 19.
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

void GifLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out,
                           int minCodeSize) {
  out_ = &out;
  minCodeSize_ = std::clamp(minCodeSize, 2, 8);
  clearCode_ = 1u << minCodeSize_;
  const std::uint32_t endCode = clearCode_ + 1;
  ClearTable();
  bits_ = 0;
  bitCount_ = 0;
  blockFill_ = 0;
  Emit(clearCode_);
  if (count == 0) {
    Emit(endCode);
    FlushBits();
    return;
  }
  std::uint32_t prefix = indices[0];
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t c = indices[i];
    const std::uint32_t key = (prefix << 8) | c;
    std::uint32_t slot = std::uint32_t((std::uint64_t(std::uint32_t(key * 0x9E3779B1u))) % kSlots);
    // The step is 1 to 5020 and 5021 is prime, so probing can reach every slot. At most 4090
    // entries exist between clears, so an empty slot ends the search.
    const std::uint32_t step = key % (kSlots - 1) + 1;
    while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + step) % kSlots;
    if (keys_[slot] == key) {
      prefix = codes_[slot];
      continue;
    }
    Emit(prefix);
    if (nextCode_ < std::uint32_t(kGifLzwMaxCodes)) {
      keys_[slot] = key;
      codes_[slot] = std::uint16_t(nextCode_);
      // The decoder makes each entry one code later than this side. With 8-bit indices it has just
      // made 511 when 512 is made here, and both read or write the next code with 10 bits.
      if (nextCode_ == (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
      ++nextCode_;
    } else {
      // The clear code still goes out at 12 bits; ClearTable narrows the width only after it.
      Emit(clearCode_);
      ClearTable();
    }
    prefix = c;
  }
  Emit(prefix);
  Emit(endCode);
  FlushBits();
}

// ---------------------------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------------------------

Status GifLzwDecoder::Begin(int minCodeSize, const std::uint8_t* data, std::size_t count) {
  data_ = data;
  // Null data counts as no bytes, so the first Next returns kStatusUnavailable.
  count_ = data ? count : 0;
  pos_ = 0;
  blockLeft_ = 0;
  bits_ = 0;
  bitCount_ = 0;
  error_ = "";
  if (minCodeSize < 1 || minCodeSize > 8) {
    done_ = kStatusBadFormat;
    error_ = "LZW minimum code size outside 1...8";
    return done_;
  }
  clearCode_ = 1u << minCodeSize;
  // With a minimum size of 1 the entries 4...7 are made while codes are still 2 bits wide and
  // so can never be sent; other decoders grow the width at the same point, so we keep that.
  firstCodeSize_ = minCodeSize + 1;
  for (std::uint32_t c = 0; c < clearCode_; ++c) {
    suffix_[c] = std::uint8_t(c);
    first_[c] = std::uint8_t(c);
  }
  ClearTable();
  done_ = kOk;
  return kOk;
}

// Old entries stay in the arrays but are out of reach, since Next accepts no code above nextCode_.
// Without a previous code, the next one adds no entry.
void GifLzwDecoder::ClearTable() {
  codeSize_ = firstCodeSize_;
  nextCode_ = clearCode_ + 2;
  previous_ = kNoCode;
}

bool GifLzwDecoder::ReadCode(std::uint32_t& code) {
  while (bitCount_ < codeSize_) {
    if (blockLeft_ == 0) {
      if (pos_ >= count_ || data_[pos_] == 0) return false;
      blockLeft_ = data_[pos_++];
    }
    if (pos_ >= count_) return false;  // a sub-block cut off by the end of the data
    bits_ |= std::uint32_t(data_[pos_++]) << bitCount_;
    bitCount_ += 8;
    --blockLeft_;
  }
  code = bits_ & ((1u << codeSize_) - 1);
  bits_ >>= codeSize_;
  bitCount_ -= codeSize_;
  return true;
}

Status GifLzwDecoder::Next(const std::uint8_t*& run, std::size_t& length) {
  run = nullptr;
  length = 0;
  while (done_ == kOk) {
    std::uint32_t code = 0;
    if (!ReadCode(code) || code == clearCode_ + 1) {
      done_ = kStatusUnavailable;
      break;
    }
    if (code == clearCode_) {
      ClearTable();
      continue;
    }
    if (previous_ == kNoCode) {
      if (code > clearCode_) {
        done_ = kStatusBadFormat;
        error_ = "LZW data starts with a code that is not a colour index";
        break;
      }
    } else if (code < nextCode_ || (code == nextCode_ && nextCode_ < std::uint32_t(kGifLzwMaxCodes))) {
      // The new entry is the previous string plus the first index of this one; when this code is
      // the entry being made (the "KwKwK" case) that first index is the previous string's own.
      if (nextCode_ < std::uint32_t(kGifLzwMaxCodes)) {
        prefix_[nextCode_] = std::uint16_t(previous_);
        suffix_[nextCode_] = code < nextCode_ ? first_[code] : first_[previous_];
        first_[nextCode_] = first_[previous_];
        ++nextCode_;
        if (nextCode_ == (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
      }
      // A full table stays as it is until the next clear code; codes keep 12 bits.
    } else {
      done_ = kStatusBadFormat;
      error_ = "LZW code past the end of the table";
      break;
    }
    // With a minimum size of 2, codes 4, 1, 6 clear the table, give 1, then make entry 6 from code
    // 1 and its first index, giving 1 1.
    std::uint8_t* p = stack_ + kGifLzwMaxCodes;
    std::uint32_t c = code;
    while (c > clearCode_) {
      *--p = suffix_[c];
      c = prefix_[c];
    }
    *--p = std::uint8_t(c);
    previous_ = code;
    run = p;
    length = std::size_t(stack_ + kGifLzwMaxCodes - p);
    return kOk;
  }
  return done_;
}

}  // namespace velmo
