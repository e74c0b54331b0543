#pragma once
// The GIF variant of LZW for 8-bit indices: minimum code size 8, clear code 256, end code 257,
// codes of 9 to 12 bits, a clear whenever the table fills. Output is the image data's sub-blocks
// (length byte 1...255 and the bytes), without the 0x00 terminator.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo {

class GifLzwEncoder {
 public:
  GifLzwEncoder();
  // Appends the sub-blocks for `count` indices to `out`.
  void Encode(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out);

 private:
  static constexpr int kSlots = 5021;
  void ClearTable();
  void Emit(std::uint32_t code);
  void FlushBits();
  void FlushBlock();

  std::uint32_t keys_[kSlots];
  std::uint16_t codes_[kSlots];
  int codeSize_ = 9;
  std::uint32_t nextCode_ = 258;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::uint8_t block_[255];
  int blockFill_ = 0;
  std::vector<std::uint8_t>* out_ = nullptr;
};

}  // namespace velmo
