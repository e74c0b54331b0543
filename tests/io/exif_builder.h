#pragma once
// Makes the EXIF blocks of tests: an APP1 "Exif\0\0" segment whose IFD0 holds an orientation
// entry, in either byte order, and a way to put it into a JPEG right after its start marker.

#include <cstdint>
#include <vector>

namespace velmo::testing {

struct ExifEntry {
  std::uint16_t tag = 0x0112;
  std::uint16_t type = 3;  // SHORT
  std::uint32_t count = 1;
  std::uint32_t value = 1;
};

// The TIFF structure after "Exif\0\0": header ("II" or "MM", 42, IFD0 at 8) and the entries.
inline std::vector<std::uint8_t> TiffWithEntries(bool bigEndian, const std::vector<ExifEntry>& entries) {
  std::vector<std::uint8_t> t;
  auto u16 = [&](std::uint32_t v) {
    if (bigEndian) t.insert(t.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else t.insert(t.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) t.insert(t.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    else t.insert(t.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  t.push_back(bigEndian ? 'M' : 'I');
  t.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(std::uint32_t(entries.size()));
  for (const ExifEntry& e : entries) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    // A SHORT sits in the first two bytes of the value field, whatever the byte order.
    if (e.type == 3) {
      u16(e.value);
      u16(0);
    } else {
      u32(e.value);
    }
  }
  u32(0);  // no next IFD
  return t;
}

// The APP1 segment (marker, length, "Exif\0\0", the TIFF bytes).
inline std::vector<std::uint8_t> ExifSegment(const std::vector<std::uint8_t>& tiff) {
  const std::size_t length = tiff.size() + 8;
  std::vector<std::uint8_t> s = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
  s.insert(s.end(), tiff.begin(), tiff.end());
  return s;
}

inline std::vector<std::uint8_t> OrientationSegment(std::uint32_t orientation, bool bigEndian = false) {
  return ExifSegment(TiffWithEntries(bigEndian, {{0x010F, 2, 1, 0}, {0x0112, 3, 1, orientation}}));
}

// `jpeg` with `segment` inserted after its SOI marker.
inline std::vector<std::uint8_t> WithSegment(const std::vector<std::uint8_t>& jpeg, const std::vector<std::uint8_t>& segment) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace velmo::testing
