/*
 * Finds a JPEG's first EXIF block by stepping from marker to marker, then looks up the orientation
 * in the first directory of the TIFF data inside it. ReadExifOrientation does the stepping and
 * ReadTiffOrientation the lookup, through a TiffReader set to the block's byte order. Lengths and
 * offsets come from the input, so they are checked against the bytes left before they are
 * followed.
 */
#include "io/exif_orientation.h"

#include <cstring>

namespace velmo {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

// Neither method checks bounds: the caller must first know that the two or four bytes at the
// offset lie within size. Bytes 01 12 read as 0x0112 when big is set, else as 0x1201.
struct TiffReader {
  const std::uint8_t* base;
  std::size_t size;
  bool big;  // "MM"

  std::uint32_t U16(std::size_t at) const {
    const std::uint8_t* p = base + at;
    return big ? (std::uint32_t(p[0]) << 8 | p[1]) : (std::uint32_t(p[1]) << 8 | p[0]);
  }
  std::uint32_t U32(std::size_t at) const {
    const std::uint8_t* p = base + at;
    return big ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
               : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
  }
};

// The TIFF structure after "Exif\0\0": header, then IFD0's entries.
Status ReadTiffOrientation(const std::uint8_t* tiff, std::size_t size, ExifOrientation& orientation) {
  if (size < 8) return kStatusBadFormat;
  TiffReader r{tiff, size, false};
  if (tiff[0] == 'M' && tiff[1] == 'M') r.big = true;
  else if (!(tiff[0] == 'I' && tiff[1] == 'I')) return kStatusBadFormat;
  if (r.U16(2) != 42) return kStatusBadFormat;
  const std::uint32_t ifd = r.U32(4);
  // Below 8 the directory would overlap the header. The upper bound leaves room for the two-byte
  // entry count, and size is at least 8 here, so the subtraction cannot wrap.
  if (ifd < 8 || ifd > size - 2) return kStatusBadFormat;
  const std::uint32_t entries = r.U16(ifd);
  if (entries > kExifIfdEntriesMax) return kStatusBadFormat;
  // Entries are 12 bytes; a directory cut short by the block's end is damaged.
  if (std::uint64_t(entries) * 12 > size - ifd - 2) return kStatusBadFormat;
  for (std::uint32_t i = 0; i < entries; ++i) {
    // With ifd 8, entry 0 starts at 10 and entry 1 at 22. Each holds tag, type, count and value at
    // offsets 0, 2, 4 and 8.
    const std::size_t at = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    if (r.U16(at) != kOrientationTag) continue;
    const std::uint32_t type = r.U16(at + 2);
    if (r.U32(at + 4) != 1) return kStatusBadFormat;  // one value, stored in the entry itself
    std::uint32_t value = 0;
    // A short fills the first two bytes of the four-byte field: big-endian 00 06 00 00 is 6, where
    // U32 would give 0x00060000.
    if (type == kTypeShort) value = r.U16(at + 8);
    else if (type == kTypeLong) value = r.U32(at + 8);
    else return kStatusBadFormat;
    if (value < 1 || value > 8) return kStatusBadFormat;
    orientation = ExifOrientation(value);
    return kOk;
  }
  // A directory without the tag is not damage; the caller's value stays as it was.
  return kOk;
}

}  // namespace

Status ReadExifOrientation(const std::uint8_t* bytes, std::size_t count, ExifOrientation& orientation) {
  orientation = ExifOrientation::kUpright;
  if (bytes == nullptr || count < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return kOk;  // not a JPEG
  std::size_t pos = 2;
  while (pos < count) {
    if (bytes[pos] != 0xFF) return kStatusBadFormat;
    while (pos < count && bytes[pos] == 0xFF) ++pos;  // fill bytes may pad any marker
    if (pos >= count) return kStatusBadFormat;
    const std::uint8_t marker = bytes[pos++];
    if (marker == 0xDA || marker == 0xD9) return kOk;  // the scan or the end: no EXIF before it
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    if (count - pos < 2) return kStatusBadFormat;
    // Big-endian whatever the TIFF order, and counting its own two bytes: 00 10 means 14 bytes of
    // data. Adding it to pos therefore lands on the next marker.
    const std::size_t length = std::size_t(bytes[pos]) << 8 | bytes[pos + 1];
    if (length < 2 || length > count - pos) return kStatusBadFormat;
    const std::uint8_t* data = bytes + pos + 2;
    const std::size_t size = length - 2;
    // APP1 segments can carry other data, such as XMP, so one without the signature is skipped
    // like the rest.
    if (marker == 0xE1 && size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
      ExifOrientation found = ExifOrientation::kUpright;
      const Status s = ReadTiffOrientation(data + 6, size - 6, found);
      if (s == kOk) orientation = found;
      return s;
    }
    pos += length;
  }
  return kOk;
}

}  // namespace velmo
