// Which lines of a user's text file count as plain text: well-formed UTF-8 without control
// characters other than tab and CR. A U+FFFD written out in the file is text like any other;
// the malformed sequences that decode to it are not.
#include "io/text_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(TextLines, PlainTextLineAcceptsOnlyWellFormedUtf8WithoutControls) {
  struct Case {
    const char* what;
    std::string line;
    bool plain;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii with tab and CR", "pose\tleft arm\r", true},
      {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC", true},
      {"the replacement character itself", "a\xEF\xBF\xBD" "b", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"line feed", "a\nb", false},
      {"NUL", std::string("a\0b", 3), false},
      {"DEL", "a\x7F", false},
      {"stray continuation byte", "a\xBF" "b", false},
      {"0xF8 lead", "\xF8\x88\x80\x80\x80", false},
      {"cut short at the end", "ab\xE2\x82", false},
      {"cut short before ASCII", "\xE2\x82" "a", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong replacement character", "\xF0\x8F\xBF\xBD", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainTextLine(c.line), c.plain) << c.what;
}

}  // namespace
}  // namespace velmo
