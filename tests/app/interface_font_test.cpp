// Which font files the interface tries, in order.
#include "app/interface_font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font_folders.h"
#include "platform/paths.h"

namespace velmo {
namespace {

TEST(InterfaceFont, TheUiFontOfEveryFolderComesBeforeAnyFallback) {
  const std::string sep(1, PathSeparator());
  const std::vector<std::string> paths = InterfaceFontPaths({"C:\\Windows\\Fonts", "/usr/share/fonts/", ""});
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Windows\\Fonts" + sep + "segoeui.ttf", "/usr/share/fonts/segoeui.ttf",
                                             "C:\\Windows\\Fonts" + sep + "DejaVuSans.ttf",
                                             "/usr/share/fonts/DejaVuSans.ttf"}));
  EXPECT_TRUE(InterfaceFontPaths({std::string(260, 'x')}).empty()) << "a path too long for the system's calls";
}

// On Windows the first file tried is the UI font in the Windows folder's Fonts.
TEST(InterfaceFont, TheSystemsFirstFontFolderIsTriedFirst) {
  const std::vector<std::string> folders = SystemFontFolders();
  ASSERT_FALSE(folders.empty());
  const std::vector<std::string> paths = InterfaceFontPaths(folders);
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), folders.front() + PathSeparator() + "segoeui.ttf");
#if defined(_WIN32)
  EXPECT_NE(paths.front().find("\\Fonts\\segoeui.ttf"), std::string::npos) << paths.front();
  // Under wine the interface font has always been the host's DejaVu: still tried after the UI font.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/usr/share/fonts/truetype/dejavu\\DejaVuSans.ttf"), paths.end());
#endif
}

}  // namespace
}  // namespace velmo
