#pragma once
// The GIF variant of LZW: a clear code of 2^minimum code size, the end code after it, codes of
// (minimum code size + 1) to 12 bits, the code width growing as soon as the next free code needs
// another bit. Image data travels in sub-blocks (a length byte 1...255 and the bytes), ended by a
// 0x00 terminator that the coder neither writes nor needs.
//
// Limits: the table holds 4096 codes, so no string is longer than 4096 indices; the decoder's
// memory is fixed (a few tables of 4096 entries) whatever the input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/status.h"

namespace velmo {

inline constexpr int kGifLzwMaxCodes = 4096;  // 12-bit codes

class GifLzwEncoder {
 public:
  GifLzwEncoder();
  // Appends the sub-blocks for `count` indices to `out`. Every index must be below
  // 2^minCodeSize, and minCodeSize must be 2...8; our writer always uses 8.
  void Encode(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out,
              int minCodeSize = 8);

 private:
  static constexpr int kSlots = 5021;
  void ClearTable();
  void Emit(std::uint32_t code);
  void FlushBits();
  void FlushBlock();

  std::uint32_t keys_[kSlots];
  std::uint16_t codes_[kSlots];
  int minCodeSize_ = 8;
  std::uint32_t clearCode_ = 256;
  int codeSize_ = 9;
  std::uint32_t nextCode_ = 258;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::uint8_t block_[255];
  int blockFill_ = 0;
  std::vector<std::uint8_t>* out_ = nullptr;
};

// Decodes one image's LZW data code by code, handing out each code's string of indices. Whatever
// the bytes, every read is bounds-checked and every code is checked against the table before use.
class GifLzwDecoder {
 public:
  // Starts on the data at `data`: the first sub-block's length byte. Reading stops at a zero
  // length byte or after `count` bytes. kStatusBadFormat for a minimum code size outside 1...8
  // (a GIF index is one byte).
  Status Begin(int minCodeSize, const std::uint8_t* data, std::size_t count);

  // kOk with the next code's string in `run` (valid until the next call, 1 to 4096 indices);
  // kStatusUnavailable after the end code or when the data runs out (files often end a frame
  // without an end code); kStatusBadFormat for a code the table does not hold yet, with the
  // reason in Error(). After anything but kOk every further call returns the same status.
  Status Next(const std::uint8_t*& run, std::size_t& length);

  const char* Error() const { return error_; }

 private:
  static constexpr std::uint32_t kNoCode = 0xFFFFFFFFu;
  void ClearTable();
  bool ReadCode(std::uint32_t& code);

  const std::uint8_t* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t pos_ = 0;
  std::size_t blockLeft_ = 0;  // bytes left in the current sub-block
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::uint32_t clearCode_ = 0;
  int firstCodeSize_ = 0;
  int codeSize_ = 0;
  std::uint32_t nextCode_ = 0;
  std::uint32_t previous_ = kNoCode;  // the last code decoded since a clear
  Status done_ = kOk;                 // kOk while codes may follow
  const char* error_ = "";
  // Entry c (from clearCode_ + 2 on) is the string of prefix_[c] followed by suffix_[c]; a
  // prefix is always a lower code, so following prefixes always reaches a root.
  std::uint16_t prefix_[kGifLzwMaxCodes];
  std::uint8_t suffix_[kGifLzwMaxCodes];
  std::uint8_t first_[kGifLzwMaxCodes];  // first index of each code's string
  std::uint8_t stack_[kGifLzwMaxCodes];  // a string is built from its end backwards
};

}  // namespace velmo
