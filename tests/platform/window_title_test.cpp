/*
 * Checks how long a UTF-8 title is in UTF-16 units, with -1 for malformed input, and that a title
 * is accepted only when it is well formed and at most 511 units long.
 */
#include "platform/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(WindowTitle, CountsUtf16UnitsAndRefusesBrokenUtf8) {
  struct Case {
    const char* name;
    std::string text;
    int units;
  };
  const Case kCases[] = {
      {"ascii", "Velmo - scene 1", 15},
      {"empty", "", 0},
      {"two-byte", "\xC3\xA9", 1},
      {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", 2},
      {"four-byte takes a surrogate pair", "\xF0\x9F\x98\x80", 2},
      {"cut-off sequence", "ab\xC3", -1},
      {"stray continuation byte", "\x80", -1},
      {"overlong slash", "\xC0\xAF", -1},
      {"overlong three-byte", "\xE0\x80\xAF", -1},
      {"surrogate code point", "\xED\xA0\x80", -1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", -1},
      {"invalid lead byte", "\xFF", -1},
      {"continuation expected", "\xE6\x41\x41", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The count is neither bytes nor characters: the three-byte case has 6 bytes and 2 units, the
    // emoji 4 bytes and 2 units.
    EXPECT_EQ(Utf16UnitsOfUtf8(c.text), c.units);
  }
}

TEST(WindowTitle, FitsOnlyUpTo511Utf16Units) {
  EXPECT_TRUE(IsApplicableTitle(std::string(511, 'a')));
  EXPECT_FALSE(IsApplicableTitle(std::string(512, 'a')));
  // Each emoji adds two units, so 511 can't be hit exactly. 255 of them are 1020 bytes yet fit,
  // which shows that the limit isn't in bytes.
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_TRUE(IsApplicableTitle(Repeat(emoji, 255)));   // 510 units
  EXPECT_FALSE(IsApplicableTitle(Repeat(emoji, 256)));  // 512 units
  EXPECT_FALSE(IsApplicableTitle("bad \xC3"));
}

}  // namespace
}  // namespace velmo
