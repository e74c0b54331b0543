#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "platform/paths.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// One holder at a time, whoever asks (two locks of one process exclude each other as two
// processes do); a lock let go, or whose holder is gone, can be taken; a folder that is not
// there gives no lock at all rather than a false "held".
TEST(FileLock, OneHolderAtATime) {
  const fs::path dir = fs::path(TempFolder()) / "velmo-file-lock";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "run.lock").string();

  FileLock first;
  ASSERT_EQ(first.TryHold(path), LockOutcome::kHeld);
  EXPECT_TRUE(fs::exists(path)) << "the lock's file is made when missing";
  {
    FileLock second;
    EXPECT_EQ(second.TryHold(path), LockOutcome::kBusy);
    EXPECT_FALSE(second.Held());
  }
  EXPECT_TRUE(first.Held()) << "a refused holder lets nothing go";
  FileLock moved = std::move(first);
  EXPECT_FALSE(first.Held());
  FileLock third;
  EXPECT_EQ(third.TryHold(path), LockOutcome::kBusy) << "the lock moved with its holder";
  moved.Release();
  EXPECT_EQ(third.TryHold(path), LockOutcome::kHeld);
  {
    FileLock gone;
    third.Release();
    ASSERT_EQ(gone.TryHold(path), LockOutcome::kHeld);
  }
  EXPECT_EQ(third.TryHold(path), LockOutcome::kHeld) << "a holder that went let go";
  third.Release();
  EXPECT_TRUE(fs::exists(path)) << "the file stays for the next holder";

  FileLock nowhere;
  EXPECT_EQ(nowhere.TryHold((dir / "missing" / "run.lock").string()), LockOutcome::kUnavailable);
  fs::remove_all(dir);
}

// Settings and recovery files stay beside a program the user may write; a program installed
// where the user may not write keeps them in the user's XDG folders.
TEST(UserFolders, BesideTheProgramUnlessItCannotBeWritten) {
  struct Case {
    const char* name;
    bool writable;
    const char *config, *state, *home;
    const char *settings, *recovery;
  };
  const Case cases[] = {
      {"a writable program folder", true, "/x/config", "/x/state", "/home/u", "/opt/velmo", "/opt/velmo"},
      {"read-only, XDG set", false, "/x/config", "/x/state", "/home/u", "/x/config/velmo", "/x/state/velmo"},
      {"read-only, XDG unset", false, "", "", "/home/u", "/home/u/.config/velmo", "/home/u/.local/state/velmo"},
      {"read-only, XDG relative", false, "cfg", "st", "/home/u", "/home/u/.config/velmo",
       "/home/u/.local/state/velmo"},
      {"read-only, nothing known", false, "", "", "", "/opt/velmo", "/opt/velmo"},
  };
  for (const Case& c : cases) {
    const UserFolders f = ChooseUserFolders("/opt/velmo", c.writable, c.config, c.state, c.home);
    EXPECT_EQ(f.settings, c.settings) << c.name;
    EXPECT_EQ(f.recovery, c.recovery) << c.name;
  }
}

}  // namespace
}  // namespace velmo
