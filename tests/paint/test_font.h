#pragma once
// The font the text tests draw with: whichever of the program's fonts this machine has. A test
// that needs one starts with REQUIRE_FONT(), which names it `font` or skips the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "paint/text_font.h"

namespace velmo::testing {

inline const TextFont* TestFont() {
  static TextFont font;
  static const bool loaded = [] {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "C:\\Windows\\Fonts\\segoeui.ttf",
                             "C:\\Windows\\Fonts\\arial.ttf"}) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (font.LoadBytes(bytes)) return true;
    }
    return false;
  }();
  return loaded ? &font : nullptr;
}

}  // namespace velmo::testing

#define REQUIRE_FONT()                                         \
  const TextFont* font = ::velmo::testing::TestFont();         \
  if (font == nullptr) GTEST_SKIP() << "no test font installed"
