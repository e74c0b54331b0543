/*
 * Checks which folder DesktopFolder answers, first on the machine as it is, then, outside Windows,
 * in a scratch home. There the order is the folder named in user-dirs.dirs if it exists, then
 * Desktop under HOME, then DataFolder(). The tests change the file, the folders and HOME between
 * calls, so the answer has to be worked out afresh each time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

TEST(DesktopFolder, IsAnExistingFolder) {
  const std::string desktop = DesktopFolder();
  ASSERT_FALSE(desktop.empty());
  const PathKind kind = QueryPath(desktop);
  EXPECT_TRUE(kind == PathKind::kFolder || kind == PathKind::kLink) << desktop;
}

#ifndef _WIN32
// HOME and XDG_CONFIG_HOME pointed at a scratch folder for one test, restored afterwards.
class XdgDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the first assertion, because TearDown runs even when SetUp fails and would
    // otherwise restore empty slots.
    Save("HOME", home_);
    Save("XDG_CONFIG_HOME", config_);
    // The process id keeps runs at the same time apart; a folder left by an earlier run with the
    // same id is removed first.
    root_ = TempFolder() + "/velmo-desktop-" + std::to_string(::getpid());
    ASSERT_TRUE(RemoveTree(root_));
    ASSERT_TRUE(MakeFolder(root_));
    ASSERT_TRUE(MakeFolder(root_ + "/.config"));
    setenv("HOME", root_.c_str(), 1);
    // Unset, so that the configuration is looked for in .config under the scratch HOME.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
    EXPECT_TRUE(RemoveTree(root_));
  }
  void UserDirs(const std::string& text) {
    std::FILE* f = std::fopen((root_ + "/.config/user-dirs.dirs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  static void Save(const char* name, std::pair<bool, std::string>& slot) {
    const char* v = std::getenv(name);
    // The flag tells an unset variable from one set to an empty string, so Restore can put back
    // either state.
    slot = {v != nullptr, v ? v : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& slot) {
    if (slot.first)
      setenv(name, slot.second.c_str(), 1);
    else
      unsetenv(name);
  }

  std::string root_;
  std::pair<bool, std::string> home_, config_;
};

TEST_F(XdgDesktop, FollowsTheUsersDesktopDirectory) {
  ASSERT_TRUE(MakeFolder(root_ + "/Schreibtisch"));
  UserDirs("# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(DesktopFolder(), root_ + "/Schreibtisch");

  ASSERT_TRUE(MakeFolder(root_ + "/abs desk"));
  UserDirs("XDG_DESKTOP_DIR=\"" + root_ + "/abs desk\"\n");
  EXPECT_EQ(DesktopFolder(), root_ + "/abs desk");
}

TEST_F(XdgDesktop, FallsBackToHomeDesktopThenTheDataFolder) {
  // A named folder that does not exist, or a line that is not a path, counts as none.
  UserDirs("XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
  // No Desktop folder exists yet, so both earlier choices fail.
  EXPECT_EQ(DesktopFolder(), DataFolder());
  ASSERT_TRUE(MakeFolder(root_ + "/Desktop"));
  EXPECT_EQ(DesktopFolder(), root_ + "/Desktop");
  UserDirs("XDG_DESKTOP_DIR=relative/path\n");
  EXPECT_EQ(DesktopFolder(), root_ + "/Desktop");
  unsetenv("HOME");
  // The scratch Desktop still exists, but without HOME there is no way to it.
  EXPECT_EQ(DesktopFolder(), DataFolder());
}
#endif

}  // namespace
}  // namespace velmo
