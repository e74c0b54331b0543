// Checks screenshots of the running editor (taken by chrome_screenshot.sh under a virtual X
// server) for the strips being drawn in the theme's colours: samples inside each strip, away
// from its controls, within a tolerance rather than pixel-exact. Skipped without screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/png_io.h"
#include "model/image.h"
#include "ui/chrome_layout.h"
#include "ui/theme.h"

namespace velmo {
namespace {

bool Near(const Image& img, int x, int y, std::uint32_t packed, int tolerance) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  const std::uint8_t* p = img.pixels.data() + (std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4;
  const int want[3] = {int(packed & 0xFF), int((packed >> 8) & 0xFF), int((packed >> 16) & 0xFF)};
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(p[c]) - want[c]) > tolerance) return false;
  return true;
}

void CheckStrips(const std::string& path, std::int32_t theme) {
  SCOPED_TRACE(path);
  Image img;
  ASSERT_EQ(LoadPng(path, img), kOk);
  ASSERT_GE(img.width, 768);
  ASSERT_GE(img.height, 480);
  const ThemeColors c = ThemeColorsFor(theme);
  const int W = img.width, H = img.height;
  const int timelineTop = H - int(kTransportHeight) - 225;
  struct Sample {
    const char* strip;
    int x, y;
    std::uint32_t colour;
  };
  const Sample samples[] = {
      {"menu bar", W - 3, 3, c.column},
      {"toolbar", 225 + 400, 40, c.panel},
      {"left dock", 3, timelineTop - 30, c.column},  // the column's margin: its cards fill the rest
      {"right dock", W - 40, timelineTop - 30, c.column},
      {"timeline", W / 2, timelineTop + 100, c.column},
      {"transport", W / 2 + 100, H - 2, c.panel},
  };
  for (const Sample& s : samples) EXPECT_TRUE(Near(img, s.x, s.y, s.colour, 8)) << s.strip;
  // The canvas hole is not covered by a strip.
  EXPECT_FALSE(Near(img, W / 2, H / 3, c.panel, 8));
}

TEST(ChromeScreenshot, StripsAreDrawnInBothThemes) {
  const char* shots = std::getenv("VELMO_CHROME_SHOTS");
  if (shots == nullptr || shots[0] == '\0') GTEST_SKIP() << "no screenshots given";
  const std::string all = shots;
  const std::size_t colon = all.find(':');
  ASSERT_NE(colon, std::string::npos);
  CheckStrips(all.substr(0, colon), kThemeDark);
  CheckStrips(all.substr(colon + 1), kThemeLight);
}

}  // namespace
}  // namespace velmo
