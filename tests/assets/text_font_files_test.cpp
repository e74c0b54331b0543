/*
 * Checks that a TextFontCache keeps a failed search as its answer: the first Get finds no usable
 * font in the scratch folder, and a second Get, made after a real font may have arrived, returns
 * null without asking for the folders again.
 */
#include "assets/text_font_files.h"
#include "tests/io/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(TextFontCache, AMissingFontIsLookedForOnlyOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("velmo_text_font_test_" + velmo::testing::RunToken());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "arial.ttf") << "not a font";  // present but unusable
  int asked = 0;
  const auto folders = [&] {
    ++asked;
    return std::vector<std::string>{dir.string(), (dir / "missing").string()};
  };
  TextFontCache cache;
  EXPECT_EQ(cache.Get(folders), nullptr);
  EXPECT_TRUE(cache.Tried());

  const fs::path usable = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code ec;
  // Where the system font doesn't exist the copy is skipped, and the checks below still hold.
  if (fs::exists(usable, ec)) fs::copy_file(usable, dir / "segoeui.ttf", ec);
  EXPECT_EQ(cache.Get(folders), nullptr);  // a font arriving later is not seen: no second search
  EXPECT_EQ(asked, 1);


  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmo
