/*
 * Decodes Layer III audio frames to interleaved 16-bit samples. ParseHeader checks the four header
 * bytes and derives the frame's layout; DecodeFrame then reads the side information in its MPEG-1
 * form, adds the frame's main data to the bit reservoir and decodes two granules of 576 lines per
 * channel. A granule passes through scale factors, Huffman decoding, requantisation, joint stereo,
 * the hybrid filterbank and polyphase synthesis. DecoderState carries the reservoir, the overlap
 * halves and the synthesis history from one frame to the next, so the frames of a stream must be
 * decoded in order with the same state.
 */
#include "io/mp3_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/mp3_tables.h"

// Index: bit reader / header / side information / scale factors / Huffman decoding /
// requantisation and stereo / hybrid filterbank / polyphase synthesis / frame.

namespace velmo::mp3 {
namespace {

// ---- Bit reader ---------------------------------------------------------------------------

// Reads big-endian bit fields; bits past the end of the buffer read as 0, so a corrupt length
// can make the decode wrong but never makes it read outside the buffer.
class BitReader {
 public:
  // Borrows the buffer, which must neither move nor be freed while the reader is in use.
  BitReader(const std::uint8_t* data, std::size_t bytes) : data_(data), bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  void Seek(std::size_t bit) { pos_ = bit; }
  void Skip(int bits) { pos_ += std::size_t(bits); }

  // The next `bits` (0...24) bits, not consumed.
  std::uint32_t Peek(int bits) const {
    // Without this the final shift would be by 64 bits, which is undefined.
    if (bits == 0) return 0;
    const std::size_t byte = pos_ >> 3;
    std::uint64_t word = 0;
    // The first test keeps the unsigned subtraction from wrapping when the position lies past the
    // end. Near the end the slower branch supplies zero bytes.
    if (byte < bytes_ && bytes_ - byte >= 8) {
      const std::uint8_t* p = data_ + byte;
      word = (std::uint64_t(p[0]) << 56) | (std::uint64_t(p[1]) << 48) | (std::uint64_t(p[2]) << 40) |
             (std::uint64_t(p[3]) << 32) | (std::uint64_t(p[4]) << 24) | (std::uint64_t(p[5]) << 16) |
             (std::uint64_t(p[6]) << 8) | std::uint64_t(p[7]);
    } else {
      for (std::size_t i = 0; i < 8; ++i) word = (word << 8) | (byte + i < bytes_ ? data_[byte + i] : 0u);
    }
    // The left shift drops the bits of the first byte already consumed. At position 13 with 5
    // bits, loading starts at byte 1 and shifts by 5, so bits 13 to 17 end up on top. At most 7 +
    // 24 bits are needed, well inside the 64 loaded.
    return std::uint32_t((word << (pos_ & 7)) >> (64 - bits));
  }

  std::uint32_t Read(int bits) {
    const std::uint32_t v = Peek(bits);
    pos_ += std::size_t(bits);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t bytes_;
  std::size_t pos_ = 0;
};

// ---- Side information ---------------------------------------------------------------------

struct GranuleInfo {
  // Length in bits of the scale factors and Huffman data together; DecodeFrame uses it to find
  // where the next channel or granule begins.
  int part23Length = 0;
  int bigValues = 0;
  int globalGain = 0;
  int scalefacCompress = 0;
  bool windowSwitching = false;
  int blockType = 0;
  bool mixed = false;
  int tableSelect[3] = {0, 0, 0};
  int subblockGain[3] = {0, 0, 0};
  int region0Count = 0;
  int region1Count = 0;
  bool preflag = false;
  int scalefacScale = 0;
  int count1Table = 0;

  // Also true for mixed blocks, whose lowest two subbands are long; callers have to test `mixed`
  // as well.
  bool ShortBlocks() const { return windowSwitching && blockType == 2; }
};

// scfsi is indexed by channel and then scale-factor group, granule by granule and then channel.
struct SideInfo {
  int mainDataBegin = 0;
  int scfsi[2][4] = {};
  GranuleInfo granule[2][2];
};

// The read order is the bitstream's own. Both branches on windowSwitching take 22 bits, so a
// channel's granule is 59 bits: stereo gives 9 + 3 + 8 + 4 * 59 = 256 bits, the 32 bytes set in
// ParseHeader, and mono gives 136 bits, or 17 bytes.
void ReadSideInfo(BitReader& br, int channels, SideInfo& si) {
  si.mainDataBegin = int(br.Read(9));
  br.Skip(channels == 1 ? 5 : 3);  // private bits
  for (int ch = 0; ch < channels; ++ch)
    for (int band = 0; band < 4; ++band) si.scfsi[ch][band] = int(br.Read(1));
  for (int gr = 0; gr < 2; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      GranuleInfo& g = si.granule[gr][ch];
      g.part23Length = int(br.Read(12));
      g.bigValues = int(br.Read(9));
      g.globalGain = int(br.Read(8));
      g.scalefacCompress = int(br.Read(4));
      g.windowSwitching = br.Read(1) != 0;
      if (g.windowSwitching) {
        g.blockType = int(br.Read(2));
        g.mixed = br.Read(1) != 0;
        g.tableSelect[0] = int(br.Read(5));
        g.tableSelect[1] = int(br.Read(5));
        g.tableSelect[2] = 0;
        for (int w = 0; w < 3; ++w) g.subblockGain[w] = int(br.Read(3));
        g.region0Count = 7;
        g.region1Count = 13;
      } else {
        for (int r = 0; r < 3; ++r) g.tableSelect[r] = int(br.Read(5));
        g.region0Count = int(br.Read(4));
        g.region1Count = int(br.Read(3));
      }
      g.preflag = br.Read(1) != 0;
      g.scalefacScale = int(br.Read(1));
      g.count1Table = int(br.Read(1));
    }
  }
}

// A granule the standard cannot describe is decoded as silence rather than guessed at.
bool GranuleShapeValid(const GranuleInfo& g) {
  // More than 288 pairs would write past the 576 values.
  if (g.bigValues > kGranuleLines / 2) return false;
  if (g.windowSwitching && g.blockType == 0) return false;  // reserved
  // The counts can reach 15 + 7 + 2 = 24, but the last long-band edge has index 22, so
  // DecodeSpectrum would index beyond the table.
  if (!g.windowSwitching && g.region0Count + g.region1Count + 2 > 22) return false;
  return true;
}

// ---- Scale factors ------------------------------------------------------------------------

struct ScaleFactors {
  int longBands[22] = {};
  int shortBands[13][3] = {};
};

void ReadScaleFactors(BitReader& br, const GranuleInfo& g, int gr, const int scfsi[4], ScaleFactors& sf) {
  const int slen1 = kSlen[0][g.scalefacCompress];
  const int slen2 = kSlen[1][g.scalefacCompress];
  if (g.ShortBlocks()) {
    int firstShort = 0;
    if (g.mixed) {
      // Eight long bands and the first three short bands both cover 36 lines, so a mixed block
      // reads long factors for the former and resumes at short band 3.
      for (int b = 0; b < 8; ++b) sf.longBands[b] = int(br.Read(slen1));
      firstShort = 3;
    }
    for (int b = firstShort; b < 12; ++b)
      for (int w = 0; w < 3; ++w) sf.shortBands[b][w] = int(br.Read(b < 6 ? slen1 : slen2));
    for (int w = 0; w < 3; ++w) sf.shortBands[12][w] = 0;
    return;
  }
  static const int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int group = 0; group < 4; ++group) {
    // Reuse means leaving sf untouched, so the caller must pass the same ScaleFactors for both
    // granules of a channel. Group 1, for example, keeps bands 6 to 10.
    if (gr == 1 && scfsi[group]) continue;  // reused from the first granule
    const int bits = group < 2 ? slen1 : slen2;
    for (int b = kGroupStart[group]; b < kGroupStart[group + 1]; ++b) sf.longBands[b] = int(br.Read(bits));
  }
  // The top band has no transmitted factor, nor has short band 12 above; zero leaves their gain to
  // the other terms.
  sf.longBands[21] = 0;
}

// ---- Huffman decoding ---------------------------------------------------------------------

inline int DecodeHuffman(BitReader& br, const HuffLookup& table) {
  // An entry with the top bit set links to a subtable: its low 24 bits are the offset and bits 24
  // to 28 the width of the next index. Otherwise the low byte is the symbol and bits 8 to 12 the
  // code bits to consume at this level. A link consumes its whole index, a leaf just its own
  // length, since Peek may have looked beyond the code.
  const std::uint32_t* entries = table.entries.data();
  std::uint32_t offset = 0;
  int bits = table.rootBits;
  for (;;) {
    const std::uint32_t e = entries[offset + br.Peek(bits)];
    if (e & 0x80000000u) {
      br.Skip(bits);
      offset = e & 0xFFFFFFu;
      bits = int((e >> 24) & 31);
      continue;
    }
    br.Skip(int((e >> 8) & 31));
    return int(e & 0xFF);
  }
}

// Decodes the granule's quantised values into `values`; returns how many were decoded (the rest
// are 0), or -1 when the data cannot belong to a valid granule.
int DecodeSpectrum(BitReader& br, std::size_t endBit, const GranuleInfo& g, int rateIndex, int values[576]) {
  const Tables& t = GetTables();
  int region1 = 36, region2 = kGranuleLines;
  if (!g.windowSwitching) {
    region1 = kLongBands[rateIndex][g.region0Count + 1];
    region2 = kLongBands[rateIndex][g.region0Count + g.region1Count + 2];
  }
  const int bigEnd = g.bigValues * 2;
  // Clamping to bigEnd keeps the regions in order and inside the pair data. With region1 at 36 and
  // 10 pairs, bigEnd is 20 and all three stops are 20, so just the first table is used.
  const int stops[3] = {std::min(region1, bigEnd), std::min(region2, bigEnd), bigEnd};
  int i = 0;
  for (int r = 0; r < 3; ++r) {
    if (i >= stops[r]) continue;
    const HuffSelect& sel = t.bigValues[g.tableSelect[r]];
    if (!sel.valid) return -1;
    // A valid selection without a lookup table means zeros that take no bits.
    if (!sel.lookup) {
      for (; i < stops[r]; ++i) values[i] = 0;
      continue;
    }
    const int linbits = sel.linbits;
    for (; i < stops[r]; i += 2) {
      const int pair = DecodeHuffman(br, *sel.lookup);
      // One symbol packs both magnitudes, x in the high four bits. The order of the extra reads is
      // fixed: x's linbits, x's sign, then the same for y. With symbol 0xF1 and 4 linbits reading
      // 3, x is 18 before its sign and y is 1. A zero has no sign bit.
      int x = pair >> 4, y = pair & 15;
      if (x == 15 && linbits) x += int(br.Read(linbits));
      if (x && br.Read(1)) x = -x;
      if (y == 15 && linbits) y += int(br.Read(linbits));
      if (y && br.Read(1)) y = -y;
      values[i] = x;
      values[i + 1] = y;
    }
    // Checking once per region is enough because reads past the buffer return zeros and the writes
    // are bounded by stops.
    if (br.Position() > endBit) return -1;
  }

  // The second table is a plain inverted 4-bit code: the bits 1101 read as 13 and give 15 - 13 =
  // 2, so just the third value of the quad is nonzero.
  const HuffLookup* quadTable = g.count1Table ? nullptr : &t.quadA;
  while (i < kGranuleLines && br.Position() < endBit) {
    const int v = quadTable ? DecodeHuffman(br, *quadTable) : 15 - int(br.Read(4));
    int quad[4] = {(v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1};
    for (int& q : quad)
      if (q && br.Read(1)) q = -1;
    if (br.Position() > endBit) break;  // a quad that runs past the granule's bits is dropped
    // Pairs may end at a line such as 574, where a quad has room for two values; i then becomes
    // 578 and is clamped back to 576 below.
    for (int k = 0; k < 4 && i + k < kGranuleLines; ++k) values[i + k] = quad[k];
    i += 4;
  }
  i = std::min(i, kGranuleLines);
  for (int k = i; k < kGranuleLines; ++k) values[k] = 0;
  return i;
}

// ---- Requantisation and stereo ------------------------------------------------------------

inline float Scale(int quarterPower) {
  // Looks up 2^(quarterPower / 4). The clamp maps onto table indexes 0 to 447; the largest global
  // gain, 255, gives 255 - 210 = 45 and stays below the upper limit.
  return GetTables().pow2Quarter[std::clamp(quarterPower, -384, 63) + 384];
}

inline void RequantiseRun(const int* values, float* out, int count, float scale, const float* pow43) {
  // Branch-free: the signs of decoded values are as random as the signal.
  for (int i = 0; i < count; ++i) {
    const int v = values[i];
    // Absolute value without a branch: for -5 the shift gives -1, the exclusive or gives 4 and
    // subtracting -1 gives 5. The table result is not negative, so flipping its sign bit with that
    // of v restores the sign.
    const int magnitude = (v ^ (v >> 31)) - (v >> 31);
    const float r = pow43[magnitude] * scale;
    std::uint32_t bits;
    std::memcpy(&bits, &r, 4);
    bits ^= std::uint32_t(v) & 0x80000000u;
    std::memcpy(&out[i], &bits, 4);
  }
}

void Requantise(const GranuleInfo& g, int rateIndex, const ScaleFactors& sf, const int values[576], int count,
                float xr[576]) {
  // Each line becomes |v|^(4/3) * 2^(n/4) with the sign of v. With global gain 210, a shift of 2
  // and a scale factor of 3, n is -6, so a value of 8 becomes 16 * 2^(-1.5), about 5.66.
  const float* pow43 = GetTables().pow43;
  const int shift = g.scalefacScale ? 4 : 2;  // quarter powers of two per scale-factor step
  const int base = g.globalGain - 210;
  std::fill(xr, xr + kGranuleLines, 0.0f);

  int longBandsEnd = 22;
  int firstShort = 13;
  if (g.ShortBlocks()) {
    longBandsEnd = g.mixed ? 8 : 0;
    firstShort = g.mixed ? 3 : 0;
  }
  for (int b = 0; b < longBandsEnd; ++b) {
    const int start = kLongBands[rateIndex][b];
    // Lines from count upward keep the zero they were filled with, so the last band is cut short
    // and later ones are not visited.
    const int end = std::min<int>(kLongBands[rateIndex][b + 1], count);
    if (start >= end) break;
    const int n = base - shift * (sf.longBands[b] + (g.preflag ? kPretab[b] : 0));
    RequantiseRun(values + start, xr + start, end - start, Scale(n), pow43);
  }
  for (int b = firstShort; b < 13; ++b) {
    const int width = kShortBands[rateIndex][b + 1] - kShortBands[rateIndex][b];
    const int start = 3 * kShortBands[rateIndex][b];
    if (start >= count) break;
    for (int w = 0; w < 3; ++w) {
      const int runStart = start + w * width;
      const int run = std::min(width, count - runStart);
      if (run <= 0) break;
      const int n = base - 8 * g.subblockGain[w] - shift * sf.shortBands[b][w];
      RequantiseRun(values + runStart, xr + runStart, run, Scale(n), pow43);
    }
  }
}

// Intensity stereo on the right channel's bands above its last decoded value; marks the lines
// it set so that mid/side leaves them alone.
void IntensityStereo(const GranuleInfo& right, int rateIndex, const ScaleFactors& sf, int rightCount, float* l,
                     float* r, bool* done) {
  const Tables& t = GetTables();
  auto apply = [&](int start, int end, int position) {
    // The right channel's scale factors serve as stereo positions here. Position 7 means no
    // intensity coding, so those lines stay unmarked and mid/side may still process them.
    if (position >= 7) return;
    for (int i = start; i < end; ++i) {
      const float v = l[i];
      l[i] = v * t.intensityLeft[position];
      r[i] = v * t.intensityRight[position];
      done[i] = true;
    }
  };
  if (!right.ShortBlocks() || right.mixed) {
    // Long band 21 and short band 12 have no transmitted factor and thus no position, so both
    // loops stop before them.
    const int longBands = right.ShortBlocks() ? 8 : 21;
    for (int b = 0; b < longBands; ++b) {
      const int start = kLongBands[rateIndex][b];
      // A band qualifies when it starts at or above the right channel's decoded count, where the
      // right channel is zero and the left carries the shared signal.
      if (start >= rightCount) apply(start, kLongBands[rateIndex][b + 1], sf.longBands[b]);
    }
    if (!right.ShortBlocks()) return;
  }
  for (int b = right.mixed ? 3 : 0; b < 12; ++b) {
    const int width = kShortBands[rateIndex][b + 1] - kShortBands[rateIndex][b];
    for (int w = 0; w < 3; ++w) {
      const int start = 3 * kShortBands[rateIndex][b] + w * width;
      if (start >= rightCount) apply(start, start + width, sf.shortBands[b][w]);
    }
  }
}

void JointStereo(int modeExtension, const GranuleInfo& right, int rateIndex, const ScaleFactors& rightSf,
                 const int counts[2], float* l, float* r) {
  bool done[576] = {};
  // Must run before mid/side, which reads `done` to skip the lines already split between the
  // channels.
  if (modeExtension & 1) IntensityStereo(right, rateIndex, rightSf, counts[1], l, r, done);
  if (modeExtension & 2) {
    const float k = 0.70710678118654752f;
    // Above both counts the two channels are zero, so the sum and difference would change nothing.
    const int end = std::max(counts[0], counts[1]);
    for (int i = 0; i < end; ++i) {
      if (done[i]) continue;
      const float m = l[i], s = r[i];
      l[i] = (m + s) * k;
      r[i] = (m - s) * k;
    }
  }
}

// ---- Hybrid filterbank --------------------------------------------------------------------

void ReorderShortBlocks(const GranuleInfo& g, int rateIndex, float xr[576]) {
  float tmp[576];
  const int firstBand = g.mixed ? 3 : 0;
  const int firstLine = 3 * kShortBands[rateIndex][firstBand];
  for (int b = firstBand; b < 13; ++b) {
    const int start = 3 * kShortBands[rateIndex][b];
    const int width = kShortBands[rateIndex][b + 1] - kShortBands[rateIndex][b];
    for (int w = 0; w < 3; ++w)
      for (int j = 0; j < width; ++j) tmp[start + 3 * j + w] = xr[start + w * width + j];
  }
  std::memcpy(xr + firstLine, tmp + firstLine, sizeof(float) * std::size_t(kGranuleLines - firstLine));
}

void AliasReduce(const GranuleInfo& g, int subbands, float xr[576]) {
  const Tables& t = GetTables();
  int boundaries = std::min(31, subbands);
  // Pure short blocks get no alias reduction; mixed ones get it just at the boundary between their
  // two long subbands.
  if (g.ShortBlocks()) boundaries = g.mixed ? 1 : 0;
  for (int sb = 0; sb < boundaries; ++sb) {
    float* lo = xr + 18 * sb + 17;
    float* hi = xr + 18 * (sb + 1);
    for (int i = 0; i < 8; ++i) {
      const float a = lo[-i], b = hi[i];
      lo[-i] = a * t.aliasCs[i] - b * t.aliasCa[i];
      hi[i] = b * t.aliasCs[i] + a * t.aliasCa[i];
    }
  }
}

void ImdctLong(const float* in, const float* window, float* overlap, float* out) {
  const Tables& t = GetTables();
  // Just 18 of the 36 outputs are computed; the first half is odd and the second even about its
  // middle, which supplies the rest.
  float y[18] = {};
  for (int k = 0; k < 18; ++k) {
    const float v = in[k];
    if (v == 0.0f) continue;
    const float* c = t.imdctLong[k];
    for (int row = 0; row < 18; ++row) y[row] += v * c[row];
  }
  float x[36];
  for (int i = 0; i < 9; ++i) {
    x[i] = y[i];
    x[17 - i] = -y[i];
    x[18 + i] = y[9 + i];
    x[35 - i] = y[9 + i];
  }
  for (int i = 0; i < 18; ++i) {
    // Adds the tail saved by the previous granule before the next line overwrites it with this
    // granule's second half.
    out[i] = x[i] * window[i] + overlap[i];
    overlap[i] = x[18 + i] * window[18 + i];
  }
}

void ImdctShort(const float* in, float* overlap, float* out) {
  const Tables& t = GetTables();
  float z[36] = {};
  for (int w = 0; w < 3; ++w) {
    for (int j = 0; j < 12; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 6; ++k) s += in[3 * k + w] * t.imdctShort[k][j];
      // The three 12-sample windows start at 6, 12 and 18 and overlap by half; samples 0 to 5 and
      // 30 to 35 stay zero.
      z[6 + 6 * w + j] += s * t.window[2][j];
    }
  }
  for (int i = 0; i < 18; ++i) {
    out[i] = z[i] + overlap[i];
    overlap[i] = z[18 + i];
  }
}

// Turns a granule's 576 frequency lines into 32 subbands of 18 time samples.
void HybridSynthesis(const GranuleInfo& g, int rateIndex, float xr[576], float overlap[32][18],
                     float out[32][18]) {
  const Tables& t = GetTables();
  int last = kGranuleLines;
  while (last > 0 && xr[last - 1] == 0.0f) --last;
  if (g.ShortBlocks()) {
    ReorderShortBlocks(g, rateIndex, xr);
    last = kGranuleLines;  // reordering moves lines; keep every subband
  }
  // Rounds up to whole subbands: a last nonzero line count of 40 gives 57 / 18 = 3, and the extra
  // one below makes 4.
  int subbands = (last + 17) / 18;
  // Aliasing spreads each boundary's energy one subband up.
  subbands = std::min(32, subbands + 1);
  AliasReduce(g, subbands, xr);

  for (int sb = 0; sb < 32; ++sb) {
    // An empty subband would transform to zeros, so its output is just the saved overlap, which
    // must then be cleared or it would sound again in the next granule.
    if (sb >= subbands) {
      for (int i = 0; i < 18; ++i) {
        out[sb][i] = overlap[sb][i];
        overlap[sb][i] = 0.0f;
      }
    } else if (g.ShortBlocks() && !(g.mixed && sb < 2)) {
      ImdctShort(xr + 18 * sb, overlap[sb], out[sb]);
    } else {
      // The two lowest subbands of a mixed block use the normal long window whatever the block
      // type.
      const int type = (g.windowSwitching && g.mixed && sb < 2) ? 0 : g.blockType;
      ImdctLong(xr + 18 * sb, t.window[type], overlap[sb], out[sb]);
    }
    // Negating odd samples of odd subbands undoes the frequency inversion that the polyphase
    // filterbank gives them.
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) out[sb][i] = -out[sb][i];
  }
}

// ---- Polyphase synthesis ------------------------------------------------------------------

// Unnormalised DCT-II, X[k] = sum x[n] cos(pi (2n + 1) k / 2N), by halving (Lee), unrolled at
// compile time; `scratch` holds N values.
template <int N>
inline void Dct(float* x, float* scratch, const float* factors) {
  // The result ends up in x. At each level x and scratch swap roles, so the halves are transformed
  // in scratch with x as their workspace. Factors lie level after level, 16, 8, 4, 2 and 1 for N =
  // 32, and both halves share the same ones.
  if constexpr (N > 1) {
    constexpr int h = N / 2;
    for (int i = 0; i < h; ++i) {
      const float a = x[i], b = x[N - 1 - i];
      scratch[i] = a + b;
      scratch[h + i] = (a - b) * factors[i];
    }
    Dct<h>(scratch, x, factors + h);
    Dct<h>(scratch + h, x + h, factors + h);
    for (int k = 0; k < h - 1; ++k) {
      x[2 * k] = scratch[k];
      // Even outputs come straight from the sum half, odd ones from neighbouring terms of the
      // difference half; the last odd one has no neighbour and is copied after the loop.
      x[2 * k + 1] = scratch[h + k] + scratch[h + k + 1];
    }
    x[N - 2] = scratch[h - 1];
    x[N - 1] = scratch[N - 1];
  }
}

inline std::int16_t ToSample(float v) {
  const long s = std::lrintf(v * 32768.0f);
  // Clamping before the cast prevents wraparound: 1.0 scales to 32768 and is stored as 32767.
  return std::int16_t(std::clamp<long>(s, -32768, 32767));
}

void Synthesize(DecoderState& state, int ch, const float subbands[32][18], std::int16_t* out, int stride) {
  const Tables& t = GetTables();
  const float* d = t.synthWindow;
  float* v = state.synthesis[ch];
  for (int slot = 0; slot < 18; ++slot) {
    float c[32], scratch[32];
    for (int sb = 0; sb < 32; ++sb) c[sb] = subbands[sb][slot];
    Dct<32>(c, scratch, t.dctFactors);

    // The 64 matrixing outputs V[i] = C[16 + i] follow from the 32 DCT values by the symmetries
    // C[64 - m] = -C[m] and C[32] = 0.
    const int off = (state.synthesisOffset[ch] - 64) & 1023;
    // The offset moves back 64 values per slot and wraps at 1024, from 0 to 960 for example, so
    // the newest block comes first.
    state.synthesisOffset[ch] = off;
    float vv[64];
    for (int i = 0; i < 16; ++i) vv[i] = c[16 + i];
    vv[16] = 0.0f;
    for (int i = 17; i < 48; ++i) vv[i] = -c[48 - i];
    vv[48] = -c[0];
    for (int i = 49; i < 64; ++i) vv[i] = -c[i - 48];
    std::memcpy(v + off, vv, sizeof vv);
    // The second copy lets the window read 1024 consecutive values from any offset without
    // wrapping, so the history needs 2048 floats per channel.
    std::memcpy(v + off + 1024, vv, sizeof vv);

    const float* u = v + off;
    float sums[32] = {};
    // Uses 512 of the 1024 history values: per step of 128, the first 32 and the last 32, matched
    // with 64 consecutive window coefficients.
    for (int i = 0; i < 8; ++i) {
      const float* a = u + 128 * i;
      const float* b = u + 128 * i + 96;
      const float* da = d + 64 * i;
      const float* db = d + 64 * i + 32;
      for (int j = 0; j < 32; ++j) sums[j] += a[j] * da[j] + b[j] * db[j];
    }
    // Channels are interleaved: the caller starts `out` at the channel's own position and the
    // stride steps over the other channel.
    std::int16_t* o = out + std::size_t(slot) * 32 * std::size_t(stride);
    for (int j = 0; j < 32; ++j) o[j * stride] = ToSample(sums[j]);
  }
}

}  // namespace

// ---- Header -------------------------------------------------------------------------------

bool ParseHeader(const std::uint8_t* b, FrameHeader& h) {
  // Needs four readable bytes. The first eleven bits must all be set, the frame sync.
  if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
  if (((b[1] >> 1) & 3) != 1) return false;  // Layer III only
  const int versionBits = (b[1] >> 3) & 3;
  if (versionBits == 1) return false;
  const int bitrateIndex = b[2] >> 4;
  const int rateIndex = (b[2] >> 2) & 3;
  // Bitrate index 0 is the free format, whose frame length the header does not give; index 15 and
  // rate index 3 are not valid.
  if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;

  static const int kRates[3] = {44100, 48000, 32000};
  // 25 stands for MPEG 2.5, which runs at a quarter of the listed sample rates.
  h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h.bitrate = h.version == 1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex];
  h.sampleRateIndex = rateIndex;
  h.sampleRate = kRates[rateIndex] / (h.version == 1 ? 1 : h.version == 2 ? 2 : 4);
  h.mode = b[3] >> 6;
  h.modeExtension = (b[3] >> 4) & 3;
  h.channels = h.mode == 3 ? 1 : 2;
  h.crc = (b[1] & 1) == 0;
  if (h.version == 1) h.sideInfoLength = h.channels == 2 ? 32 : 17;
  else h.sideInfoLength = h.channels == 2 ? 17 : 9;
  const int padding = (b[2] >> 1) & 1;
  // Integer division comes before the padding byte: 128 kbit/s at 44100 Hz gives 18432000 / 44100
  // = 417, or 418 with padding.
  h.frameLength = std::size_t((h.version == 1 ? 144000 : 72000) * h.bitrate / h.sampleRate + padding);
  // The fields of h are already filled when this fails. It guarantees room for at least one byte
  // of main data after the side information.
  return h.frameLength > std::size_t(4 + (h.crc ? 2 : 0) + h.sideInfoLength);
}

// ---- Frame --------------------------------------------------------------------------------

void DecodeFrame(DecoderState& state, const std::uint8_t* frame, const FrameHeader& header,
                 std::vector<std::int16_t>& out) {
  // Expects a header accepted by ParseHeader and frameLength readable bytes at `frame`.
  const int channels = header.channels;
  const int rateIndex = header.sampleRateIndex;
  const std::size_t sideStart = 4 + (header.crc ? 2 : 0);
  BitReader sideReader(frame + sideStart, std::size_t(header.sideInfoLength));
  SideInfo si;
  ReadSideInfo(sideReader, channels, si);

  std::vector<std::uint8_t>& reservoir = state.reservoir;
  const std::size_t held = reservoir.size();
  const std::size_t mainStart = sideStart + std::size_t(header.sideInfoLength);
  // Appended before the reservoir check, so that a frame which cannot be decoded itself still
  // supplies data to later ones.
  reservoir.insert(reservoir.end(), frame + mainStart, frame + header.frameLength);
  auto keepTail = [&reservoir] {
    // mainDataBegin has 9 bits, so a later frame can reach back at most 511 bytes.
    if (reservoir.size() >= 512) reservoir.erase(reservoir.begin(), reservoir.end() - 511);
  };
  // Happens when decoding starts in mid-stream: the earlier bytes are not held, so no samples are
  // added to `out` and overlap and synthesis history stay as they are.
  if (std::size_t(si.mainDataBegin) > held) {
    keepTail();
    return;
  }

  std::int16_t pcm[1152 * 2];
  BitReader br(reservoir.data(), reservoir.size());
  // Main data begins before this frame's own bytes: with 511 bytes held and mainDataBegin 100,
  // reading starts at byte 411.
  br.Seek((held - std::size_t(si.mainDataBegin)) * 8);
  const std::size_t availableBits = reservoir.size() * 8;

  // Lives outside the granule loop because the second granule may reuse factors of the first.
  ScaleFactors sf[2];
  float xr[2][576];
  float subbands[32][18];
  int values[576];
  for (int gr = 0; gr < 2; ++gr) {
    bool granuleOk = true;
    int counts[2] = {0, 0};
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleInfo& g = si.granule[gr][ch];
      const std::size_t start = br.Position();
      const std::size_t end = start + std::size_t(g.part23Length);
      if (!granuleOk || end > availableBits || !GranuleShapeValid(g)) {
        granuleOk = false;
        // Moves on even after a failure, so the second granule is still read from its proper
        // start.
        br.Seek(end);
        continue;
      }
      ReadScaleFactors(br, g, gr, si.scfsi[ch], sf[ch]);
      // Scale factors alone can overrun the granule's length; that counts as a failure just as a
      // bad spectrum does.
      const int count = br.Position() <= end ? DecodeSpectrum(br, end, g, rateIndex, values) : -1;
      if (count < 0) {
        granuleOk = false;
      } else {
        counts[ch] = count;
        Requantise(g, rateIndex, sf[ch], values, count, xr[ch]);
      }
      // Unused bits at the end of the part are skipped, and bits over-read by the last quad are
      // given back.
      br.Seek(end);
    }
    if (!granuleOk) {
      // One bad channel silences both, since joint stereo needs the pair.
      for (int ch = 0; ch < channels; ++ch) std::fill(xr[ch], xr[ch] + kGranuleLines, 0.0f);
    } else if (header.mode == 1 && channels == 2) {
      JointStereo(header.modeExtension, si.granule[gr][1], rateIndex, sf[1], counts, xr[0], xr[1]);
    }
    for (int ch = 0; ch < channels; ++ch) {
      const GranuleInfo& g = si.granule[gr][ch];
      // A silent granule keeps the plain long-block shape so that its overlap still fades out.
      GranuleInfo plain;
      HybridSynthesis(granuleOk ? g : plain, rateIndex, xr[ch], state.overlap[ch], subbands);
      Synthesize(state, ch, subbands, pcm + gr * 576 * channels + ch, channels);
    }
  }
  // Once past the reservoir check, a frame yields 1152 samples per channel even if its granules
  // were silenced, which keeps the timing.
  out.insert(out.end(), pcm, pcm + 1152 * channels);
  // Trimmed last because the bit reader points into the reservoir.
  keepTail();
}

}  // namespace velmo::mp3
