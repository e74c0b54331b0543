#include "io/autosave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>

#include "io/project_io.h"
#include "platform/path_ops.h"
#include "tests/io/project_fixture.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::BuildSampleFilm;
using testing::ScratchDir;
using testing::WriteWhole;

// Ticks every 10 ms of the given clock until the running write is collected.
double Land(Autosaver& saver, double now, const Document& doc, const std::string& project) {
  for (int i = 0; i < 6000 && saver.Writing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now += 0.01;
    saver.Tick(now, doc, true, false, project);
  }
  return now;
}

// A film named `layer` written by the next write after a pause from `now`; when it landed.
double LandAFilm(Autosaver& saver, double now, const char* layer) {
  Document film(32, 32);
  film.AddLayer(layer);
  const std::string project = std::string(layer) + ".velmo";
  saver.NoteChange(now);
  now += 2.0;
  saver.Tick(now, film, true, false, project);
  EXPECT_TRUE(saver.Writing());
  return Land(saver, now, film, project);
}

TEST(Autosaver, WaitsForGraceAndCoolThenWrites) {
  ScratchDir dir("autosave");
  Document doc;
  BuildSampleFilm(doc);
  Autosaver saver(dir.path());
  saver.Configure(true, 0.1, 0.1);  // both raised to 0.5
  saver.NoteChange(10.0);
  saver.Tick(10.4, doc, true, false, "a.velmo");
  EXPECT_FALSE(saver.Writing());
  saver.Tick(10.5, doc, true, false, "a.velmo");
  EXPECT_TRUE(saver.Writing());
  double t = Land(saver, 10.5, doc, "a.velmo");
  EXPECT_TRUE(saver.RecoveryExists());
  EXPECT_EQ(saver.ReadRecoverPath(), "a.velmo");
  EXPECT_FALSE(saver.Dirty());
  saver.Tick(t + 100.0, doc, true, false, "a.velmo");
  EXPECT_FALSE(saver.Writing());  // nothing changed since

  // Never saved: the side file is empty, not missing.
  saver.NoteChange(t);
  saver.Tick(t + 1.0, doc, true, false, "");
  t = Land(saver, t + 1.0, doc, "");
  EXPECT_EQ(testing::ReadWhole(saver.PathFile()), "");
}

// The main loop sleeps until the next write is due: the time it is told must be the tick that
// starts the write, and nothing when no write is coming.
TEST(Autosaver, TellsWhenTheNextWriteIsDue) {
  ScratchDir dir("autosave-due");
  Document doc;
  BuildSampleFilm(doc);
  Autosaver saver(dir.path());
  saver.Configure(true, 2.0, 5.0);
  const double never = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saver.SecondsToNextWrite(1.0, true, false), never) << "nothing changed yet";
  saver.NoteChange(10.0);
  struct Case {
    double now;
    bool unsaved, busy;
    double due;
  } cases[] = {{10.5, true, false, 1.5}, {12.5, true, false, 0.0}, {10.5, false, false, never},
               {10.5, true, true, never}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(c.now, c.unsaved, c.busy), c.due) << c.now;
  saver.Tick(11.9, doc, true, false, "a.velmo");
  EXPECT_FALSE(saver.Writing());
  saver.Tick(10.0 + saver.SecondsToNextWrite(10.0, true, false), doc, true, false, "a.velmo");
  EXPECT_TRUE(saver.Writing()) << "the tick at the due time writes";
  EXPECT_EQ(saver.SecondsToNextWrite(12.0, true, false), never) << "the write's end wakes the loop instead";
  const double t = Land(saver, 12.0, doc, "a.velmo");
  saver.NoteChange(t);  // the cool time since the last write now rules
  EXPECT_DOUBLE_EQ(saver.SecondsToNextWrite(t, true, false), 5.0);
  saver.Configure(false, 2.0, 5.0);
  EXPECT_EQ(saver.SecondsToNextWrite(t, true, false), never);
}

TEST(Autosaver, FailedWriteIsRetriedAndNeverPairsAPathWithAnOlderArchive) {
  ScratchDir dir("autosave");
  Autosaver saver(dir.path());
  saver.Configure(true, 1.0, 1.0);
  double t = LandAFilm(saver, 0.0, "first");
  ASSERT_EQ(saver.ReadRecoverPath(), "first.velmo");

  // The next write cannot create its temporary archive.
  auto refused = std::make_unique<testing::TemporaryFaultScope>(TemporaryFault::kCannotCreate);
  Document second(32, 32);
  second.AddLayer("second");
  t = LandAFilm(saver, t, "second");
  EXPECT_TRUE(saver.Dirty());                              // to be tried again
  EXPECT_EQ(saver.ReadRecoverPath(), "first.velmo");       // still names the archive it sits beside
  Document recovered;
  ASSERT_EQ(LoadProject(saver.ArchivePath(), recovered, nullptr), kOk);
  EXPECT_EQ(recovered.layers[0]->name, "first");

  // Without a new edit, the retry comes after the cool time and lands.
  refused.reset();
  saver.Tick(t + 0.5, second, true, false, "second.velmo");
  EXPECT_FALSE(saver.Writing());
  saver.Tick(t + 1.0, second, true, false, "second.velmo");
  EXPECT_TRUE(saver.Writing());
  Land(saver, t + 1.0, second, "second.velmo");
  EXPECT_EQ(saver.ReadRecoverPath(), "second.velmo");
}

// A snapshot its owner made read-only (no write permission for anyone, root's run too) is not
// replaced by the next write: it stays byte for byte, the write is tried again, and the cause
// waits to be told as the file's own.
TEST(Autosaver, AReadOnlySnapshotIsNotReplacedAndItsCauseIsTold) {
  ScratchDir dir("autosave-read-only");
  Autosaver saver(dir.path());
  saver.Configure(true, 1.0, 1.0);
  const double t = LandAFilm(saver, 0.0, "first");
  const std::string earlier = testing::ReadWhole(saver.ArchivePath());
  ASSERT_FALSE(earlier.empty());
  {
    const testing::ReadOnlyFile readOnly(saver.ArchivePath());
    ASSERT_TRUE(readOnly.ok());
    static_cast<void>(LandAFilm(saver, t, "second"));  // when it ended: nothing follows it
    EXPECT_TRUE(saver.Dirty());
    SaveFault fault = SaveFault::kNone;
    ASSERT_TRUE(saver.TakeUntoldFailure(fault));
    EXPECT_EQ(fault, SaveFault::kReadOnlyFile);
  }
  EXPECT_EQ(testing::ReadWhole(saver.ArchivePath()), earlier);
}

// The archive lands but its side file cannot be written: the older side file must not stay
// beside the new archive, where it would name the first film's project for the second film.
TEST(Autosaver, ASideFileThatCannotBeWrittenLeavesNoOlderProjectNamed) {
  ScratchDir dir("autosave-side");
  Document first(32, 32);
  first.AddLayer("first");
  Autosaver saver(dir.path());
  saver.Configure(true, 1.0, 1.0);
  saver.NoteChange(0.0);
  saver.Tick(2.0, first, true, false, "first.velmo");
  double t = Land(saver, 2.0, first, "first.velmo");
  ASSERT_EQ(saver.ReadRecoverPath(), "first.velmo");

  // The side file becomes a link into a folder that takes no new file, so its rewrite fails.
  const std::string locked = dir.File("locked");
  ASSERT_TRUE(MakeFolder(locked));
  ASSERT_TRUE(WriteWhole(locked + PathSeparator() + "side.path", "first.velmo"));
  testing::ReadOnlyFolder readOnly(locked);
  if (!readOnly.ok()) GTEST_SKIP() << "a read-only folder cannot be made here";
  ASSERT_TRUE(RemoveFile(saver.PathFile()));
  std::error_code ec;
  std::filesystem::create_symlink(locked + PathSeparator() + "side.path", saver.PathFile(), ec);
  ASSERT_FALSE(ec);

  Document second(32, 32);
  second.AddLayer("second");
  saver.NoteChange(t);
  saver.Tick(t + 2.0, second, true, false, "second.velmo");
  ASSERT_TRUE(saver.Writing());
  Land(saver, t + 2.0, second, "second.velmo");
  Document recovered;
  ASSERT_EQ(LoadProject(saver.ArchivePath(), recovered, nullptr), kOk);
  ASSERT_EQ(recovered.layers[0]->name, "second");
  EXPECT_EQ(saver.ReadRecoverPath(), "") << "the second film's snapshot names the first film's project";
}

TEST(Autosaver, StandingDownKeepsTheLastGoodArchive) {
  ScratchDir dir("autosave");
  Document doc;
  BuildSampleFilm(doc);
  {
    Autosaver saver(dir.path());
    saver.Configure(true, 1.0, 1.0);
    saver.NoteChange(0.0);
    saver.Tick(2.0, doc, true, false, "p");
    double t = Land(saver, 2.0, doc, "p");
    for (int round = 0; round < 5; ++round) {
      saver.NoteChange(t);
      t += 2.0;
      saver.Tick(t, doc, true, false, "p");
      ASSERT_TRUE(saver.Writing());
      saver.StopWorker();
      EXPECT_FALSE(saver.Writing());
      EXPECT_TRUE(saver.Dirty());
      EXPECT_FALSE(testing::TemporaryLeftBeside(saver.ArchivePath()));
      Document loaded;
      EXPECT_EQ(LoadProject(saver.ArchivePath(), loaded, nullptr), kOk);
    }
    saver.NoteChange(t);
    saver.Tick(t + 2.0, doc, true, false, "p");
  }  // destroyed while writing: stood down, files kept
  EXPECT_EQ(QueryPath(dir.File("recover.velmo")), PathKind::kFile);
  EXPECT_EQ(QueryPath(dir.File("recover.path")), PathKind::kFile);

  Autosaver again(dir.path());
  EXPECT_TRUE(again.RecoveryExists());
  again.Clear();
  EXPECT_FALSE(again.RecoveryExists());
  EXPECT_EQ(again.ReadRecoverPath(), "");
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// What a crashed run left is set aside at start-up, where this run's autosaves and its exit
// cannot reach it, and only the user's answer (restore or discard) moves or removes it.
TEST(Autosaver, ACrashSnapshotIsSetAsideUntilItIsAnsweredFor) {
  ScratchDir dir("autosave");
  Autosaver saver(dir.path());
  const std::string pendingPath = dir.File("recover-pending.path");
  EXPECT_FALSE(saver.SetAsidePendingRecovery()) << "nothing left behind, nothing to offer";

  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "crashed film"));
  ASSERT_TRUE(WriteWhole(saver.PathFile(), "walk.velmo\n"));
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
  EXPECT_FALSE(saver.RecoveryExists());
  EXPECT_EQ(testing::ReadWhole(saver.PendingArchivePath()), "crashed film");
  EXPECT_EQ(saver.ReadPendingRecoverPath(), "walk.velmo");

  // This run's autosave and its clean exit touch only the live pair.
  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "this run"));
  saver.Clear();
  EXPECT_EQ(testing::ReadWhole(saver.PendingArchivePath()), "crashed film");

  // Put off ("Not Now"), then another crash: the newer snapshot is offered, the older is kept.
  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "second crash"));
  ASSERT_TRUE(WriteWhole(saver.PathFile(), ""));
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
  EXPECT_EQ(testing::ReadWhole(saver.PendingArchivePath()), "second crash");
  EXPECT_EQ(saver.ReadPendingRecoverPath(), "");
  EXPECT_EQ(testing::ReadWhole(dir.File("recover-kept-1.velmo")), "crashed film");

  // Restored: the snapshot becomes the live recovery file, the only copy until a save.
  saver.AdoptPendingRecovery();
  EXPECT_FALSE(saver.PendingRecoveryExists());
  EXPECT_EQ(testing::ReadWhole(saver.ArchivePath()), "second crash");
  EXPECT_FALSE(saver.Dirty());

  // Discarded: only the pending pair goes.
  ASSERT_TRUE(WriteWhole(saver.PendingArchivePath(), "third"));
  ASSERT_TRUE(WriteWhole(pendingPath, "x"));
  EXPECT_TRUE(saver.ClearPending().ok());
  EXPECT_FALSE(saver.PendingRecoveryExists());
  EXPECT_EQ(QueryPath(pendingPath), PathKind::kMissing);
  EXPECT_TRUE(saver.RecoveryExists());
}

// A crash of `content` for the project `project`, written at `savedAt` seconds since 1970, left
// as the live pair and set aside as a run's start-up does.
void CrashAndStart(Autosaver& saver, const std::string& content, const std::string& project, std::int64_t savedAt) {
  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), content));
  ASSERT_TRUE(WriteWhole(saver.PathFile(), project));
  std::filesystem::last_write_time(saver.ArchivePath(), std::filesystem::file_time_type::clock::from_sys(
                                                            std::chrono::sys_seconds{std::chrono::seconds{savedAt}}));
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
}

// Snapshot after snapshot put off and crashed over: every one waits with its own project path and
// story, newest first by when it was written (not by the number its file got), and any of them can
// be taken in or dropped on its own.
TEST(Autosaver, EveryKeptSnapshotWaitsWithItsProjectNewestFirst) {
  ScratchDir dir("autosave-kept");
  Autosaver saver(dir.path());
  const std::int64_t t = std::int64_t(std::time(nullptr)) - 3600;
  CrashAndStart(saver, "a", "/films/a.velmo", t);
  CrashAndStart(saver, "b", "/films/b.velmo", t + 60);
  CrashAndStart(saver, "c", "", t + 120);
  Autosaver::MarkSnapshot(saver.PendingSnapshot(), SnapshotStory::kPutOff);  // "c": Not Now
  std::vector<RecoverySnapshot> waiting = saver.WaitingSnapshots();
  ASSERT_EQ(waiting.size(), 3u);
  ASSERT_TRUE(Autosaver::DropSnapshot(waiting[2]).ok());  // "a", kept as number 1: Discard
  CrashAndStart(saver, "d", "/films/d.velmo", t + 180);  // "c" now takes number 1

  struct Want {
    const char* content;
    const char* project;
    SnapshotStory story;
    std::int64_t savedAt;
  };
  const Want want[] = {
      {"d", "/films/d.velmo", SnapshotStory::kCrash, t + 180},
      {"c", "", SnapshotStory::kPutOff, t + 120},
      {"b", "/films/b.velmo", SnapshotStory::kCrash, t + 60},
  };
  waiting = saver.WaitingSnapshots();
  ASSERT_EQ(waiting.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].content);
    EXPECT_EQ(testing::ReadWhole(waiting[i].archive), want[i].content);
    EXPECT_EQ(waiting[i].projectPath, want[i].project);
    EXPECT_EQ(waiting[i].story, want[i].story);
    EXPECT_EQ(waiting[i].savedAt, want[i].savedAt);
  }
  EXPECT_EQ(waiting[1].archive, dir.File("recover-kept-1.velmo"));

  // An older one restored becomes the live pair with its project; the others keep waiting.
  saver.AdoptSnapshot(waiting[2]);
  EXPECT_EQ(testing::ReadWhole(saver.ArchivePath()), "b");
  EXPECT_EQ(saver.ReadRecoverPath(), "/films/b.velmo");
  waiting = saver.WaitingSnapshots();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(testing::ReadWhole(waiting[1].archive), "c");
  EXPECT_EQ(waiting[1].story, SnapshotStory::kPutOff);
}

// A run that ends in order with unsaved work (a bridge quit, a stop from outside) keeps its
// snapshot and says so; a crash leaves no such mark, and the mark never outlives its snapshot.
TEST(Autosaver, ASnapshotKeptAtExitIsToldFromACrash) {
  ScratchDir dir("autosave-closed");
  Autosaver saver(dir.path());
  saver.MarkKeptAtExit();
  EXPECT_EQ(QueryPath(dir.File("recover.closed")), PathKind::kMissing) << "no snapshot, nothing to mark";

  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "quit with work"));
  saver.MarkKeptAtExit();
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
  EXPECT_TRUE(saver.PendingKeptAtExit());
  EXPECT_EQ(QueryPath(dir.File("recover.closed")), PathKind::kMissing);

  // "Not Now", then this run crashes: the newer snapshot is a crash's.
  ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "crashed"));
  ASSERT_TRUE(saver.SetAsidePendingRecovery());
  EXPECT_FALSE(saver.PendingKeptAtExit());

  for (const bool restore : {true, false}) {
    ASSERT_TRUE(WriteWhole(saver.ArchivePath(), "quit again"));
    saver.MarkKeptAtExit();
    ASSERT_TRUE(saver.SetAsidePendingRecovery());
    ASSERT_TRUE(saver.PendingKeptAtExit());
    if (restore) saver.AdoptPendingRecovery(); else EXPECT_TRUE(saver.ClearPending().ok());
    ASSERT_TRUE(WriteWhole(saver.PendingArchivePath(), "a later crash"));
    EXPECT_FALSE(saver.PendingKeptAtExit()) << (restore ? "restored" : "discarded");
    EXPECT_TRUE(saver.ClearPending().ok());
  }
  saver.MarkKeptAtExit();
  saver.Clear();
  EXPECT_EQ(QueryPath(dir.File("recover.closed")), PathKind::kMissing) << "a clean exit takes the mark too";
}

}  // namespace
}  // namespace velmo
