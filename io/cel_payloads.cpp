#include "io/cel_payloads.h"

// Sections: [Index plane] VIX1 encode and decode, [Linework] VGLN encode and decode.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/byte_order.h"
#include "io/zlib_codec.h"
#include "model/ids.h"
#include "model/large_pages.h"
#include "model/image.h"

namespace velmo {
namespace {

constexpr std::uint8_t kIndexMagic[4] = {'V', 'I', 'X', '1'};
constexpr std::uint8_t kLineMagic[4] = {'V', 'G', 'L', 'N'};
constexpr std::size_t kRunBytes = 6;
constexpr std::uint64_t kMaxPlanePixels = kMaxImageBytes / 4;
void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[4];
  Put32(b, v);
  out.insert(out.end(), b, b + 4);
}
void AppendFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  Append32(out, w);
}
float GetFloat(const std::uint8_t* p) {
  const std::uint32_t w = Get32(p);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

void EmptyPlane(SwatchIndexPlane& plane) {
  SwatchIds().swap(plane.stored);  // gives the memory back: a later resize gets fresh zeroes
  plane.width = 0;
  plane.height = 0;
}

Status DecodeIndexed(const std::uint8_t* data, std::size_t size, SwatchIndexPlane& plane, bool expect,
                     std::int32_t expectedWidth, std::int32_t expectedHeight) {
  EmptyPlane(plane);  // every failure leaves the plane empty, never half-filled
  if (!data || size < 12) return kStatusInvalid;
  if (std::memcmp(data, kIndexMagic, 4) != 0) return kStatusBadFormat;
  const std::uint32_t w = Get32(data + 4);
  const std::uint32_t h = Get32(data + 8);
  if (std::int32_t(w) < 0 || std::int32_t(h) < 0) return kStatusInvalid;
  // The header's size is checked before anything is inflated or allocated.
  const std::uint64_t pixels = std::uint64_t(w) * h;
  if ((expect && (std::int64_t(w) != expectedWidth || std::int64_t(h) != expectedHeight)) || pixels > kMaxPlanePixels)
    return kStatusBadFormat;
  std::vector<std::uint8_t> runs;
  if (!ZlibInflateBounded(data + 12, size - 12, std::size_t(pixels * kRunBytes), runs)) return kStatusBadFormat;
  const std::size_t runs_size = runs.size();
  if (runs_size % kRunBytes != 0) return kStatusBadFormat;  // a partial run
  plane.width = std::int32_t(w);
  plane.height = std::int32_t(h);
  // Emptied above, so the entries arrive as fresh zeroed memory, i.e. kNoSwatch: only the runs
  // of a real id are written, and the pages of rows without one stay untouched.
  plane.stored.resize(std::size_t(pixels));
  const std::uint8_t* r = runs.data();
  std::uint64_t filled = 0;  // 64-bit: u32 run lengths could wrap a 32-bit sum
  for (std::size_t at = 0; at < runs_size; at += kRunBytes) {
    const std::uint16_t id = std::uint16_t(Get16(r + at));
    const std::uint64_t length = Get32(r + at + 2);
    if (length > pixels - filled) {
      EmptyPlane(plane);
      return kStatusBadFormat;
    }
    if (id != kNoSwatch)
      std::fill_n(plane.stored.begin() + std::ptrdiff_t(filled), std::size_t(length), StoredSwatch(id));
    filled += length;
  }
  if (filled != pixels) {
    EmptyPlane(plane);
    return kStatusBadFormat;
  }
  return kOk;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [Index plane]

Status EncodeIndexedCel(std::vector<std::uint8_t>& out, const SwatchIndexPlane& plane) {
  out.clear();
  const std::uint64_t pixels = std::uint64_t(std::max(plane.width, 0)) * std::uint64_t(std::max(plane.height, 0));
  if (plane.stored.empty() || pixels == 0 || plane.stored.size() < pixels) return kStatusInvalid;

  std::vector<std::uint8_t> runs;
  runs.reserve(std::size_t(pixels / 8 + 16));
  std::uint16_t value = 0;
  std::uint64_t length = 0;
  const auto flush = [&] {
    if (length == 0) return;
    std::uint8_t run[kRunBytes];
    Put16(run, SwatchFromStored(value));  // the file holds real ids, kNoSwatch for none
    Put32(run + 2, std::uint32_t(length));
    runs.insert(runs.end(), run, run + kRunBytes);
    length = 0;
  };
  const auto add = [&](std::uint16_t v, std::uint64_t count) {
    if (v != value || length + count > 0xFFFFFFFFu) {
      flush();
      value = v;
    }
    length += count;
  };
  // Pages of the plane never written hold "no swatch" and are not read: on a system without a
  // shared zero page a read would make the whole plane resident (model/large_pages.h). Pieces end
  // on page boundaries, which never split an entry.
  const std::uint16_t* stored = plane.stored.data();
  const std::size_t bytes = std::size_t(pixels) * 2;
  const UntouchedPages untouched(stored, bytes);
  const bool known = untouched.Known() && reinterpret_cast<std::uintptr_t>(stored) % 2 == 0;
  for (std::size_t at = 0; at < bytes;) {
    const std::size_t end = known ? untouched.PieceEnd(at) : bytes;
    if (known && untouched.Untouched(at, end - at)) {
      add(kStoredNoSwatch, (end - at) / 2);
    } else {
      for (std::size_t i = at / 2; i < end / 2; ++i) add(stored[i], 1);
    }
    at = end;
  }
  flush();
  out.insert(out.end(), kIndexMagic, kIndexMagic + 4);
  Append32(out, std::uint32_t(plane.width));
  Append32(out, std::uint32_t(plane.height));
  if (!ZlibCompress(runs.data(), runs.size(), out)) {
    out.clear();
    return kStatusBadFormat;
  }
  return kOk;
}

Status DecodeIndexedCel(const std::uint8_t* data, std::size_t size, SwatchIndexPlane& plane,
                        std::int32_t expectedWidth, std::int32_t expectedHeight) {
  return DecodeIndexed(data, size, plane, true, expectedWidth, expectedHeight);
}

Status DecodeIndexedCel(const std::uint8_t* data, std::size_t size, SwatchIndexPlane& plane) {
  return DecodeIndexed(data, size, plane, false, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// [Linework]

Status EncodeLinework(std::vector<std::uint8_t>& out, const StrokeList& strokes) {
  out.clear();
  if (strokes.empty()) return kStatusInvalid;
  std::size_t bytes = 12;
  for (const LineStroke& s : strokes) bytes += 8 + s.points.size() * 12;
  out.reserve(bytes);
  out.insert(out.end(), kLineMagic, kLineMagic + 4);
  Append32(out, 1);
  Append32(out, std::uint32_t(strokes.size()));
  for (const LineStroke& s : strokes) {
    out.push_back(s.r);
    out.push_back(s.g);
    out.push_back(s.b);
    out.push_back(s.a);
    Append32(out, std::uint32_t(s.points.size()));
    for (const LinePoint& p : s.points) {
      AppendFloat(out, p.x);
      AppendFloat(out, p.y);
      AppendFloat(out, p.radius);
    }
  }
  return kOk;
}

Status DecodeLinework(const std::uint8_t* data, std::size_t size, StrokeList& strokes) {
  strokes.clear();
  if (!data || size < 12 || std::memcmp(data, kLineMagic, 4) != 0) return kStatusBadFormat;
  const std::uint32_t version = Get32(data + 4);
  const std::uint64_t count = Get32(data + 8);
  // Every stroke takes at least 8 bytes, so the count is checked before the list is sized.
  if (version != 1 || count > (size - 12) / 8) return kStatusBadFormat;
  StrokeList out;
  out.reserve(std::size_t(count));
  std::size_t at = 12;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (size - at < 8) return kStatusBadFormat;
    LineStroke s;
    s.r = data[at];
    s.g = data[at + 1];
    s.b = data[at + 2];
    s.a = data[at + 3];
    const std::uint64_t n = Get32(data + at + 4);
    at += 8;
    if (n > (size - at) / 12) return kStatusBadFormat;
    s.points.resize(std::size_t(n));
    for (LinePoint& p : s.points) {
      p.x = GetFloat(data + at);
      p.y = GetFloat(data + at + 4);
      p.radius = GetFloat(data + at + 8);
      at += 12;
      // A NaN or infinite coordinate would reach the rasteriser's float-to-int conversions.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.radius)) return kStatusBadFormat;
    }
    out.push_back(std::move(s));
  }
  strokes = std::move(out);
  return kOk;
}

}  // namespace velmo
