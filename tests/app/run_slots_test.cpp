#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <chrono>

#include "app/startup.h"
#include "editor/default_film.h"
#include "editor/startup_offers.h"
#include "io/autosave.h"
#include "io/project_io.h"
#include "platform/paths.h"

namespace velmo::run_slots_test {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  Folder() {
    dir = fs::path(TempFolder()) / (std::string("velmo-runs-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string File(const std::string& name) const { return (dir / name).string(); }
};

// A run started in the folder as the editor starts: its recovery files, the offers it makes.
struct EditorRun {
  std::unique_ptr<Autosaver> saver;
  StartupOffers offers;
  explicit EditorRun(const Folder& folder) : saver(std::make_unique<Autosaver>(folder.dir.string())) {
    OfferRecovery(*saver, offers, false, false);
  }
  // The film `width` pixels wide, written as this run's snapshot.
  void Autosave(std::int32_t width, const std::string& project) {
    Document film;
    ASSERT_EQ(BuildDefaultDocument(film, width, 30, 12.0f), kOk);
    ASSERT_EQ(saver->WriteBeforeExit(film, project), kOk);
  }
  // Killed: nothing cleaned up, the run's locks go with it.
  void Kill() { saver.reset(); }
};

std::int32_t WidthOf(const std::string& archive) {
  Document film;
  return LoadProject(archive, film, nullptr) == kOk ? film.width : -1;
}

// Two editors started from one program folder: neither offers, moves, overwrites or clears what
// the other lives on, and when both are killed the next start offers each one's own work.
TEST(RunSlots, TwoRunsInOneFolderKeepToTheirOwnSnapshots) {
  Folder folder;
  EditorRun a(folder);
  EXPECT_FALSE(a.offers.offerRecovery);
  a.Autosave(40, "/films/a.velmo");

  EditorRun b(folder);
  EXPECT_FALSE(b.offers.offerRecovery) << "the second run offered the first one's live work";
  ASSERT_NE(b.saver->ArchivePath(), a.saver->ArchivePath());
  EXPECT_EQ(WidthOf(a.saver->ArchivePath()), 40) << "the second start moved the first run's snapshot";
  b.Autosave(50, "/films/b.velmo");
  EXPECT_EQ(WidthOf(a.saver->ArchivePath()), 40) << "the second run's autosave wrote over the first's";

  // The second run's clean quit clears its own snapshot only.
  Document film;
  ASSERT_EQ(BuildDefaultDocument(film, 50, 30, 12.0f), kOk);
  SettleRecoveryAtExit(*b.saver, film, "", false, true);
  EXPECT_FALSE(b.saver->RecoveryExists());
  EXPECT_EQ(WidthOf(a.saver->ArchivePath()), 40) << "the second run's quit deleted the first's snapshot";
  b.Kill();

  EditorRun again(folder);
  EXPECT_FALSE(again.offers.offerRecovery);
  again.Autosave(60, "/films/c.velmo");
  a.Kill();
  again.Kill();

  EditorRun next(folder);
  ASSERT_TRUE(next.offers.offerRecovery);
  ASSERT_EQ(next.offers.waitingSnapshots.size(), 2u);
  std::set<std::string> found;
  for (const RecoverySnapshot& s : next.offers.waitingSnapshots)
    found.insert(s.projectPath + " " + std::to_string(WidthOf(s.archive)));
  EXPECT_EQ(found, (std::set<std::string>{"/films/a.velmo 40", "/films/c.velmo 60"}));

  // While this run offers them, a run started beside it offers nothing and moves nothing; once
  // the offers are over, the next start may offer what is still waiting.
  EditorRun beside(folder);
  EXPECT_FALSE(beside.offers.offerRecovery);
  for (const RecoverySnapshot& s : next.offers.waitingSnapshots) EXPECT_TRUE(fs::exists(s.archive)) << s.archive;
  next.saver->ReleaseWaitingRoom();
  EditorRun later(folder);
  EXPECT_EQ(later.offers.waitingSnapshots.size(), 2u);
}

// A clean-up tool deletes the first run's lock file; Windows refuses while the run holds it.
void DeleteRunLock(const Folder& folder) {
  std::error_code ec;
  const bool removed = fs::remove(folder.File("recover.lock"), ec);
#ifdef _WIN32
  EXPECT_FALSE(removed) << "a live run's lock file was deleted";
#else
  ASSERT_TRUE(removed) << ec.message();
#endif
}

// A clean-up tool or a user may remove a live run's "recover.lock". A start after that must still
// know the run lives: it neither offers, moves nor deletes that run's snapshot, and the two runs
// never end up writing one snapshot.
TEST(RunSlots, ALiveRunIsKnownAfterItsLockFileIsRemoved) {
  {
    SCOPED_TRACE("the first run had a snapshot");
    Folder folder;
    EditorRun a(folder);
    a.Autosave(40, "/films/a.velmo");
    const std::string aArchive = a.saver->ArchivePath();
    DeleteRunLock(folder);
    EditorRun b(folder);
    EXPECT_FALSE(b.offers.offerRecovery) << "the second start offered the first run's live work";
    EXPECT_NE(b.saver->ArchivePath(), aArchive);
    EXPECT_EQ(WidthOf(aArchive), 40) << "the second start moved the first run's snapshot";
    EXPECT_FALSE(fs::exists(folder.File("recover-pending.velmo")));
    b.Autosave(50, "/films/b.velmo");
    SettleRecoveryAtExit(*b.saver, Document{}, "", false, true);
    EXPECT_EQ(WidthOf(aArchive), 40) << "the second run's quit deleted the first run's snapshot";
    b.Kill();
    a.Kill();
    EditorRun next(folder);
    ASSERT_EQ(next.offers.waitingSnapshots.size(), 1u) << "the first run's work is offered once it has ended";
    EXPECT_EQ(WidthOf(next.offers.waitingSnapshots[0].archive), 40);
  }
  {
    SCOPED_TRACE("the first run had no snapshot yet");
    Folder folder;
    EditorRun a(folder);
    DeleteRunLock(folder);
    EditorRun b(folder);  // nothing shows a live run: the slot is free to take
    b.Autosave(50, "/films/b.velmo");
    a.Autosave(40, "/films/a.velmo");
    EXPECT_NE(a.saver->ArchivePath(), b.saver->ArchivePath()) << "two runs write one snapshot";
    EXPECT_EQ(WidthOf(b.saver->ArchivePath()), 50) << "the first run wrote over the second's snapshot";
    SettleRecoveryAtExit(*b.saver, Document{}, "", false, true);
    EXPECT_EQ(WidthOf(a.saver->ArchivePath()), 40) << "the second run's quit deleted the first run's snapshot";
  }
  {
    SCOPED_TRACE("the first run took its lock's file again before the second start");
    Folder folder;
    EditorRun a(folder);
    DeleteRunLock(folder);
    a.saver->Tick(1.0, Document{}, false, false, "");
    EXPECT_TRUE(fs::exists(folder.File("recover.lock")));
    EditorRun b(folder);
    EXPECT_NE(b.saver->ArchivePath(), a.saver->ArchivePath());
  }
}

// Every snapshot that still waits is offered at every start, newest first, whether or not a run
// crashed since: one put off stays offered until it is restored or discarded. Snapshots an
// earlier version left (no lock beside them) are offered too.
TEST(RunSlots, EveryWaitingSnapshotIsOfferedAtEveryStart) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // archives left in the folder, oldest first
    std::size_t offered;
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one put off, the one after it answered", {"recover-kept-1"}, 1},
      {"two put off", {"recover-kept-1", "recover-kept-2"}, 2},
      {"an earlier version's crash and its waiting ones", {"recover-kept-1", "recover-pending", "recover"}, 3},
      {"a crash of a second run", {"recover-run-2"}, 1},
  };
  for (const Case& c : cases) {
    Folder folder;
    std::int64_t t = 1700000000;
    for (const char* base : c.files) {
      const std::string archive = folder.File(std::string(base) + ".velmo");
      std::ofstream(archive, std::ios::binary) << base;
      std::ofstream(folder.File(std::string(base) + ".path"), std::ios::binary) << "/films/" << base << ".velmo";
      fs::last_write_time(archive, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{t}}));
      t += 60;
    }
    EditorRun run(folder);
    EXPECT_EQ(run.offers.offerRecovery, c.offered > 0) << c.name;
    ASSERT_EQ(run.offers.waitingSnapshots.size(), c.offered) << c.name;
    if (c.offered == 0) continue;
    const std::string newest = c.files.back();
    EXPECT_EQ(run.offers.recoveryName, newest) << c.name;
    // Each one put off ("Not Now") at this start: offered again at the next.
    for (const RecoverySnapshot& s : run.offers.waitingSnapshots) Autosaver::MarkSnapshot(s, SnapshotStory::kPutOff);
    run.Kill();
    EditorRun next(folder);
    EXPECT_EQ(next.offers.waitingSnapshots.size(), c.offered) << c.name << ": the next start";
    EXPECT_EQ(next.offers.recoveryStory, SnapshotStory::kPutOff) << c.name;
  }
}

}  // namespace
}  // namespace velmo::run_slots_test
