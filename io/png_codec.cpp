#include "io/png_codec.h"

// Sections: [Chunks] framing, [Write] WriteRgbaPng, [Read] IsRgba8Png and ReadRgbaPng.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "io/byte_order.h"
#include "io/crc32.h"
#include "io/scratch_pool.h"
#include "io/zlib_codec.h"

namespace velmo {
namespace {

// ---- [Chunks] ----

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// A chunk's length field is 31 bits; image data beyond this much goes on in a further IDAT.
constexpr std::size_t kMaxChunkData = std::size_t(1) << 30;
constexpr std::uint32_t kMaxPngSide = 0x7FFFFFFFu;

void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

void AppendChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[8];
  PutBe32(head, std::uint32_t(size));
  std::memcpy(head + 4, type, 4);
  out.insert(out.end(), head, head + 8);
  if (size) out.insert(out.end(), data, data + size);
  // The CRC covers the type and the data, not the length.
  std::uint8_t crc[4];
  PutBe32(crc, Crc32(Crc32(0, type, 4), data, size));
  out.insert(out.end(), crc, crc + 4);
}

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

// ---- [Write] ----

bool WriteRgbaPng(const std::uint8_t* straightRgba, std::int32_t width, std::int32_t height, PngRowFilters filters,
                  std::vector<std::uint8_t>& out, DeflateEffort effort) {
  if (!straightRgba || width <= 0 || height <= 0) return false;
  const std::size_t filteredSize = PngFilteredSize(width, height);
  std::vector<std::uint8_t> stream;
  {
    const Scratch filtered(filteredSize);
    FilterPngRows(straightRgba, width, height, filters, filtered.get());
    if (!ZlibCompress(filtered.get(), filteredSize, stream, effort)) return false;
  }

  std::vector<std::uint8_t> png;
  png.reserve(8 + 25 + stream.size() + 12 * (1 + stream.size() / kMaxChunkData) + 12);
  png.insert(png.end(), kSignature, kSignature + 8);
  std::uint8_t ihdr[13];
  PutBe32(ihdr, std::uint32_t(width));
  PutBe32(ihdr + 4, std::uint32_t(height));
  ihdr[8] = 8;   // bits per channel
  ihdr[9] = 6;   // RGBA
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering, the only method
  ihdr[12] = 0;  // not interlaced
  AppendChunk(png, "IHDR", ihdr, sizeof ihdr);
  for (std::size_t at = 0; at < stream.size(); at += kMaxChunkData)
    AppendChunk(png, "IDAT", stream.data() + at, std::min(kMaxChunkData, stream.size() - at));
  AppendChunk(png, "IEND", nullptr, 0);
  out = std::move(png);
  return true;
}

// ---- [Read] ----

bool IsRgba8Png(const std::uint8_t* data, std::size_t size) {
  return size >= 33 && std::equal(kSignature, kSignature + 8, data) && GetBe32(data + 8) == 13 &&
         IsType(data + 12, "IHDR") && data[24] == 8 && data[25] == 6 && data[28] == 0;
}

Status ReadRgbaPng(const std::uint8_t* data, std::size_t size, Image& out, const char** why) {
  const auto fail = [why](const char* reason) {
    *why = reason;
    return kStatusBadFormat;
  };
  if (!IsRgba8Png(data, size)) return fail("not an 8-bit RGBA PNG");
  const std::uint32_t w = GetBe32(data + 16), h = GetBe32(data + 20);
  if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide) return fail("bad image size in the header");
  if (data[26] != 0 || data[27] != 0) return fail("unknown compression or filter method");
  if (std::uint64_t(w) * h * 4 > kMaxImageBytes) return fail("image too large");

  // Every chunk is checked before anything is inflated; the image data is gathered in order.
  struct Span {
    const std::uint8_t* data;
    std::size_t size;
  };
  std::vector<Span> idat;
  std::size_t idatBytes = 0;
  bool ended = false;
  for (std::size_t at = 8; !ended;) {
    if (size - at < 12) return fail("the file ends inside a chunk");
    const std::size_t length = GetBe32(data + at);
    const std::uint8_t* type = data + at + 4;
    if (length > kMaxPngSide || length > size - at - 12) return fail("chunk runs past the end of the data");
    if (Crc32(type, length + 4) != GetBe32(type + 4 + length)) return fail("chunk CRC mismatch");
    if (at == 8) {
      // the header, checked above
    } else if (IsType(type, "IDAT")) {
      idat.push_back({type + 4, length});
      idatBytes += length;
    } else if (IsType(type, "IEND")) {
      ended = true;
    } else if (IsType(type, "IHDR")) {
      return fail("a second IHDR chunk");
    } else if (!(type[0] & 0x20) && !IsType(type, "PLTE")) {
      return fail("unknown critical chunk");  // ancillary chunks (lower-case first letter) are skipped
    }
    at += length + 12;
  }
  if (idat.empty()) return fail("no image data");

  // One stream in one buffer: the usual single IDAT is inflated where it lies.
  std::vector<std::uint8_t> joined;
  const std::uint8_t* stream = idat.front().data;
  if (idat.size() > 1) {
    joined.reserve(idatBytes);
    for (const Span& s : idat) joined.insert(joined.end(), s.data, s.data + s.size);
    stream = joined.data();
  }
  const std::size_t filteredSize = PngFilteredSize(std::int32_t(w), std::int32_t(h));
  const Scratch rows(filteredSize);
  if (!ZlibInflateExact(stream, idatBytes, rows.get(), filteredSize))
    return fail("image data damaged or not the size in the header");
  joined = {};
  if (!UnfilterPngRows(rows.get(), std::int32_t(w), std::int32_t(h))) return fail("unknown row filter");

  // The image starts transparent, and a pixel without alpha premultiplies to zero, so only each
  // row's span from its first to its last visible pixel is written: a line drawing on an empty cel
  // makes resident only the pages its ink lies on. How many rows hold ink decides the memory: a
  // picture inked on most rows is worth large pages, a line drawing on a few is not
  // (model/large_pages.h). The spans are gathered first, over the unfiltered rows.
  const std::size_t rowBytes = std::size_t(w) * 4;
  struct InkSpan {
    std::uint32_t y, x0, x1;  // pixels [x0, x1) of row y
  };
  std::vector<InkSpan> spans;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = rows.get() + std::size_t(y) * (rowBytes + 1) + 1;
    std::uint32_t x0 = 0, x1 = w;
    while (x0 < w && row[std::size_t(x0) * 4 + 3] == 0) ++x0;
    if (x0 == w) continue;
    while (row[std::size_t(x1 - 1) * 4 + 3] == 0) --x1;
    spans.push_back({y, x0, x1});
  }
  Image decoded;
  if (decoded.Resize(std::int32_t(w), std::int32_t(h)) != kOk) return fail("image too large");
  std::uint8_t* pixels = decoded.pixels.data();
  if (spans.size() > h / 2) {
    decoded.ExpectFilled();
  } else {
    // The pages under the ink, asked for in runs rather than taken one fault at a time. Pages are
    // counted from the address, not from the picture's first byte: a block need not start on a page.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pixels);
    const auto pageOf = [base](std::size_t offset) { return (base + offset) / kUntouchedPageBytes; };
    std::size_t runFrom = 0, runTo = 0;
    for (const InkSpan& s : spans) {
      const std::size_t from = std::size_t(s.y) * rowBytes + std::size_t(s.x0) * 4;
      const std::size_t to = std::size_t(s.y) * rowBytes + std::size_t(s.x1) * 4;
      if (runTo > runFrom && pageOf(from) > pageOf(runTo - 1) + 1) {
        PrepareWrite(pixels + runFrom, runTo - runFrom);
        runFrom = from;
      } else if (runTo == runFrom) {
        runFrom = from;
      }
      runTo = to;
    }
    if (runTo > runFrom) PrepareWrite(pixels + runFrom, runTo - runFrom);
  }
  for (const InkSpan& s : spans) {
    const std::uint8_t* row = rows.get() + std::size_t(s.y) * (rowBytes + 1) + 1;
    PremultiplyStraightRgba(row + std::size_t(s.x0) * 4, pixels + std::size_t(s.y) * rowBytes + std::size_t(s.x0) * 4,
                            s.x1 - s.x0);
  }
  out = std::move(decoded);
  return kOk;
}

}  // namespace velmo
