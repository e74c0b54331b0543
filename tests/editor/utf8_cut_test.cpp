#include "editor/utf8_cut.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

struct CutCase {
  const char* text;
  std::size_t maxBytes;
  const char* expected;
};
class CutUtf8Test : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutUtf8Test, NeverSplitsACharacter) {
  EXPECT_EQ(CutUtf8(GetParam().text, GetParam().maxBytes), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Texts, CutUtf8Test,
    ::testing::Values(CutCase{"short", 10, "short"}, CutCase{"exact", 5, "exact"}, CutCase{"cut me", 3, "cut"},
                      CutCase{"h\xC3\xA9llo", 2, "h"},                // inside a two-byte character
                      CutCase{"h\xC3\xA9llo", 3, "h\xC3\xA9"},        // right after it
                      CutCase{"a\xC2\xB7\xE2\x82\xAC", 5, "a\xC2\xB7"},  // inside a three-byte character
                      CutCase{"\xF0\x9F\x8E\xA8x", 3, ""},            // inside a four-byte character
                      CutCase{"abc", 0, ""}));

}  // namespace
}  // namespace velmo
