// The end of a run keeps the unsaved work nobody was asked about, however the run ends: at the
// main loop's end (a stop from outside: SIGTERM, SIGHUP, the window's WM_QUIT), or sooner, once,
// where the system ends the process right after (a Windows session's end) or the reply must say
// what became of the work (the bridge's "quit"). Where the recovery folder cannot hold it, the
// user's own folder takes it; whatever could not be kept is told at the next start.
#include "app/run_end.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/bridge_commands.h"
#include "app/hand_steps.h"
#include "editor/import_actions.h"
#include "editor/startup_offers.h"
#include "io/autosave.h"
#include "io/exit_loss_note.h"
#include "io/exit_write_mark.h"
#include "io/project_io.h"
#include "io/replace_file.h"
#include "platform/path_ops.h"
#include "tests/io/disk_full.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ScratchDir;

// A film of `side` x `side` noise, which no compressor shortens: its snapshot takes about
// side * side * 4 bytes.
Document NoiseFilm(std::int32_t side) {
  Document doc(side, side);
  doc.AddLayer("noise");
  Cut* cut = doc.AddCut("01", 1, 0);
  Cel* cel = doc.NewCel("n");
  static_cast<void>(cel->raster.Resize(side, side));
  std::uint32_t seed = 7u;
  for (std::size_t p = 0; p < cel->raster.pixels.size(); ++p) {
    seed = seed * 1664525u + 1013904223u;
    cel->raster.pixels[p] = std::uint8_t(seed >> 24);
  }
  cut->Track(0)->Expose(0, cel->id);
  doc.RecountFrames();
  return doc;
}

// An editor's state with an unsaved film of the project `project`, its recovery files in `folder`.
std::unique_ptr<AppState> UnsavedApp(const std::string& folder, std::int32_t side, const std::string& project = "") {
  auto app = std::make_unique<AppState>();
  app->autosaver.UseFolder(folder);
  app->editor.AdoptDoc(NoiseFilm(side));
  app->projectPath = project;
  app->requests.document.unsavedChanges = 1;
  return app;
}

// What the next start in `folder` (with `spare` as the user's folder) offers first.
StartupOffers NextStart(Autosaver& next, const std::string& spare = "") {
  next.UseSpareFolder(spare);
  StartupOffers offers;
  OfferRecovery(next, offers, false, false);
  return offers;
}

// The same end as a stop from outside, whether it comes at the loop's end or first from the
// session's end (or the bridge's quit) and then again at the loop's end, which then does nothing:
// the film as it was is in the snapshot, and the next start offers it as kept at exit.
TEST(RunEnd, TheSessionsEndKeepsTheWorkAsAStopFromOutsideDoes) {
  struct Case {
    const char* name;
    bool early;          // settled first where the session ends or the bridge quits
    bool loopQuitAsked;  // what the loop's end would take the quit for
  } cases[] = {
      {"a stop from outside, at the loop's end", false, false},
      {"the session's end, then the loop's end", true, false},
      {"the session's end, then a loop's end that would clear the snapshot", true, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir("run-end");
    auto app = UnsavedApp(dir.path(), 40, "/films/walk.velmo");
    RunEnd end;
    if (c.early) {
      const ExitKeeping& kept = end.Settle(*app, false);
      EXPECT_TRUE(kept.needed) << c.name;
      EXPECT_EQ(kept.status, kOk) << c.name;
      EXPECT_EQ(QuitReply(kept, dir.path()), "ok\n") << c.name;
      // The film changes no more once its end has come, but were it to, the end is not redone.
      static_cast<void>(app->editor.document.SetCanvasSize(20, 20));
    }
    static_cast<void>(end.Settle(*app, c.loopQuitAsked));
    EXPECT_TRUE(end.Settled()) << c.name;
    const std::string archive = app->autosaver.ArchivePath();
    app.reset();  // the process ends

    Autosaver next(dir.path());
    const StartupOffers offers = NextStart(next);
    ASSERT_TRUE(offers.offerRecovery) << c.name;
    EXPECT_EQ(offers.recoveryStory, SnapshotStory::kKeptAtExit) << c.name;
    EXPECT_EQ(offers.recoveryName, "walk") << c.name;
    Document kept;
    ASSERT_EQ(LoadProject(offers.offeredSnapshot.archive, kept, nullptr), kOk) << c.name;
    EXPECT_EQ(kept.width, 40) << c.name << ": the film as it was when the end came";
  }
}

#if !defined(_WIN32)
// A disk that fills is made by a file-size limit, which only POSIX systems have.

// The bridge's "quit" keeps the work before it answers, through the run's end.
TEST(RunEnd, TheBridgesQuitAnswersWithWhatBecameOfTheWork) {
  ScratchDir dir("run-end");
  auto app = UnsavedApp(dir.path(), 64);
  RunEnd end;
  HandQueue hand;
  BridgeContext ctx;
  ctx.app = app.get();
  ctx.hand = &hand;
  ctx.keepWorkAtQuit = [&] { return QuitReply(end.Settle(*app, false), app->autosaver.Folder()); };
  {
    testing::DiskFullAt full(8 * 1024);  // a snapshot of 64 x 64 noise is larger
    EXPECT_EQ(HandleBridgeCommand(ctx, "quit"),
              "ok - the unsaved work could not be kept at exit: the disk is full; nothing of it is kept\n");
  }
  EXPECT_TRUE(end.Settled());
  EXPECT_TRUE(ctx.quitRequested);
}
#endif

// The recovery folder cannot hold the snapshot (the folder gone, its disk full): the user's own
// folder takes it, and the next start offers it from there, the film whole, as kept at exit.
TEST(RunEnd, AnExitTheFolderCannotHoldKeepsTheWorkInTheUsersFolder) {
  enum class Fault { kFolderGone, kDiskFull };
  struct Case {
    const char* name;
    Fault fault;
    SaveFault why;
  } cases[] = {
      {"the recovery folder is gone", Fault::kFolderGone, SaveFault::kNoFolder},
      {"the recovery folder's disk is full", Fault::kDiskFull, SaveFault::kDiskFull},
  };
  for (const Case& c : cases) {
    ScratchDir dir("run-end");
    const std::string folder = dir.File("program");
    const std::string spare = dir.File("home") + PathSeparator() + "state" + PathSeparator() + "velmo";
    ASSERT_TRUE(MakeFolder(folder));
    std::unique_ptr<testing::SmallDisk> disk;
    if (c.fault == Fault::kDiskFull) {
      disk = std::make_unique<testing::SmallDisk>(folder, 64);  // a snapshot of 160 x 160 noise takes 100 KiB
      if (!disk->ok()) {
        std::printf("[ SKIP ] %s: no small disk can be mounted here\n", c.name);
        continue;
      }
    }
    auto app = UnsavedApp(folder, 160, "/films/walk.velmo");
    app->autosaver.UseSpareFolder(spare);
    if (c.fault == Fault::kFolderGone) {
      ASSERT_TRUE(RemoveTree(folder));
    }
    RunEnd end;
    const ExitKeeping kept = end.Settle(*app, false);
    EXPECT_EQ(kept.status, kOk) << c.name;
    EXPECT_TRUE(kept.spare) << c.name;
    EXPECT_EQ(kept.fault, c.why) << c.name;
    EXPECT_EQ(kept.keptAt.compare(0, spare.size(), spare), 0) << c.name << ": kept at " << kept.keptAt;
    EXPECT_NE(QuitReply(kept, folder).find("the unsaved work was kept in " + kept.keptAt), std::string::npos) << c.name;
    app.reset();

    if (c.fault == Fault::kFolderGone) {
      ASSERT_TRUE(MakeFolder(folder));
    }
    Autosaver next(folder);
    const StartupOffers offers = NextStart(next, spare);
    ASSERT_TRUE(offers.offerRecovery) << c.name;
    EXPECT_EQ(offers.recoveryStory, SnapshotStory::kKeptAtExit) << c.name;
    Document film;
    ASSERT_EQ(LoadProject(offers.offeredSnapshot.archive, film, nullptr), kOk) << c.name;
    EXPECT_EQ(film.width, 160) << c.name;
    next.ReleaseWaitingRoom();
  }
}

#if !defined(_WIN32)
// Neither folder can hold the snapshot: a note of it is left where it fits, and the next start
// tells in the window what was lost and why, once; an autosave from before stays and is said so.
TEST(RunEnd, WhatAnExitCouldNotKeepIsToldAtTheNextStart) {
  struct Case {
    const char* name;
    bool autosaved;
    const char* said;
  } cases[] = {
      {"nothing autosaved", false, "Nothing of that work was kept."},
      {"an autosave from before", true, "Its last autosave was kept, without the changes made after it."},
  };
  for (const Case& c : cases) {
    ScratchDir dir("run-end");
    const std::string spare = dir.File("state");
    auto app = UnsavedApp(dir.path(), 64, "/films/walk.velmo");
    app->autosaver.UseSpareFolder(spare);
    if (c.autosaved) {
      ASSERT_EQ(ReplaceFileContents(app->autosaver.ArchivePath(), "an earlier snapshot"), ReplaceResult::kOk);
    }
    ExitKeeping kept;
    {
      testing::DiskFullAt full(4 * 1024);  // no file past 4 KiB: the note fits, no snapshot of 64 x 64 noise does
      RunEnd end;
      kept = end.Settle(*app, false);
    }
    EXPECT_NE(kept.status, kOk) << c.name;
    EXPECT_EQ(kept.fault, SaveFault::kDiskFull) << c.name;
    EXPECT_EQ(kept.autosaveKept, c.autosaved) << c.name;
    EXPECT_EQ(kept.notedIn, dir.path()) << c.name;
    app.reset();

    auto next = std::make_unique<AppState>();
    next->autosaver.UseFolder(dir.path());
    next->autosaver.UseSpareFolder(spare);
    ASSERT_TRUE(TellWorkLostAtLastExit(*next, next->autosaver.Folders())) << c.name;
    const ImportRequests& im = next->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen) << c.name;
    EXPECT_EQ(im.importNotice,
              std::string("When Velmo last closed, the unsaved work on walk could not be kept: the disk is full. ") +
                  c.said)
        << c.name;
    auto after = std::make_unique<AppState>();
    EXPECT_FALSE(TellWorkLostAtLastExit(*after, next->autosaver.Folders())) << c.name << ": told once";
    if (!c.autosaved) continue;
    StartupOffers offers;
    OfferRecovery(next->autosaver, offers, false, false, false, true);
    EXPECT_EQ(offers.waitingSnapshots.size(), 1u) << c.name << ": the earlier autosave waits behind the notice";
    EXPECT_EQ(offers.waitingSnapshots.empty() ? SnapshotStory::kCrash : offers.waitingSnapshots[0].story,
              SnapshotStory::kExitUnfinished)
        << c.name;
    next->autosaver.ReleaseWaitingRoom();
  }
}
#endif

#if !defined(_WIN32)
// An exit whose write is cut off midway (the process ended under it: a session's end that would
// not wait, kill -9, the system out of memory) leaves its begun mark, and the next start says in
// the window which film's work was not kept and why, once; an autosave from before waits as the
// exit's unfinished snapshot. The writer is a child that a write past its file-size limit ends
// (SIGXFSZ, whose default is to end the process at once) well inside its snapshot of 160 x 160
// noise, while the mark, a line or two, fits.
TEST(RunEnd, AnExitWriteCutOffMidwayIsToldAtTheNextStart) {
  struct Case {
    const char* name;
    bool autosaved;
    const char* said;
  } cases[] = {
      {"nothing autosaved", false, "Nothing of that work was kept."},
      {"an autosave from before", true, "Its last autosave was kept, without the changes made after it."},
  };
  for (const Case& c : cases) {
    ScratchDir dir("run-end");
    Autosaver probe(dir.path());
    const std::string mark = probe.ExitMarkPath();
    if (c.autosaved) {
      ASSERT_EQ(ReplaceFileContents(probe.ArchivePath(), "an earlier snapshot"), ReplaceResult::kOk);
    }
    std::fflush(nullptr);  // nothing buffered is written twice by the child
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto app = UnsavedApp(dir.path(), 160, "/films/walk.velmo");
      static_cast<void>(app->autosaver.HoldRunFiles(true));  // the slot of the autosave, as the run that wrote it
      const rlimit noCore{0, 0}, small{16 * 1024, 16 * 1024};
      setrlimit(RLIMIT_CORE, &noCore);
      setrlimit(RLIMIT_FSIZE, &small);
      std::signal(SIGXFSZ, SIG_DFL);
      RunEnd end;
      static_cast<void>(end.Settle(*app, false));  // ended inside it; were it not, the parent says so
      _exit(2);
    }
    int how = 0;
    ASSERT_EQ(waitpid(child, &how, 0), child);
    ASSERT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == SIGXFSZ) << c.name << ": the exit's write was not cut off";
    EXPECT_EQ(QueryPath(mark), PathKind::kFile) << c.name << ": the write was not marked as begun";

    auto next = std::make_unique<AppState>();
    next->autosaver.UseFolder(dir.path());
    ASSERT_TRUE(TellWorkLostAtLastExit(*next, next->autosaver.Folders())) << c.name;
    const ImportRequests& im = next->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen) << c.name;
    EXPECT_EQ(im.importNoticeTitle, "Unsaved Work Lost") << c.name;
    EXPECT_EQ(im.importNotice,
              std::string("When Velmo last closed, the unsaved work on walk could not be kept: Velmo was ended before "
                          "it had finished writing it (the session ended without waiting, the program was killed, or "
                          "the power went). ") +
                  c.said)
        << c.name;
    EXPECT_EQ(QueryPath(mark), PathKind::kMissing) << c.name << ": the mark is told once";
    auto after = std::make_unique<AppState>();
    after->autosaver.UseFolder(dir.path());
    EXPECT_FALSE(TellWorkLostAtLastExit(*after, after->autosaver.Folders())) << c.name << ": told once";
    if (!c.autosaved) continue;
    StartupOffers offers;
    OfferRecovery(next->autosaver, offers, false, false, false, true);
    ASSERT_EQ(offers.waitingSnapshots.size(), 1u) << c.name << ": the earlier autosave waits behind the notice";
    EXPECT_EQ(offers.waitingSnapshots[0].story, SnapshotStory::kExitUnfinished) << c.name;
    next->autosaver.ReleaseWaitingRoom();
  }
}
#endif

#if !defined(_WIN32)
// A run ended between noting an exit write's loss and taking the write's mark away (the exit
// noting why its write failed, or a start noting a write cut off): the next start tells the loss
// once, not once from the note and again from the mark. The child stops at that very point.
TEST(RunEnd, ALossNotedJustBeforeTheEndIsToldOnce) {
  enum class Noter { kExit, kStart };
  struct Case {
    const char* name;
    Noter noter;
    const char* said;
  } cases[] = {
      {"the exit notes why its write failed", Noter::kExit,
       "When Velmo last closed, the unsaved work on walk could not be kept: the disk is full. Nothing of that work "
       "was kept."},
      {"a start notes a write cut off", Noter::kStart,
       "When Velmo last closed, the unsaved work on walk could not be kept: Velmo was ended before it had finished "
       "writing it (the session ended without waiting, the program was killed, or the power went). Nothing of that "
       "work was kept."},
  };
  constexpr int kStoppedThere = 3;
  for (const Case& c : cases) {
    ScratchDir dir("run-end");
    const std::string mark = Autosaver(dir.path()).ExitMarkPath();
    if (c.noter == Noter::kStart) {
      Autosaver cut(dir.path());  // an exit whose write was cut off: its mark stays, its locks go
      ASSERT_TRUE(cut.HoldRunFiles(true)) << c.name;
      cut.BeginExitWrite("/films/walk.velmo");
    }
    std::fflush(nullptr);  // nothing buffered is written twice by the child
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetExitMarkNotedNoticeForTests([] { _exit(kStoppedThere); });
      if (c.noter == Noter::kExit) {
        auto app = UnsavedApp(dir.path(), 64, "/films/walk.velmo");
        static_cast<void>(app->autosaver.HoldRunFiles(true));  // the slot, as a run holds it
        testing::DiskFullAt full(4 * 1024);  // the mark and the note fit, no snapshot of 64 x 64 noise does
        RunEnd end;
        static_cast<void>(end.Settle(*app, false));  // stopped inside it; were it not, the parent says so
      } else {
        auto start = std::make_unique<AppState>();
        start->autosaver.UseFolder(dir.path());
        static_cast<void>(TellWorkLostAtLastExit(*start, start->autosaver.Folders()));  // likewise
      }
      _exit(2);
    }
    int how = 0;
    ASSERT_EQ(waitpid(child, &how, 0), child);
    ASSERT_TRUE(WIFEXITED(how) && WEXITSTATUS(how) == kStoppedThere) << c.name << ": not stopped after the note";
    ASSERT_EQ(QueryPath(mark), PathKind::kFile) << c.name << ": the mark was gone before the note";

    auto next = std::make_unique<AppState>();
    next->autosaver.UseFolder(dir.path());
    ASSERT_TRUE(TellWorkLostAtLastExit(*next, next->autosaver.Folders())) << c.name;
    EXPECT_EQ(next->requests.imports.importNotice, c.said) << c.name;
    EXPECT_EQ(QueryPath(mark), PathKind::kMissing) << c.name << ": the noted mark stays";
    auto after = std::make_unique<AppState>();
    after->autosaver.UseFolder(dir.path());
    EXPECT_FALSE(TellWorkLostAtLastExit(*after, after->autosaver.Folders())) << c.name << ": told again";
  }
  SetExitMarkNotedNoticeForTests(nullptr);
}
#endif

// A notice already up at the start (a project that could not be opened) is not replaced: the
// loss is told after its words, in the same notice.
TEST(RunEnd, TheLossJoinsANoticeAlreadyUp) {
  ScratchDir dir("run-end");
  ASSERT_EQ(WriteExitLossNote({dir.path()}, {SaveFault::kDiskFull, false, "/films/walk.velmo"}), dir.path());
  auto app = std::make_unique<AppState>();
  ShowImportNotice(*app, "Couldn't open missing.velmo.", "Open");
  ASSERT_TRUE(TellWorkLostAtLastExit(*app, {dir.path()}));
  const ImportRequests& im = app->requests.imports;
  EXPECT_EQ(im.importNoticeTitle, "Open");
  EXPECT_EQ(im.importNotice,
            "Couldn't open missing.velmo.\n\nWhen Velmo last closed, the unsaved work on walk could not be kept: the "
            "disk is full. Nothing of that work was kept.");
}

TEST(RunEnd, ALossNoteOfAFilmNeverSavedSaysSo) {
  EXPECT_EQ(ExitLossText({{SaveFault::kNoPermission, false, ""}}),
            "When Velmo last closed, the unsaved work on a film never saved could not be kept: the folder can't be "
            "written: Velmo has no permission to write there (the folder or file is protected, or the disk or folder "
            "is read-only). Nothing of that work was kept.");
}

}  // namespace
}  // namespace velmo
