// The PNG layout the program writes, read back by our reader, by the general decoder and by
// pngcheck; the reader's row filters against another writer's; its malformed-input table.
#include "io/png_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

#include "io/crc32.h"
#include "io/png_io.h"
#include "io/zlib_codec.h"
#include "tests/io/external_tools.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Valid premultiplied pixels (each colour byte at most its alpha) from a per-pixel rule.
template <typename Rule>
Image Make(std::int32_t w, std::int32_t h, Rule rule) {
  Image img(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) img.SetPixel(x, y, rule(x, y));
  return img;
}

std::uint32_t Premul(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return PackRgba(std::uint8_t(r * a / 255), std::uint8_t(g * a / 255), std::uint8_t(b * a / 255), a);
}

struct ImageCase {
  const char* name;
  Image image;
};

std::vector<ImageCase> ImageTable() {
  std::mt19937 rng(7);
  const auto noise = [&](std::int32_t, std::int32_t) {
    const std::uint32_t v = rng();
    return Premul(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24));
  };
  // A soft line across a transparent cel, as an animator's drawing leaves it.
  const auto sparse = [](std::int32_t x, std::int32_t y) {
    const int d = std::abs(y - x / 3 - 10);
    return d < 3 ? Premul(20, 30, 200, std::uint8_t(255 - d * 80)) : 0u;
  };
  return {{"empty", Image(64, 32)},
          {"full", Make(64, 32, [](std::int32_t, std::int32_t) { return PackRgba(51, 102, 153, 255); })},
          {"sparse", Make(201, 97, sparse)},
          {"noise", Make(61, 17, noise)},
          {"one pixel", Make(1, 1, [](std::int32_t, std::int32_t) { return Premul(9, 200, 77, 128); })},
          {"odd 3x5", Make(3, 5, [](std::int32_t x, std::int32_t y) { return Premul(std::uint8_t(x * 80), 0, std::uint8_t(y * 50), 200); })},
          {"one column", Make(1, 9, [](std::int32_t, std::int32_t y) { return Premul(255, 255, 255, std::uint8_t(y * 28)); })},
          {"one row", Make(37, 1, [](std::int32_t x, std::int32_t) { return Premul(std::uint8_t(x * 7), 3, 3, 255); })}};
}

// The general decoder's view of the same bytes, premultiplied as the program does.
Image GeneralDecode(const Bytes& png) {
  int w = 0, h = 0, comp = 0;
  stbi_uc* px = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &comp, 4);
  Image img;
  if (px) {
    EXPECT_EQ(img.SetFromStraightRgba(px, w, h), kOk);
  }
  stbi_image_free(px);
  return img;
}

TEST(PngCodec, EveryImageRoundTripsAndOtherReadersAgree) {
  testing::ScratchFolder dir("velmo-png-codec");
  std::vector<std::string> written;
  for (const bool smaller : {false, true}) {
    SetSmallerPngFiles(smaller);
    for (const ImageCase& c : ImageTable()) {
      SCOPED_TRACE(std::string(c.name) + (smaller ? ", smaller files" : ", automatic filters"));
      Bytes png;
      ASSERT_EQ(EncodePng(c.image, png), kOk);
      Image back;
      ASSERT_EQ(DecodePng(png.data(), png.size(), back), kOk);
      EXPECT_EQ(back.width, c.image.width);
      EXPECT_EQ(back.pixels, c.image.pixels);
      EXPECT_EQ(GeneralDecode(png).pixels, c.image.pixels);
      written.push_back(dir.File(std::to_string(written.size()) + ".png"));
      ASSERT_EQ(WritePngFile(written.back(), png), kOk);
    }
  }
  SetSmallerPngFiles(true);
  if (!testing::ToolAvailable("pngcheck")) GTEST_SKIP() << "pngcheck not installed";
  for (const std::string& f : written) EXPECT_TRUE(testing::RunQuiet("pngcheck -q '" + f + "'")) << f;
}

TEST(PngCodec, ReadsEveryRowFilterOfAnotherWriter) {
  // A writer told to use one filter on every row: our reader must undo each of the five.
  const Image noisy = ImageTable()[3].image, sparse = ImageTable()[2].image;
  for (int filter = 0; filter <= 4; ++filter)
    for (const Image* src : {&noisy, &sparse}) {
      Bytes straight;
      ToStraightRgba(*src, straight);
      stbi_write_force_png_filter = filter;
      Bytes png;
      stbi_write_png_to_func([](void* ctx, void* data, int n) {
        auto* out = static_cast<Bytes*>(ctx);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
      }, &png, src->width, src->height, 4, straight.data(), src->width * 4);
      stbi_write_force_png_filter = -1;
      ASSERT_TRUE(IsRgba8Png(png.data(), png.size()));
      Image back;
      const char* why = "";
      ASSERT_EQ(ReadRgbaPng(png.data(), png.size(), back, &why), kOk) << why;
      EXPECT_EQ(back.pixels, src->pixels) << "filter " << filter;
    }
}

TEST(PngRows, AutomaticChoiceTakesTheCheapestFilterOfEachRow) {
  // Rows: blank (none), a ramp (sub: every difference is 1), the same ramp again (up: all zero).
  const std::int32_t w = 40;
  Bytes rgba(std::size_t(w) * 4 * 3, 0);
  for (std::int32_t x = 0; x < w * 4; ++x) rgba[std::size_t(w * 4 + x)] = rgba[std::size_t(2 * w * 4 + x)] = std::uint8_t(x / 4 * 5 + 100);
  const std::size_t stride = std::size_t(w) * 4 + 1;
  for (const auto& [filters, expected] : {std::pair{PngRowFilters::kAutomatic, std::vector<int>{0, 1, 2}},
                                          std::pair{PngRowFilters::kNone, std::vector<int>{0, 0, 0}}}) {
    Bytes rows(PngFilteredSize(w, 3));
    FilterPngRows(rgba.data(), w, 3, filters, rows.data());
    for (int y = 0; y < 3; ++y) EXPECT_EQ(rows[std::size_t(y) * stride], expected[std::size_t(y)]) << "row " << y;
    ASSERT_TRUE(UnfilterPngRows(rows.data(), w, 3));
    for (int y = 0; y < 3; ++y)
      EXPECT_TRUE(std::equal(rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4, rows.begin() + std::ptrdiff_t(y * stride + 1)));
  }
}

// The rows filtered the plain way, byte by byte, as the format describes them: the writer's
// faster loops must choose and write exactly the same.
Bytes ReferenceFilteredRows(const Bytes& rgba, std::int32_t w, std::int32_t h) {
  const std::size_t n = std::size_t(w) * 4;
  Bytes out;
  const Bytes zeros(n, 0);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* cur = rgba.data() + std::size_t(y) * n;
    const std::uint8_t* prev = y > 0 ? cur - n : zeros.data();
    Bytes rows[5];
    std::uint64_t cost[5] = {};
    for (std::size_t i = 0; i < n; ++i) {
      const int x = cur[i], a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const int predicted[5] = {0, a, b, (a + b) / 2, paeth};
      for (int f = 0; f < 5; ++f) {
        const auto v = std::uint8_t(x - predicted[f]);
        rows[f].push_back(v);
        cost[f] += std::uint64_t(std::abs(int(std::int8_t(v))));
      }
    }
    const bool blank = std::all_of(cur, cur + n, [](std::uint8_t v) { return v == 0; });
    const int best = blank ? 0 : int(std::min_element(cost, cost + 5) - cost);
    out.push_back(std::uint8_t(best));
    out.insert(out.end(), rows[best].begin(), rows[best].end());
  }
  return out;
}

TEST(PngRows, AutomaticChoiceMatchesThePlainFilterOfEveryByte) {
  std::mt19937 rng(11);
  // Widths around the writer's 16-byte steps; rows of noise, of smooth ramps, of runs and blank.
  for (const std::int32_t w : {1, 2, 3, 4, 5, 7, 8, 9, 17, 33, 100}) {
    const std::int32_t h = 24;
    Bytes rgba(std::size_t(w) * std::size_t(h) * 4);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t i = 0; i < w * 4; ++i) {
        std::uint8_t& v = rgba[std::size_t(y) * std::size_t(w) * 4 + std::size_t(i)];
        switch (y % 4) {
          case 0: v = std::uint8_t(rng()); break;
          case 1: v = std::uint8_t(i * 3 + y * 5); break;
          case 2: v = std::uint8_t(rng() % 3 == 0 ? rng() : 200); break;
          default: v = y % 8 == 3 ? 0 : std::uint8_t(255 - i); break;
        }
      }
    Bytes rows(PngFilteredSize(w, h));
    FilterPngRows(rgba.data(), w, h, PngRowFilters::kAutomatic, rows.data());
    EXPECT_EQ(rows, ReferenceFilteredRows(rgba, w, h)) << "width " << w;
  }
}

// Frames flattened onto paper: rows of one colour, the same as the row above, and rows where a
// drawing breaks the paper over a span that starts and ends at every byte offset around the
// writer's 16-byte steps, near either end and in the middle; paper of a ramp (repeated rows that
// are not of one colour); a changed pixel in the first or the last place. The shortcuts over
// paper must choose and write what the plain filter does.
TEST(PngRows, AutomaticChoiceOverPaperMatchesThePlainFilter) {
  const std::uint8_t paper[4] = {251, 251, 249, 255};
  for (const std::int32_t w : {1, 2, 5, 9, 16, 40, 67}) {
    const std::size_t n = std::size_t(w) * 4;
    std::vector<Bytes> rows;
    const auto paperRow = [&] {
      Bytes r(n);
      for (std::size_t i = 0; i < n; ++i) r[i] = paper[i % 4];
      return r;
    };
    rows.push_back(paperRow());
    rows.push_back(paperRow());
    for (std::size_t from = 0; from < n; from += 3)
      for (const std::size_t length : {std::size_t(1), std::size_t(4), std::size_t(13), std::size_t(21), n}) {
        Bytes r = paperRow();
        for (std::size_t i = from; i < std::min(n, from + length); ++i) r[i] = std::uint8_t(40 + (i * 7) % 90);
        rows.push_back(r);
        rows.push_back(r);  // the same again: repeated ink
        rows.push_back(paperRow());
      }
    Bytes ramp(n);
    for (std::size_t i = 0; i < n; ++i) ramp[i] = std::uint8_t(i * 5 + 1);
    rows.push_back(ramp);
    rows.push_back(ramp);
    Bytes lastPixel = paperRow();
    lastPixel[n - 1] = 7;
    rows.push_back(lastPixel);
    Bytes rgba;
    for (const Bytes& r : rows) rgba.insert(rgba.end(), r.begin(), r.end());
    const std::int32_t h = std::int32_t(rows.size());
    Bytes filtered(PngFilteredSize(w, h));
    FilterPngRows(rgba.data(), w, h, PngRowFilters::kAutomatic, filtered.data());
    EXPECT_EQ(filtered, ReferenceFilteredRows(rgba, w, h)) << "width " << w;
  }
}

// A PNG built chunk by chunk, so each case breaks exactly one thing.
struct PngBuilder {
  Bytes bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  PngBuilder& Chunk(const char* type, const Bytes& data) {
    const std::uint32_t n = std::uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(std::uint8_t(n >> s));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), typed.begin(), typed.end());
    const std::uint32_t crc = Crc32(typed.data(), typed.size());
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(std::uint8_t(crc >> s));
    return *this;
  }
  PngBuilder& Header(std::uint32_t w, std::uint32_t h) {
    Bytes d;
    for (std::uint32_t v : {w, h})
      for (int s = 24; s >= 0; s -= 8) d.push_back(std::uint8_t(v >> s));
    d.insert(d.end(), {8, 6, 0, 0, 0});
    return Chunk("IHDR", d);
  }
};

// Filtered rows of a 4 x 4 image, filter byte `filter` on every row, deflated.
Bytes Stream(std::int32_t rows, std::uint8_t filter = 0) {
  Bytes raw(PngFilteredSize(4, rows), 0x40);
  for (std::int32_t y = 0; y < rows; ++y) raw[std::size_t(y) * 17] = filter;
  Bytes z;
  EXPECT_TRUE(ZlibCompress(raw.data(), raw.size(), z));
  return z;
}

TEST(PngCodec, MalformedInputTable) {
  const Bytes good = Stream(4);
  Bytes badAdler = good;
  badAdler.back() ^= 1;
  const struct Case {
    const char* name;
    Bytes png;
    const char* reason;  // empty: decodes
  } cases[] = {
      {"image data split over three chunks", PngBuilder().Header(4, 4).Chunk("IDAT", Bytes(good.begin(), good.begin() + 5)).Chunk("IDAT", Bytes(good.begin() + 5, good.end() - 3)).Chunk("IDAT", Bytes(good.end() - 3, good.end())).Chunk("IEND", {}).bytes, ""},
      {"an ancillary chunk", PngBuilder().Header(4, 4).Chunk("tEXt", {'a', 0, 'b'}).Chunk("IDAT", good).Chunk("IEND", {}).bytes, ""},
      {"no IEND", PngBuilder().Header(4, 4).Chunk("IDAT", good).bytes, "the file ends inside a chunk"},
      {"unknown critical chunk", PngBuilder().Header(4, 4).Chunk("ABCD", {1}).Chunk("IDAT", good).Chunk("IEND", {}).bytes, "unknown critical chunk"},
      {"second header", PngBuilder().Header(4, 4).Header(4, 4).Chunk("IDAT", good).Chunk("IEND", {}).bytes, "a second IHDR chunk"},
      {"no image data", PngBuilder().Header(4, 4).Chunk("IEND", {}).bytes, "no image data"},
      {"a row short", PngBuilder().Header(4, 4).Chunk("IDAT", Stream(3)).Chunk("IEND", {}).bytes, "not the size in the header"},
      {"a row too many", PngBuilder().Header(4, 4).Chunk("IDAT", Stream(5)).Chunk("IEND", {}).bytes, "not the size in the header"},
      {"bad zlib checksum", PngBuilder().Header(4, 4).Chunk("IDAT", badAdler).Chunk("IEND", {}).bytes, "image data damaged"},
      {"filter byte 5", PngBuilder().Header(4, 4).Chunk("IDAT", Stream(4, 5)).Chunk("IEND", {}).bytes, "unknown row filter"},
      {"width 0", PngBuilder().Header(0, 4).Chunk("IDAT", good).Chunk("IEND", {}).bytes, "bad image size in the header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img(1, 1);
    ::testing::internal::CaptureStderr();
    const Status s = DecodePng(c.png.data(), c.png.size(), img);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.reason[0] == 0) {
      EXPECT_EQ(s, kOk) << err;
      EXPECT_EQ(img.width, 4);
      EXPECT_EQ(img.GetPixel(3, 3), Premul(0x40, 0x40, 0x40, 0x40));
    } else {
      EXPECT_EQ(s, kStatusBadFormat);
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
      EXPECT_EQ(img.width, 1);  // untouched
    }
  }
}

TEST(PngCodec, RefusesAChunkWhoseChecksumIsWrong) {
  // The general decoder never looked at the checksums: a damaged cel loaded as garbage.
  Bytes png;
  ASSERT_EQ(EncodePng(ImageTable()[3].image, png), kOk);
  for (const std::size_t at : {std::size_t(23), std::size_t(29), std::size_t(45), png.size() - 14}) {
    Bytes hurt = png;
    hurt[at] ^= 0x10;
    Image img;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DecodePng(hurt.data(), hurt.size(), img), kStatusBadFormat) << at;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("chunk CRC mismatch"), std::string::npos) << at;
  }
}

}  // namespace
}  // namespace velmo
