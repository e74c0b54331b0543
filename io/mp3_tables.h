#pragma once
// Tables of the MP3 decoder: the constant tables of MPEG-1 Layer III and the ones computed from
// formulas. Everything here is built once, on first use, and only read afterwards, so decodes on
// several threads share it safely.

#include <cstdint>
#include <vector>

namespace velmo::mp3 {

inline constexpr int kGranuleLines = 576;
inline constexpr int kMaxQuantised = 8206;  // 15 + the largest 13-bit escape

// One Huffman table made ready for decoding: a multi-level lookup over the next bits of the
// stream. An entry is either a leaf (value x << 4 | y, bits used at its level in bits 8-12) or,
// with bit 31 set, a link to a sub-table (offset in the low 24 bits, its width in bits 24-28).
struct HuffLookup {
  std::vector<std::uint32_t> entries;
  int rootBits = 0;
};

struct HuffSelect {
  const HuffLookup* lookup = nullptr;  // null for table 0 and for the unused tables 4 and 14
  int linbits = 0;
  bool valid = false;                  // false for tables 4 and 14
};

struct Tables {
  HuffSelect bigValues[32];   // by table_select
  HuffLookup pairTables[25];  // by the number of the table whose codes a selection uses
  HuffLookup quadA;

  float pow43[kMaxQuantised + 1];  // x^(4/3)
  float pow2Quarter[448];          // 2^(n/4) at n + 384, n = -384...63

  // Long IMDCT by input line k: its share of outputs 0...8 and 18...26 (rows 0...8 and
  // 9...17); the other outputs mirror these.
  float imdctLong[18][18];
  float imdctShort[6][12];    // cos(pi/24 (2j + 7)(2i + 1)), [i][j]
  float window[4][36];        // block types 0, 1, 2 (first 12 values), 3
  float aliasCs[8];
  float aliasCa[8];
  float intensityLeft[7];     // t / (1 + t), t = tan(position pi / 12)
  float intensityRight[7];    // 1 / (1 + t)
  float synthWindow[512];     // D of the standard
  float dctFactors[31];       // 1 / (2 cos(pi (2i + 1) / (2n))) for n = 32, 16, 8, 4, 2 in turn
};

const Tables& GetTables();

// Constant tables of the standard, by sample-rate index (44100, 48000, 32000).
extern const std::int16_t kLongBands[3][23];
extern const std::int16_t kShortBands[3][14];
extern const std::uint8_t kPretab[22];
extern const std::uint8_t kSlen[2][16];
extern const std::int16_t kBitratesV1[16];
extern const std::int16_t kBitratesV2[16];

}  // namespace velmo::mp3
