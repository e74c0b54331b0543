// The mark a console mode puts in the picture it writes: read back as the mode's name, invisible
// to a reader of the picture, and never read into a file that merely looks alike.
#include "io/selftest_mark.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/png_io.h"
#include "model/image.h"

namespace velmo {
namespace {

std::vector<std::uint8_t> TinyPng() {
  Image image(3, 2);
  image.Fill(0xFF336699u);
  std::vector<std::uint8_t> png;
  EXPECT_EQ(EncodePng(image, png), kOk);
  return png;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SelfTestMark, TheMarkedPictureNamesItsModeAndDecodesAsBefore) {
  const std::vector<std::uint8_t> plain = TinyPng();
  std::vector<std::uint8_t> marked = plain;
  AddSelfTestMark(marked, "--pentest");
  EXPECT_EQ(SelfTestMarkOf(Text(marked)), "--pentest");
  EXPECT_EQ(SelfTestMarkOf(Text(plain)), "");
  Image a, b;
  ASSERT_EQ(DecodePng(plain.data(), plain.size(), a), kOk);
  ASSERT_EQ(DecodePng(marked.data(), marked.size(), b), kOk);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.GetPixel(2, 1), b.GetPixel(2, 1));
}

struct Alike {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> spoil;  // applied to a marked picture
};

TEST(SelfTestMark, ALookAlikeCarriesNone) {
  const Alike cases[] = {
      {"cut_inside_the_mark", [](std::vector<std::uint8_t>& b) { b.resize(50); }},
      // The chunk after the 33 bytes of signature and header: length, type, then "Software".
      {"checksum_off", [](std::vector<std::uint8_t>& b) { b[33 + 8 + 36] ^= 0x01; }},
      {"keyword_changed", [](std::vector<std::uint8_t>& b) { b[33 + 8] = 'X'; }},
      {"length_past_the_head", [](std::vector<std::uint8_t>& b) { b[33] = 0x7F; }},
      {"no_picture", [](std::vector<std::uint8_t>& b) { b[1] = 'J'; }},
      {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); }},
  };
  for (const Alike& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = TinyPng();
    AddSelfTestMark(bytes, "--screenshot");
    c.spoil(bytes);
    EXPECT_EQ(SelfTestMarkOf(Text(bytes)), "");
  }
}

TEST(SelfTestMark, OnlyAPictureIsMarked) {
  std::vector<std::uint8_t> text = {'n', 'o', 't', 'e', 's'};
  AddSelfTestMark(text, "--pentest");
  EXPECT_EQ(Text(text), "notes");
}

}  // namespace
}  // namespace velmo
