/*
 * Checks the binary codecs for indexed cels and for linework by encoding, decoding and comparing,
 * then by feeding the decoders damaged payloads. Small builders put payloads together byte by
 * byte, so expected layouts and hostile headers do not depend on the encoder under test. For cels
 * the path is plane, runs of six bytes, zlib stream, then a 12-byte header in front; InflatedRuns
 * walks it backwards with stb's inflater. Linework is stored uncompressed, so its tests compare
 * and patch bytes at fixed offsets. Output arguments often start with stale content, because the
 * codecs must replace it on success and empty it on failure.
 */
#include "io/cel_payloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <stb_image.h>

// Declared by hand because stb_image.h offers only the decoding side; the definition has to be
// linked in from stb's image writer. The returned buffer is malloc'd and belongs to the caller.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A plane holding these ids (kNoSwatch for none), row-major.
SwatchIndexPlane Plane(std::int32_t w, std::int32_t h, const SwatchIds& ids) {
  SwatchIndexPlane p;
  p.width = w;
  p.height = h;
  // Planes do not store raw ids: StoredSwatch turns kNoSwatch into zero, so a zeroed entry means
  // no swatch and id 0 needs a nonzero stored value.
  for (std::uint16_t id : ids) p.stored.push_back(StoredSwatch(id));
  return p;
}

// The ids a plane holds, as Get reads them, row-major.
SwatchIds IdsOf(const SwatchIndexPlane& p) {
  SwatchIds ids;
  for (std::int32_t y = 0; y < p.height; ++y)
    for (std::int32_t x = 0; x < p.width; ++x) ids.push_back(p.Get(x, y));
  return ids;
}

// Makes the zlib stream with stb rather than the codec's own compressor, so the decoder is also
// tried on streams it did not write. The const_cast is there only because stb's signature takes a
// non-const pointer.
Bytes Deflate(const Bytes& raw) {
  int n = 0;
  unsigned char* z = stbi_zlib_compress(const_cast<std::uint8_t*>(raw.data()), int(raw.size()), &n, 8);
  Bytes out(z, z + n);
  std::free(z);
  return out;
}

// One run as the stream holds it: six packed bytes, a 16-bit id and then a 32-bit length. RunBytes
// writes the fields one at a time, since the struct itself may be padded to eight bytes.
struct Run {
  std::uint16_t id;
  std::uint32_t length;
};

// Serialises runs exactly as given, without merging or dropping any, so tests can state split,
// empty or overlong runs. {5, 2} becomes 05 00 02 00 00 00.
Bytes RunBytes(const std::vector<Run>& runs) {
  Bytes b;
  for (const Run& r : runs) {
    b.push_back(std::uint8_t(r.id));
    b.push_back(std::uint8_t(r.id >> 8));
    Put32(b, r.length);
  }
  return b;
}

// Puts the 12-byte header before a stream and checks nothing, so size and stream may disagree on
// purpose. The sizes are unsigned here to let a test write 0x80000000, which reads as a negative
// width.
Bytes Vix1(std::uint32_t w, std::uint32_t h, const Bytes& stream) {
  Bytes b = {'V', 'I', 'X', '1'};
  Put32(b, w);
  Put32(b, h);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// Skips the 12 header bytes and inflates the rest, so the payload must be at least that long. If
// inflating fails, stb returns null and n stays 0, which gives an empty result rather than a
// crash; callers have to check for that.
Bytes InflatedRuns(const Bytes& payload) {
  int n = 0;
  char* raw = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(payload.data()) + 12, int(payload.size() - 12), &n);
  Bytes out(raw, raw + n);
  std::free(raw);
  return out;
}

TEST(IndexPlanePayload, EncodesMaximalRuns) {
  // The stale 9 must be gone afterwards: the header comparison below would fail if the encoder
  // appended.
  Bytes out{9};
  ASSERT_EQ(EncodeIndexedCel(out, Plane(3, 1, {5, 5, 7})), kOk);
  ASSERT_GE(out.size(), 12u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), (Bytes{'V', 'I', 'X', '1', 3, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(InflatedRuns(out), RunBytes({{5, 2}, {7, 1}}));

  // A blank plane is a single run of 2,073,600 pixels, a length that does not fit in 16 bits and
  // that crosses every row end.
  ASSERT_EQ(EncodeIndexedCel(out, Plane(1920, 1080, SwatchIds(1920 * 1080, kNoSwatch))), kOk);
  EXPECT_EQ(InflatedRuns(out), RunBytes({{kNoSwatch, 1920 * 1080}}));

  // A plane without pixels is refused, and the output that still held the last payload is cleared.
  EXPECT_EQ(EncodeIndexedCel(out, SwatchIndexPlane{}), kStatusInvalid);
  EXPECT_TRUE(out.empty());
}

TEST(IndexPlanePayload, RoundTripsATableOfPlanes) {
  // A fixed seed gives the same noise plane on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  const auto make = [](std::int32_t w, std::int32_t h, auto rule) {
    SwatchIds ids(std::size_t(w) * std::size_t(h));
    // Turns the row-major index back into x (remainder) and y (quotient) for the rule: in a plane
    // 3 wide, entry 7 is x 1, y 2.
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = rule(std::int32_t(i % std::size_t(w)), std::int32_t(i / std::size_t(w)));
    return Plane(w, h, ids);
  };
  const struct {
    const char* name;
    SwatchIndexPlane plane;
  } cases[] = {
      {"empty", make(64, 32, [](std::int32_t, std::int32_t) { return kNoSwatch; })},
      {"full", make(64, 32, [](std::int32_t, std::int32_t) { return std::uint16_t(3); })},
      {"sparse", make(201, 97, [](std::int32_t x, std::int32_t y) { return std::abs(y - x / 3 - 10) < 3 ? std::uint16_t(1) : kNoSwatch; })},
      {"noise", make(61, 17, [&](std::int32_t, std::int32_t) { const std::uint16_t v = std::uint16_t(rng() % 7); return v == 6 ? kNoSwatch : v; })},
      {"one pixel", make(1, 1, [](std::int32_t, std::int32_t) { return std::uint16_t(9); })},
      {"odd 3x5", make(3, 5, [](std::int32_t x, std::int32_t y) { return std::uint16_t((x + y) % 2); })},
      {"one row", make(37, 1, [](std::int32_t x, std::int32_t) { return std::uint16_t(x / 5); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes payload;
    ASSERT_EQ(EncodeIndexedCel(payload, c.plane), kOk);
    // Another inflater reads the stream too: it is plain zlib, whoever wrote it.
    EXPECT_EQ(InflatedRuns(payload).size() % 6, 0u);
    // Needed beside the check for multiples of six, since a failed inflate gives 0 bytes and 0 % 6
    // is 0 as well.
    EXPECT_FALSE(InflatedRuns(payload).empty());
    SwatchIndexPlane back;
    ASSERT_EQ(DecodeIndexedCel(payload.data(), payload.size(), back, c.plane.width, c.plane.height), kOk);
    EXPECT_EQ(back.stored, c.plane.stored);
    EXPECT_EQ(IdsOf(back), IdsOf(c.plane));
  }
}

// A film's .idx as another writer could have made it: ids on three rows of 64 x 32, the lowest
// and the highest id a plane holds among them, and everything else no swatch. Decoded into a
// plane that held ids everywhere before, it reads back exactly, leaves every entry without an id
// as stored zero, and encodes to the same runs.
TEST(IndexPlanePayload, IdsOnAFewRowsRoundTripExactlyAndLeaveTheRestZero) {
  constexpr std::int32_t kW = 64, kH = 32;
  const std::uint16_t kTop = kNoSwatch - 1;  // 65534, the highest id a swatch can have
  // Row 3 from x 5 to 19, rows 18 and 19 whole, (0, 20), and row 31 from x 3 to 7.
  const std::vector<velmo::Run> runs = {{kNoSwatch, 3 * kW + 5},
                                 {0, 10},
                                 {kTop, 4},
                                 {7, 1},
                                 {kNoSwatch, 18 * kW - (3 * kW + 20)},
                                 {0, 2 * kW},
                                 {kTop, 1},
                                 {kNoSwatch, (31 * kW + 3) - (20 * kW + 1)},
                                 {9, 5},
                                 {kNoSwatch, kW - 8}};
  // Guards the hand-written table: 197 + 15 + 940 + 128 + 1 + 706 + 5 + 56 is 2048, or 64 x 32. A
  // wrong sum would otherwise look like a decoder failure.
  std::uint64_t total = 0;
  for (const velmo::Run& r : runs) total += r.length;
  ASSERT_EQ(total, std::uint64_t(kW) * kH);
  SwatchIds expected;
  // resize fills only the new entries, so each step appends one run to the expected ids.
  for (const velmo::Run& r : runs) expected.resize(expected.size() + r.length, r.id);
  const Bytes file = Vix1(kW, kH, Deflate(RunBytes(runs)));

  SwatchIndexPlane plane = Plane(kW, kH, SwatchIds(std::size_t(kW) * kH, 3));  // stale ids everywhere
  ASSERT_EQ(DecodeIndexedCel(file.data(), file.size(), plane, kW, kH), kOk);
  ASSERT_EQ(plane.stored.size(), std::size_t(kW) * kH);
  EXPECT_EQ(IdsOf(plane), expected);
  // Holds both ways: no swatch must be stored as zero, and a real id, 0 included, must not be.
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(plane.stored[i] == 0, expected[i] == kNoSwatch) << "entry " << i;
  std::int32_t rowsWithIds = 0;
  for (std::int32_t y = 0; y < kH; ++y) {
    const std::uint16_t* row = plane.StoredRow(y);
    rowsWithIds += std::any_of(row, row + kW, [](std::uint16_t v) { return v != 0; }) ? 1 : 0;
  }
  // Rows 3, 18, 19, 20 and 31.
  EXPECT_EQ(rowsWithIds, 5);
  // The probes sit on both sides of run borders, where an off-by-one in the lengths would show.
  // (5, 3) holds id 0, which must not read as no swatch.
  EXPECT_EQ(plane.Get(4, 3), kNoSwatch);
  EXPECT_EQ(plane.Get(5, 3), 0);
  EXPECT_EQ(plane.Get(15, 3), kTop);
  EXPECT_EQ(plane.Get(19, 3), 7);
  EXPECT_EQ(plane.Get(20, 3), kNoSwatch);
  EXPECT_EQ(plane.Get(63, 19), 0);
  EXPECT_EQ(plane.Get(0, 20), kTop);
  EXPECT_EQ(plane.Get(1, 20), kNoSwatch);

  Bytes again;
  ASSERT_EQ(EncodeIndexedCel(again, plane), kOk);
  // Only the header is compared byte for byte with the file: two compressors may write different
  // streams for the same runs, so those are compared after inflating.
  EXPECT_EQ(Bytes(again.begin(), again.begin() + 12), Bytes(file.begin(), file.begin() + 12));
  EXPECT_EQ(InflatedRuns(again), RunBytes(runs));  // the runs were maximal: the same ones come back
  SwatchIndexPlane back;
  ASSERT_EQ(DecodeIndexedCel(again.data(), again.size(), back, kW, kH), kOk);
  EXPECT_EQ(back.stored, plane.stored);
  EXPECT_EQ(IdsOf(back), expected);
  Bytes third;
  ASSERT_EQ(EncodeIndexedCel(third, back), kOk);
  // Here whole payloads can be compared, because the same encoder wrote both from equal planes.
  EXPECT_EQ(third, again);

  // Split none runs and empty runs say the same thing and decode to the same plane.
  std::vector<velmo::Run> split = {{kNoSwatch, 100}, {kNoSwatch, 0}, {4, 0}, {kNoSwatch, 3 * kW + 5 - 100}};
  // Replaces the first run, 197 long, by 100 + 0 + 0 + 97 and keeps the others. The empty run of
  // id 4 must paint nothing.
  split.insert(split.end(), runs.begin() + 1, runs.end());
  const Bytes splitFile = Vix1(kW, kH, Deflate(RunBytes(split)));
  SwatchIndexPlane fromSplit;
  ASSERT_EQ(DecodeIndexedCel(splitFile.data(), splitFile.size(), fromSplit, kW, kH), kOk);
  EXPECT_EQ(fromSplit.stored, plane.stored);
}

TEST(IndexPlanePayload, RoundTripsAgainstTheExpectedSize) {
  SwatchIds ids(64 * 48);
  // Mixes stretches of 7 and 13 so that runs vary in length and cross row ends: 7 entries of none,
  // 6 of id 0, 13 of id 1, 9 of id 2, then none again at entry 35.
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = std::uint16_t((i / 7) % 5 == 0 ? kNoSwatch : (i / 13) % 4);
  const SwatchIndexPlane plane = Plane(64, 48, ids);
  Bytes payload;
  ASSERT_EQ(EncodeIndexedCel(payload, plane), kOk);
  SwatchIndexPlane back;
  ASSERT_EQ(DecodeIndexedCel(payload.data(), payload.size(), back, 64, 48), kOk);
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 48);
  EXPECT_EQ(IdsOf(back), ids);
  // With no expected size given, the decoder takes the size from the header.
  SwatchIndexPlane unchecked;
  ASSERT_EQ(DecodeIndexedCel(payload.data(), payload.size(), unchecked), kOk);
  EXPECT_EQ(IdsOf(unchecked), ids);
}

TEST(IndexPlanePayload, MalformedInputTable) {
  struct Case {
    const char* what;
    Bytes payload;
    std::int32_t expect_w, expect_h;
    Status status;
  };
  const Bytes two_by_two = Deflate(RunBytes({{1, 4}}));
  // The limit for 4 x 4 is 16 runs of one pixel, or 96 bytes; anything longer cannot be needed,
  // save for empty runs.
  Bytes bomb = Vix1(4, 4, Deflate(Bytes(1 << 20, 0)));  // 1 MiB of runs for a 16-pixel plane
  Bytes garbled = Vix1(2, 2, two_by_two);
  // Byte 14 is the first one after the 12-byte header and zlib's own two, so the damage hits the
  // compressed data.
  garbled[14] ^= 0xFF;
  // A payload too short for the header or a negative size is kStatusInvalid; other damage is
  // kStatusBadFormat. In the wrapping case 0xFFFFFFFF + 5 is 4 in 32 bits, just the pixel count of
  // 2 x 2, so a 32-bit sum would accept it.
  const Case cases[] = {
      {"valid", Vix1(2, 2, two_by_two), 2, 2, kOk},
      {"zero-length run is allowed", Vix1(2, 2, Deflate(RunBytes({{1, 0}, {2, 4}}))), 2, 2, kOk},
      {"eleven bytes", Bytes{'V', 'I', 'X', '1', 2, 0, 0, 0, 2, 0, 0}, 2, 2, kStatusInvalid},
      {"other magic", [] { Bytes b = Vix1(2, 2, Deflate(RunBytes({{1, 4}}))); b[3] = '2'; return b; }(), 2, 2,
       kStatusBadFormat},
      {"not the canvas size", Vix1(2, 2, two_by_two), 2, 3, kStatusBadFormat},
      {"huge header, small canvas", Vix1(0x7FFFFFFF, 0x7FFFFFFF, two_by_two), 2, 2, kStatusBadFormat},
      {"negative width", Vix1(0x80000000u, 2, two_by_two), 2, 2, kStatusInvalid},
      {"one pixel short", Vix1(2, 2, Deflate(RunBytes({{1, 3}}))), 2, 2, kStatusBadFormat},
      {"run past the end", Vix1(2, 2, Deflate(RunBytes({{1, 3}, {2, 2}}))), 2, 2, kStatusBadFormat},
      {"three extra bytes", Vix1(2, 2, Deflate([] { Bytes b = RunBytes({{1, 4}}); b.resize(b.size() + 3); return b; }())), 2,
       2, kStatusBadFormat},
      {"run lengths wrap in 32 bits", Vix1(2, 2, Deflate(RunBytes({{1, 0xFFFFFFFFu}, {1, 5}}))), 2, 2, kStatusBadFormat},
      {"broken stream", garbled, 2, 2, kStatusBadFormat},
      {"no stream", Vix1(2, 2, {}), 2, 2, kStatusBadFormat},
      {"inflates past six bytes a pixel", bomb, 4, 4, kStatusBadFormat},
  };
  for (const Case& c : cases) {
    // Starts with a pixel in it, so the failing cases prove that the decoder empties the plane and
    // resets its width.
    SwatchIndexPlane plane = Plane(1, 1, {3});
    EXPECT_EQ(DecodeIndexedCel(c.payload.data(), c.payload.size(), plane, c.expect_w, c.expect_h), c.status) << c.what;
    if (c.status == kOk) {
      EXPECT_EQ(plane.stored.size(), std::size_t(c.expect_w) * std::size_t(c.expect_h)) << c.what;
    } else {
      EXPECT_TRUE(plane.stored.empty()) << c.what;
      EXPECT_EQ(plane.width, 0) << c.what;
    }
  }
  SwatchIndexPlane plane;
  EXPECT_EQ(DecodeIndexedCel(nullptr, 0, plane, 2, 2), kStatusInvalid);
  EXPECT_TRUE(plane.stored.empty());
  // Without an expected size the largest image still bounds the header.
  const Bytes giant = Vix1(16384, 16385, two_by_two);
  EXPECT_EQ(DecodeIndexedCel(giant.data(), giant.size(), plane), kStatusBadFormat);
}

// Covers a stroke with two points, one with none and one whose colour is left at its default. The
// negative zero, the fraction and 1e6 show whether floats survive bit for bit.
StrokeList SampleStrokes() {
  StrokeList strokes(3);
  strokes[0].SetRgba(0x80FF2010u);
  strokes[0].points = {{1.5f, 2.5f, 3.0f}, {-4.0f, 1e6f, 0.25f}};
  strokes[1].SetRgba(0x01020304u);  // no points: 8 bytes in the payload
  strokes[2].points = {{0.0f, -0.0f, 7.0f}};
  return strokes;
}

// Compares points by their bytes, since == would take -0.0 for 0.0. The sizes are compared first,
// which keeps both indexes in range.
bool SameStrokes(const StrokeList& a, const StrokeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Rgba() != b[i].Rgba() || a[i].points.size() != b[i].points.size()) return false;
    for (std::size_t k = 0; k < a[i].points.size(); ++k)
      if (std::memcmp(&a[i].points[k], &b[i].points[k], sizeof(LinePoint)) != 0) return false;
  }
  return true;
}

TEST(LineworkPayload, RoundTripsWithTheDocumentedLayout) {
  const StrokeList strokes = SampleStrokes();
  Bytes payload{1, 2};
  ASSERT_EQ(EncodeLinework(payload, strokes), kOk);
  // 12 for the header, then 8 for each stroke and 12 for each point: 12 + 32 + 8 + 20 = 72 bytes.
  EXPECT_EQ(payload.size(), 12u + (8 + 24) + 8 + (8 + 12));
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 20),
            (Bytes{'V', 'G', 'L', 'N', 1, 0, 0, 0, 3, 0, 0, 0, 0x10, 0x20, 0xFF, 0x80, 2, 0, 0, 0}));
  StrokeList back(5);
  ASSERT_EQ(DecodeLinework(payload.data(), payload.size(), back), kOk);
  EXPECT_TRUE(SameStrokes(back, strokes));

  payload.insert(payload.end(), {9, 9, 9, 9, 9});  // trailing bytes are ignored
  ASSERT_EQ(DecodeLinework(payload.data(), payload.size(), back), kOk);
  EXPECT_TRUE(SameStrokes(back, strokes));

  // The encoder refuses an empty list, although the decoder accepts a payload that counts zero
  // strokes, as the malformed-input test shows at its end.
  EXPECT_EQ(EncodeLinework(payload, {}), kStatusInvalid);
  EXPECT_TRUE(payload.empty());
}

TEST(LineworkPayload, MalformedInputTable) {
  Bytes good;
  ASSERT_EQ(EncodeLinework(good, SampleStrokes()), kOk);
  // Overwrites four bytes of a good payload, low byte first. The offsets used are 0 magic, 4
  // version, 8 stroke count, 16 first stroke's point count, 20 its first coordinate and 28 its
  // first radius.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    return b;
  };
  auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::uint32_t nan_bits, inf_bits;
  const float inf = std::numeric_limits<float>::infinity();
  std::memcpy(&nan_bits, &nan, 4);
  std::memcpy(&inf_bits, &inf, 4);
  struct Case {
    const char* what;
    Bytes payload;
  };
  // The one-past case claims (72 - 12) / 8 + 1 = 8 strokes, whose headers alone need 64 bytes
  // where 60 remain. The cut at 12 + 32 + 4 = 48 ends halfway through the second stroke's header.
  const Case cases[] = {
      {"eleven bytes", cut(11)},
      {"other magic", patched(0, 0x4E4C4758)},
      {"version 2", patched(4, 2)},
      {"more strokes than bytes", patched(8, 0xFFFFFFFFu)},
      {"stroke count one past the bytes", patched(8, std::uint32_t((good.size() - 12) / 8 + 1))},
      {"point count past the bytes", patched(16, 1000)},
      {"truncated in the points", cut(good.size() - 4)},
      {"truncated before a stroke header", cut(12 + 32 + 4)},
      {"NaN coordinate", patched(20, nan_bits)},
      {"infinite radius", patched(28, inf_bits)},
  };
  for (const Case& c : cases) {
    // Filled before each call, so an empty list afterwards shows that strokes read before the
    // error was met are dropped too.
    StrokeList strokes = SampleStrokes();
    EXPECT_EQ(DecodeLinework(c.payload.data(), c.payload.size(), strokes), kStatusBadFormat) << c.what;
    EXPECT_TRUE(strokes.empty()) << c.what;
  }
  StrokeList strokes = SampleStrokes();
  EXPECT_EQ(DecodeLinework(nullptr, 0, strokes), kStatusBadFormat);
  const Bytes none = {'V', 'G', 'L', 'N', 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(DecodeLinework(none.data(), none.size(), strokes), kOk);
  EXPECT_TRUE(strokes.empty());
}

}  // namespace
}  // namespace velmo
