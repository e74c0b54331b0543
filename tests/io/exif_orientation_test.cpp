// EXIF orientation: the eight turns in both byte orders, the JPEGs that carry none, and damaged
// blocks, each answered with a status and the picture taken as stored.
#include "io/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/io/exif_builder.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ExifEntry;

// A JPEG's head: SOI, the given segments, then a scan marker and a little entropy data.
Bytes Jpeg(const std::vector<Bytes>& segments) {
  Bytes out = {0xFF, 0xD8};
  for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
  // The scan's length of 2 covers only the length field itself. FF D9 is the end marker.
  const Bytes scan = {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
  out.insert(out.end(), scan.begin(), scan.end());
  return out;
}

// The length 7 counts its own two bytes and the five of "JFIF" with its zero. A reader has to use
// it to step over this segment.
Bytes App0() { return {0xFF, 0xE0, 0x00, 0x07, 'J', 'F', 'I', 'F', 0}; }

// The enumerators must have the tag's own values, 1 to 8. The reader has to pass the APP0 segment,
// and then another directory entry that OrientationSegment puts before the orientation.
TEST(ExifOrientation, EveryOrientationInBothByteOrders) {
  for (const bool big : {false, true}) {
    for (std::uint32_t o = 1; o <= 8; ++o) {
      SCOPED_TRACE(std::string(big ? "MM " : "II ") + std::to_string(o));
      const Bytes jpeg = Jpeg({App0(), testing::OrientationSegment(o, big)});
      ExifOrientation got = ExifOrientation::kUpright;
      ASSERT_EQ(ReadExifOrientation(jpeg.data(), jpeg.size(), got), kOk);
      EXPECT_EQ(int(got), int(o));
    }
  }
}

// One input with the status and the orientation expected after the call; damaged input must still
// give 1, the picture as stored.
struct Case {
  const char* what;
  Bytes bytes;
  Status status;
  int orientation;
};

TEST(ExifOrientation, PicturesWithoutOneAndDamagedBlocksAreTakenAsStored) {
  const Bytes six = testing::OrientationSegment(6);
  const Bytes tiffSix = testing::TiffWithEntries(false, {{0x0112, 3, 1, 6}});
  Bytes cutDirectory = testing::TiffWithEntries(false, {{0x0112, 3, 1, 6}});
  // Offset 8 is the low byte of the entry count, right after the eight-byte TIFF header.
  cutDirectory[8] = 40;  // 40 entries promised, one written
  Bytes farDirectory = tiffSix;
  // Bytes 4 to 7 are the directory's offset, low byte first here, so it becomes 0x7F0000F0.
  farDirectory[4] = 0xF0;  // IFD0 past the block's end
  farDirectory[7] = 0x7F;
  Bytes badMagic = tiffSix;
  badMagic[2] = 43;
  Bytes manyEntries = tiffSix;
  // A count of 65535 would need 786,420 bytes of entries at 12 each, far more than a segment can
  // hold.
  manyEntries[8] = 0xFF;
  manyEntries[9] = 0xFF;
  Bytes shortLength = six;
  shortLength[3] = 1;  // a length below its own two bytes
  Bytes longLength = six;
  // The length was 46, or 0x002E, and becomes 0x7F2E, which is 32,558.
  longLength[2] = 0x7F;  // runs past the end of the file
  Bytes padded = {0xFF, 0xFF, 0xFF};  // fill bytes before the marker
  // Skips the segment's own FF because the last of the three above stands in for it, leaving two
  // fill bytes before E1.
  padded.insert(padded.end(), six.begin() + 1, six.end());
  // Having no orientation is no error: such input gives kOk and 1, while a damaged block or a
  // value outside 1 to 8 gives kStatusBadFormat and 1. An APP1 segment of another kind must not
  // end the search. A restart marker has no length field, so a reader that expected one would take
  // the next marker's bytes for it.
  const Case cases[] = {
      {"no bytes", {}, kOk, 1},
      {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}, kOk, 1},
      {"a JPEG without EXIF", Jpeg({App0()}), kOk, 1},
      {"EXIF without the tag", Jpeg({testing::ExifSegment(testing::TiffWithEntries(true, {{0x010F, 2, 1, 0}}))}), kOk, 1},
      {"APP1 that is not EXIF", Jpeg({{0xFF, 0xE1, 0x00, 0x08, 'h', 't', 't', 'p', 0, 0}, six}), kOk, 6},
      {"EXIF after the scan is not read", [&] {
         Bytes b = Jpeg({});
         // Goes in before the two bytes of the end marker and so after the scan, where the reader
         // has already stopped.
         b.insert(b.end() - 2, six.begin(), six.end());
         return b;
       }(), kOk, 1},
      {"fill bytes before the marker", Jpeg({padded}), kOk, 6},
      {"restart markers have no length", Jpeg({{0xFF, 0xD0}, six}), kOk, 6},
      {"orientation 0", Jpeg({testing::OrientationSegment(0)}), kStatusBadFormat, 1},
      {"orientation 9", Jpeg({testing::OrientationSegment(9, true)}), kStatusBadFormat, 1},
      {"orientation as a LONG", Jpeg({testing::ExifSegment(testing::TiffWithEntries(true, {{0x0112, 4, 1, 8}}))}), kOk, 8},
      {"orientation as text", Jpeg({testing::ExifSegment(testing::TiffWithEntries(false, {{0x0112, 2, 1, 6}}))}),
       kStatusBadFormat, 1},
      {"two orientations counted", Jpeg({testing::ExifSegment(testing::TiffWithEntries(false, {{0x0112, 3, 2, 6}}))}),
       kStatusBadFormat, 1},
      {"neither II nor MM", Jpeg({testing::ExifSegment([&] {
         Bytes t = tiffSix;
         t[0] = 'X';
         return t;
       }())}), kStatusBadFormat, 1},
      {"not 42", Jpeg({testing::ExifSegment(badMagic)}), kStatusBadFormat, 1},
      {"directory past the block", Jpeg({testing::ExifSegment(farDirectory)}), kStatusBadFormat, 1},
      {"directory cut short", Jpeg({testing::ExifSegment(cutDirectory)}), kStatusBadFormat, 1},
      {"65535 entries", Jpeg({testing::ExifSegment(manyEntries)}), kStatusBadFormat, 1},
      {"TIFF header cut short", Jpeg({testing::ExifSegment({'I', 'I', 42})}), kStatusBadFormat, 1},
      {"segment length below 2", Jpeg({shortLength}), kStatusBadFormat, 1},
      {"segment past the end", {0xFF, 0xD8, 0xFF, 0xE1, 0x7F, 0x00, 'E', 'x'}, kStatusBadFormat, 1},
      {"segment length past the end", [&] {
         Bytes b = {0xFF, 0xD8};
         b.insert(b.end(), longLength.begin(), longLength.end());
         return b;
       }(), kStatusBadFormat, 1},
      {"garbage where a marker belongs", {0xFF, 0xD8, 0x12, 0x34, 0x56}, kStatusBadFormat, 1},
      {"ends inside fill bytes", {0xFF, 0xD8, 0xFF, 0xFF}, kStatusBadFormat, 1},
      {"ends after a marker", {0xFF, 0xD8, 0xFF, 0xE1, 0x00}, kStatusBadFormat, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as a turn, so the cases that expect 1 pass only if the reader sets the result itself,
    // also when it fails.
    ExifOrientation got = ExifOrientation::kTurnedLeft;
    // An empty input is passed as null with size 0, which the reader must accept.
    EXPECT_EQ(ReadExifOrientation(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), got), c.status);
    EXPECT_EQ(int(got), c.orientation);
  }
}

}  // namespace
}  // namespace velmo
