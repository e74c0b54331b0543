// palette.ini: lines that start with six hex digits are colours, everything else is skipped,
// and the rest of an over-long line is never read as a line of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "io/palette_ini.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

TEST(PaletteIni, ReadsLeadingHexAndSkipsTheRest) {
  const auto colours = ParsePaletteIniText("ff0000\n#00ff00\n00Ff00 grass\r\n12345\nabcdeg\n\n0000FF");
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_EQ(colours[0], 0xFF0000FFu);
  EXPECT_EQ(colours[1], 0xFF00FF00u);
  EXPECT_EQ(colours[2], 0xFFFF0000u);
  // A byte-order mark before the first line, as Notepad writes one, hides no colour.
  const auto marked = ParsePaletteIniText("\xEF\xBB\xBF" "ff0000\r\n0000FF\r\n");
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[0], 0xFF0000FFu);
}

TEST(PaletteIni, AnOverLongLineIsOneLine) {
  // The tail past 31 bytes begins with hex digits: read in pieces it would add a colour.
  const std::string line = "ff0000 a comment that runs on.." + std::string("00ff00 and on");
  ASSERT_GT(line.size(), 31u);
  const auto colours = ParsePaletteIniText(line + "\n0000ff\n");
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], 0xFF0000FFu);
  EXPECT_EQ(colours[1], 0xFFFF0000u);
  // A long line that starts with text stays skipped whatever its tail holds.
  EXPECT_TRUE(ParsePaletteIniText(std::string(31, 'x') + "ff0000").empty());
}

TEST(PaletteIni, MissingOrColourlessFilesGiveTheBuiltInList) {
  const testing::ScratchDir dir("palette-ini");
  const std::string path = dir.File("palette.ini");
  EXPECT_EQ(LoadPaletteIni(path), BuiltInStartupColours());
  ASSERT_EQ(BuiltInStartupColours().size(), 24u);
  EXPECT_EQ(BuiltInStartupColours().back(), 0xFFE38FA9u);  // A98FE3
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("# nothing here\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(LoadPaletteIni(path), BuiltInStartupColours());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("123456\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(LoadPaletteIni(path), std::vector<std::uint32_t>{0xFF563412u});
}

}  // namespace
}  // namespace velmo
