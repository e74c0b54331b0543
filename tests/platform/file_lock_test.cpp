#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/file_ops.h"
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

// A run lock's file can be deleted under its holder on POSIX (a new file at the name then has a
// lock of its own, so the holder must notice), never on Windows. A lock taken on a file itself,
// or kept from a temporary put in place, goes with that file, and a file replaced at its name
// since it was opened reads as busy.
TEST(FileLock, AHolderKnowsWhetherItsNameStillLeadsToItsFile) {
  const fs::path dir = fs::path(TempFolder()) / "velmo-file-lock-names";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "run.lock").string();
  FileLock held;
  ASSERT_EQ(held.TryHold(path), LockOutcome::kHeld);
  EXPECT_TRUE(held.Names(path));
  std::error_code ec;
  const bool removed = fs::remove(path, ec);
#ifdef _WIN32
  EXPECT_FALSE(removed) << "a held lock's file was deleted";
  EXPECT_TRUE(held.Names(path));
#else
  ASSERT_TRUE(removed);
  EXPECT_FALSE(held.Names(path)) << "the holder cannot tell its lock's file is gone";
  FileLock newcomer;
  ASSERT_EQ(newcomer.TryHold(path), LockOutcome::kHeld);
  EXPECT_TRUE(newcomer.Names(path));
  EXPECT_FALSE(held.Names(path));

  const std::string snapshot = (dir / "snapshot.velmo").string();
  std::ofstream(snapshot, std::ios::binary) << "film";
  FileLock owner, other;
  ASSERT_EQ(owner.TryHoldExisting(snapshot), LockOutcome::kHeld);
  EXPECT_EQ(other.TryHoldExisting(snapshot), LockOutcome::kBusy);
  const std::string moved = (dir / "moved.velmo").string();
  fs::rename(snapshot, moved);
  EXPECT_TRUE(owner.Names(moved));
  EXPECT_EQ(other.TryHoldExisting(moved), LockOutcome::kBusy) << "the lock stayed behind at the old name";

  std::string temporary;
  std::FILE* f = CreateTemporaryBeside(snapshot, temporary);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(FlushAndClose(f));
  FileLock written;
  ASSERT_TRUE(written.TakeOverTemporary(temporary));
  ASSERT_TRUE(PutTemporaryInPlace(temporary, snapshot));
  EXPECT_TRUE(written.Names(snapshot));
  EXPECT_EQ(other.TryHoldExisting(snapshot), LockOutcome::kBusy) << "the written file was in place unlocked";
#endif
  FileLock none;
  EXPECT_EQ(none.TryHoldExisting((dir / "missing.velmo").string()), LockOutcome::kUnavailable);
  EXPECT_FALSE(none.Names(path));
  held.Release();
  fs::remove_all(dir, ec);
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

// The user's own state folder, where an exit's snapshot goes when the recovery folder cannot hold
// it, is named whether or not the program's folder can be written.
TEST(UserFolders, TheUsersStateFolderIsNamedByXdgOrHome) {
  EXPECT_EQ(ChooseUserStateFolder("/x/state", "/home/u"), "/x/state/velmo");
  EXPECT_EQ(ChooseUserStateFolder("", "/home/u"), "/home/u/.local/state/velmo");
  EXPECT_EQ(ChooseUserStateFolder("st", "/home/u"), "/home/u/.local/state/velmo") << "a relative XDG value is ignored";
  EXPECT_EQ(ChooseUserStateFolder("", ""), "");
}

}  // namespace
}  // namespace velmo
