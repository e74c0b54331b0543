#include "app/frame_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <memory>
#include <string>

#include "app/startup.h"
#include "app/stroke_input.h"
#include "editor/default_film.h"
#include "editor/file_jobs.h"
#include "editor/startup_offers.h"
#include "io/project_io.h"
#include "model/cut.h"
#include "platform/file_dialogs.h"
#include "platform/paths.h"
#include "tests/app/held_read.h"
#include "tests/editor/held_jobs.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

using Scratch = testing::ScratchDir;

std::unique_ptr<AppState> FilmApp(const Scratch& scratch) {
  auto app = std::make_unique<AppState>();
  Document doc;
  EXPECT_EQ(BuildDefaultDocument(doc, 64, 48, 24.0f), kOk);
  app->editor.AdoptDoc(std::move(doc));
  app->recentProjectsFile = scratch.File("recent.txt");
  return app;
}

// The dialog answers with `path`, or cancels when it is empty; cleared when the test ends.
struct DialogAnswer {
  explicit DialogAnswer(std::string path) {
    SetDialogStandIn([path](const DialogRequest&) {
      return path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path};
    });
  }
  ~DialogAnswer() { SetDialogStandIn(nullptr); }
};

// Frames until the save or open job has finished and been collected (bounded by time, not by a
// count of frames: a sanitizer build on a busy machine is many times slower).
void RunUntilJobsEnd(AppState& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while ((app.saveJob || app.openJob) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ServeFrameActions(app, nullptr);
  }
  ASSERT_FALSE(app.saveJob || app.openJob) << "the job never finished";
}

void MakeUnsaved(AppState& app) {
  app.requests.film.pendingFrameRate = 12.0f;  // any real change of the film
  ServeFrameActions(app, nullptr);
  ASSERT_TRUE(app.Unsaved());
}

TEST(QuitFlow, AsksOnlyWhenThereAreUnsavedChangesAndQuitsOnlyAfterASaveThatWorked) {
  struct Case {
    const char* name;
    bool unsaved;
    enum Answer { kNone, kSave, kDiscard, kCancel } answer;
    bool dialogCancels;  // the save dialog is cancelled
    bool quits;
    bool fileWritten;
  } cases[] = {
      {"clean film quits at once", false, Case::kNone, false, true, false},
      {"unsaved: the question stays open", true, Case::kNone, false, false, false},
      {"unsaved, Save: saved, then quits", true, Case::kSave, false, true, true},
      {"unsaved, Save, dialog cancelled: stays", true, Case::kSave, true, false, false},
      {"unsaved, Don't Save: quits", true, Case::kDiscard, false, true, false},
      {"unsaved, Cancel: stays", true, Case::kCancel, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch("quit");
    auto app = FilmApp(scratch);
    const std::string target = scratch.File("walk.velmo");
    DialogAnswer dialog(c.dialogCancels ? "" : target);
    if (c.unsaved) MakeUnsaved(*app);

    app->requests.file.quitRequested = true;
    ServeFrameActions(*app, nullptr);
    EXPECT_EQ(app->requests.unsavedPrompt.unsavedPromptOpen, c.unsaved);
    if (c.answer == Case::kSave) {
      app->requests.unsavedPrompt.promptSave = true;  // the Save button asks for a save too
      app->requests.file.saveRequested = true;
    }
    if (c.answer == Case::kDiscard) app->requests.unsavedPrompt.promptDiscard = true;
    if (c.answer == Case::kCancel) app->requests.unsavedPrompt.followUp = SaveFollowUp::kNone;  // what the button does
    if (c.answer != Case::kNone) app->requests.unsavedPrompt.unsavedPromptOpen = false;
    ServeFrameActions(*app, nullptr);
    RunUntilJobsEnd(*app);

    EXPECT_EQ(app->requests.file.quitConfirmed, c.quits);
    EXPECT_EQ(fs::exists(target), c.fileWritten);
    if (c.fileWritten) {
      EXPECT_FALSE(app->Unsaved());
      EXPECT_EQ(app->displayName, "walk");
      Document back;
      EXPECT_EQ(LoadProject(target, back, nullptr), kOk);
      EXPECT_FLOAT_EQ(back.fps, 12.0f);
      ASSERT_EQ(app->recentProjects.size(), 1u);
    }
  }
}

// The Unsaved Changes question never waits unseen behind the start screen: a close request (the
// window's close, Exit) or any other way that asks it puts the start screen away, so the question
// is in front at once; a film with nothing unsaved quits, opens or starts anew as before.
TEST(QuitFlow, TheUnsavedQuestionIsNotLeftBehindTheStartScreen) {
  struct Case {
    const char* name;
    void (*ask)(FileRequests&);
    SaveFollowUp followUp;
  } cases[] = {
      {"a close request", [](FileRequests& f) { f.quitRequested = true; }, SaveFollowUp::kQuit},
      {"New", [](FileRequests& f) { f.newRequested = true; }, SaveFollowUp::kNewDocument},
      {"Open", [](FileRequests& f) { f.openRequested = true; }, SaveFollowUp::kOpenDialog},
      {"a recent project", [](FileRequests& f) { f.openPath = "elsewhere.velmo"; }, SaveFollowUp::kOpenPath},
      {"a restore", [](FileRequests& f) { f.recoverRequested = true; }, SaveFollowUp::kRestore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch("start-screen-question");
    auto app = FilmApp(scratch);
    MakeUnsaved(*app);
    app->requests.startup.startScreenShown = true;  // Help > Start Screen over the unsaved film
    c.ask(app->requests.file);
    ServeFrameActions(*app, nullptr);
    const UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    EXPECT_TRUE(prompt.unsavedPromptOpen);
    EXPECT_EQ(prompt.followUp, c.followUp);
    EXPECT_FALSE(app->requests.startup.startScreenShown) << "the question would wait behind it, unseen";
    EXPECT_FALSE(app->requests.file.quitConfirmed);
  }
}

TEST(QuitFlow, AQuitDuringAStrokeIsDroppedAndASaveWaitsForIt) {
  Scratch scratch("stroke");
  auto app = FilmApp(scratch);
  app->projectPath = scratch.File("film.velmo");
  PointerEvent down;
  down.kind = PointerKind::kDown;
  down.x = down.y = 10.0f;
  HandleStrokeSamples(*app, down, {0, 0, 64, 48, false});
  ASSERT_TRUE(app->requests.stroke.strokeActive);
  app->requests.file.quitRequested = true;
  app->requests.file.saveRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_FALSE(app->requests.file.quitConfirmed);
  EXPECT_FALSE(app->requests.file.quitRequested) << "the close is dropped, not kept for later";
  EXPECT_TRUE(app->requests.file.saveRequested) << "the save waits for pen-up";
  FinishStroke(*app);
  ServeFrameActions(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_TRUE(fs::exists(app->projectPath));
}

// A crash snapshot of a 40 x 30 film with one cel ("cels/0000.png"), pending in the scratch
// folder as the last run left it.
void PendSnapshot(AppState& app, const Scratch& scratch) {
  app.autosaver.UseFolder(scratch.path());
  Document crashed;
  ASSERT_EQ(BuildDefaultDocument(crashed, 40, 30, 12.0f), kOk);
  crashed.NewCel("only");
  ASSERT_EQ(SaveProject(crashed, app.autosaver.PendingArchivePath(), nullptr), kOk);
}

// Restoring a crash snapshot: the film comes back unsaved and the snapshot stays on disk as the
// recovery file (the only copy until a save); a snapshot that cannot be read is left alone, and
// the notice says why.
TEST(FileJobs, RestoredWorkKeepsItsSnapshotAndAnUnreadableOneStays) {
  Scratch scratch("recover");
  auto app = FilmApp(scratch);
  Autosaver& saver = app->autosaver;
  PendSnapshot(*app, scratch);

  app->requests.file.recoverRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_FALSE(app->requests.file.recoverRequested);
  EXPECT_TRUE(app->requests.file.openCard.shown && app->requests.file.openCardRestores) << "the restore shows its card";
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->editor.document.width, 40);
  EXPECT_TRUE(app->Unsaved());
  EXPECT_FALSE(saver.PendingRecoveryExists());
  EXPECT_FALSE(app->requests.file.openCard.shown);
  EXPECT_FALSE(app->requests.imports.importNoticeOpen);
  Document onDisk;
  EXPECT_EQ(LoadProject(saver.ArchivePath(), onDisk, nullptr), kOk) << "the snapshot is still on disk";
  EXPECT_EQ(onDisk.width, 40);
  saver.Clear();

  std::ofstream(saver.PendingArchivePath(), std::ios::binary) << "not a project";
  app->requests.document.unsavedChanges = 0;  // over unsaved work a restore asks first
  app->requests.file.recoverRequested = true;
  ::testing::internal::CaptureStdout();
  ServeFrameActions(*app, nullptr);
  RunUntilJobsEnd(*app);
  const std::string console = ::testing::internal::GetCapturedStdout();
  // The console line names the cause the notice shows, as a failed open's does.
  EXPECT_NE(console.find("[app] recover FAILED -> " + saver.PendingArchivePath() +
                         ": it is damaged or is not a project file\n"),
            std::string::npos)
      << console;
  EXPECT_TRUE(saver.PendingRecoveryExists()) << "all there is of that work is kept";
  EXPECT_EQ(app->editor.document.width, 40);
  EXPECT_TRUE(app->requests.imports.importNoticeOpen);
  EXPECT_EQ(app->requests.imports.importNotice, RestoreFailureText(kStatusBadFormat));
  EXPECT_TRUE(saver.ClearPending().ok());
}

// A snapshot of a `width` x 30 film with one cel of the project at `project`, written as
// `base`.velmo beside its path file at `savedAt` (seconds since 1970).
void WriteSnapshot(const std::string& base, std::int32_t width, const std::string& project, std::int64_t savedAt) {
  Document film;
  ASSERT_EQ(BuildDefaultDocument(film, width, 30, 12.0f), kOk);
  film.NewCel("only");  // "cels/0000.png", where a held read stops
  ASSERT_EQ(SaveProject(film, base + ".velmo", nullptr), kOk);
  std::ofstream(base + ".path", std::ios::binary) << project;
  fs::last_write_time(base + ".velmo",
                      fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{savedAt}}));
}

// Two crashes in a row, the first put off: every waiting snapshot is offered in turn, newest
// first, each with its film's name and time; an older one restored over the unsaved film asks
// first and then comes back with its own project path, still unsaved; the newer one, put off,
// says so at the next start; the start screen never shows over a restored film.
TEST(FileJobs, EveryWaitingSnapshotIsOfferedInTurnAndKeepsItsProjectPath) {
  Scratch scratch("recover-queue");
  auto app = FilmApp(scratch);
  Autosaver& saver = app->autosaver;
  saver.UseFolder(scratch.path());
  const std::int64_t now = std::int64_t(std::time(nullptr));
  WriteSnapshot(scratch.File("recover-kept-1"), 50, "/films/older.velmo", now - 7200);
  WriteSnapshot(scratch.File("recover-pending"), 40, "/films/newer.velmo", now - 60);
  StartupOffers& offers = app->requests.startup;
  OfferStartupQuestions(offers, saver.WaitingSnapshots(), true);

  struct Step {
    const char* answer;  // "not now", "restore", "don't save"
    const char* offered;
    bool older;
    std::int32_t later;
    std::int64_t savedAt;
  };
  const Step steps[] = {
      {"not now", "newer", false, 1, now - 60},
      {"restore", "older", true, 0, now - 7200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offered);
    ServeFrameActions(*app, nullptr);
    ASSERT_TRUE(offers.offerRecovery);
    EXPECT_EQ(offers.recoveryName, step.offered);
    EXPECT_EQ(offers.recoveryOlder, step.older);
    EXPECT_EQ(offers.recoveryLater, step.later);
    EXPECT_EQ(offers.recoverySavedAt, SnapshotTimeText(step.savedAt));
    EXPECT_FALSE(offers.startScreenShown) << "the start screen waits for every snapshot";
    EXPECT_FALSE(StartupQuestionsAnswered(offers));
    if (std::string(step.answer) == "not now") {
      PutRecoveryOff(offers);
      AnswerRecovery(offers, false);
    } else {
      MakeUnsaved(*app);
      ServeFrameActions(*app, nullptr);
      app->requests.file.recoverRequested = true;
      AnswerRecovery(offers, true);
      ServeFrameActions(*app, nullptr);
      ASSERT_TRUE(app->requests.unsavedPrompt.unsavedPromptOpen) << "unsaved work is not replaced unasked";
      EXPECT_EQ(app->requests.unsavedPrompt.followUp, SaveFollowUp::kRestore);
      app->requests.unsavedPrompt.unsavedPromptOpen = false;
      app->requests.unsavedPrompt.promptDiscard = true;  // Don't Save
      ServeFrameActions(*app, nullptr);
      ServeFrameActions(*app, nullptr);
      RunUntilJobsEnd(*app);
    }
  }
  ServeFrameActions(*app, nullptr);
  EXPECT_FALSE(offers.offerRecovery);
  EXPECT_TRUE(StartupQuestionsAnswered(offers)) << "no start screen over the restored film";
  EXPECT_EQ(app->editor.document.width, 50);
  EXPECT_EQ(app->projectPath, "/films/older.velmo");
  EXPECT_EQ(app->displayName, "older");
  EXPECT_TRUE(app->Unsaved());
  EXPECT_EQ(saver.ReadRecoverPath(), "/films/older.velmo") << "the restored work is this run's snapshot now";
  const std::vector<RecoverySnapshot> left = saver.WaitingSnapshots();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].projectPath, "/films/newer.velmo");
  EXPECT_EQ(left[0].story, SnapshotStory::kPutOff);
  saver.Clear();
  EXPECT_TRUE(saver.ClearPending().ok());
}

// The next snapshot's Restore over a film restored before: Save writes that film into its
// project and then restores; Cancel leaves the film and the snapshot alone and ends the questions.
TEST(FileJobs, ARestoreOverUnsavedWorkSavesItOrIsCancelled) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "cancel");
    Scratch scratch("recover-over");
    auto app = FilmApp(scratch);
    Autosaver& saver = app->autosaver;
    saver.UseFolder(scratch.path());
    const std::int64_t now = std::int64_t(std::time(nullptr));
    WriteSnapshot(scratch.File("recover-kept-1"), 50, "", now - 600);
    WriteSnapshot(scratch.File("recover-pending"), 40, scratch.File("newer.velmo"), now - 60);
    StartupOffers& offers = app->requests.startup;
    OfferStartupQuestions(offers, saver.WaitingSnapshots(), true);
    app->requests.file.recoverRequested = true;  // the newer one: Restore
    AnswerRecovery(offers, true);
    ServeFrameActions(*app, nullptr);
    RunUntilJobsEnd(*app);
    ASSERT_EQ(app->editor.document.width, 40);
    ServeFrameActions(*app, nullptr);
    ASSERT_TRUE(offers.offerRecovery) << "the older one is offered next";
    app->requests.file.recoverRequested = true;  // the older one: Restore
    AnswerRecovery(offers, true);
    ServeFrameActions(*app, nullptr);
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    ASSERT_TRUE(prompt.unsavedPromptOpen);
    prompt.unsavedPromptOpen = false;
    if (save) {
      prompt.promptSave = true;  // the project path is known: no file dialog
      app->requests.file.saveRequested = true;
    } else {
      prompt.followUp = SaveFollowUp::kNone;
    }
    for (int i = 0; i < 3; ++i) {
      ServeFrameActions(*app, nullptr);
      RunUntilJobsEnd(*app);
    }
    EXPECT_FALSE(offers.offerRecovery);
    EXPECT_TRUE(StartupQuestionsAnswered(offers));
    EXPECT_EQ(app->editor.document.width, save ? 50 : 40);
    EXPECT_TRUE(app->Unsaved());
    Document onDisk;
    EXPECT_EQ(LoadProject(scratch.File("newer.velmo"), onDisk, nullptr), save ? kOk : kStatusNotFound);
    EXPECT_EQ(saver.WaitingSnapshots().size(), save ? 0u : 1u);
    saver.Clear();
    EXPECT_TRUE(saver.ClearPending().ok());
  }
}

// A start argument that cannot be opened and a crash snapshot at one start: the notice comes
// first and alone, then the recovery question, never both drawn at once (the notice would cover
// the question's text).
TEST(FileJobs, AFailedStartArgumentIsToldBeforeTheRecoveryQuestion) {
  struct Case {
    const char* name;
    std::string argument;
  };
  Scratch scratch("start-notice");
  std::ofstream(scratch.File("a-file"), std::ios::binary) << "not a folder";
  const Case cases[] = {
      {"a missing file", scratch.File("missing.velmo")},
      {"a device", "/proc/self/mem"},
      {"a path whose folder is a file", scratch.File("a-file") + "/film.velmo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = FilmApp(scratch);
    Autosaver& saver = app->autosaver;
    saver.UseFolder(scratch.path());
    WriteSnapshot(scratch.File("recover-pending"), 40, "/films/crashed.velmo", std::int64_t(std::time(nullptr)));
    ASSERT_FALSE(OpenStartupProject(*app, c.argument));
    const ImportRequests& notice = app->requests.imports;
    StartupOffers& offers = app->requests.startup;
    OfferRecovery(saver, offers, false, false, true, notice.importNoticeOpen);
    for (int frame = 0; frame < 3; ++frame) {
      ServeFrameActions(*app, nullptr);
      EXPECT_TRUE(notice.importNoticeOpen);
      EXPECT_EQ(notice.importNotice.rfind("Couldn't open", 0), 0u) << notice.importNotice;
      EXPECT_FALSE(offers.offerRecovery) << "the question is drawn under the notice";
    }
    app->requests.imports.importNoticeOpen = false;  // OK
    ServeFrameActions(*app, nullptr);
    ASSERT_TRUE(offers.offerRecovery) << "the question never came after the notice";
    EXPECT_EQ(offers.recoveryName, "crashed");
    EXPECT_FALSE(offers.startScreenShown);
    PutRecoveryOff(offers);
    AnswerRecovery(offers, false);
    ServeFrameActions(*app, nullptr);
    EXPECT_TRUE(offers.startScreenShown) << "the start screen comes after both";
    saver.ReleaseWaitingRoom();
    saver.Clear();
    EXPECT_TRUE(saver.ClearPending().ok());
    for (const RecoverySnapshot& s : saver.WaitingSnapshots()) EXPECT_TRUE(Autosaver::DropSnapshot(s).ok());
  }
}

// A restore cancelled midway or failing keeps the snapshot and marks it, so its next offer tells
// what happened instead of speaking of a crash.
TEST(FileJobs, ARestoreThatDidNotHappenIsToldAtTheNextOffer) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "failed");
    Scratch scratch("recover-story");
    auto app = FilmApp(scratch);
    Autosaver& saver = app->autosaver;
    saver.UseFolder(scratch.path());
    WriteSnapshot(scratch.File("recover-pending"), 40, "", std::int64_t(std::time(nullptr)));
    if (!cancel) std::ofstream(saver.PendingArchivePath(), std::ios::binary) << "not a project";
    OfferStartupQuestions(app->requests.startup, saver.WaitingSnapshots(), false);
    testing::HeldRead held("cels/0000.png");
    app->requests.file.recoverRequested = true;
    AnswerRecovery(app->requests.startup, true);
    ServeFrameActions(*app, nullptr);
    if (cancel) app->requests.file.openCard.cancelClicked = true;
    ServeFrameActions(*app, nullptr);
    held.Release();
    RunUntilJobsEnd(*app);
    EXPECT_EQ(app->editor.document.width, 64) << "the film on screen stays";
    const std::vector<RecoverySnapshot> left = saver.WaitingSnapshots();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].story, cancel ? SnapshotStory::kRestoreCancelled : SnapshotStory::kRestoreFailed);
    // The cancelled read's worker may still hold the snapshot open: it shares deletion, so the
    // removal goes through on every system.
    EXPECT_TRUE(saver.ClearPending().ok());
  }
}

// Frames until every cancelled open's worker has ended and been reaped (bounded by time, as
// RunUntilJobsEnd is).
void RunUntilAbandonedReadsEnd(AppState& app) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (!app.abandonedOpens.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ServeFrameActions(app, nullptr);
  }
  ASSERT_TRUE(app.abandonedOpens.empty()) << "a cancelled read never ended";
}

// Discard of a snapshot that a cancelled restore's worker still reads: the offer is answered at
// once, the snapshot stays while the read runs (removed under it, Windows refuses, or keeps the
// name until it closes), and goes when the read ends. A restore asked for meanwhile is the user's
// last word: the waiting discard is dropped and the restored work kept.
TEST(FileJobs, ADiscardUnderACancelledRestoreWaitsForItsRead) {
  for (const bool restoreAgain : {false, true}) {
    SCOPED_TRACE(restoreAgain ? "restored again meanwhile" : "discarded");
    Scratch scratch("discard-abandoned");
    auto app = FilmApp(scratch);
    Autosaver& saver = app->autosaver;
    PendSnapshot(*app, scratch);
    const std::string archive = saver.PendingSnapshot().archive;
    testing::HeldRead held("cels/0000.png");
    FileRequests& file = app->requests.file;
    file.recoverRequested = true;
    ServeFrameActions(*app, nullptr);
    ASSERT_NE(app->openJob, nullptr);
    ASSERT_TRUE(held.WaitUntilReached());
    file.openCard.cancelClicked = true;
    ServeFrameActions(*app, nullptr);
    ASSERT_EQ(app->abandonedOpens.size(), 1u) << "the read is held: its worker cannot have ended";
    // An older snapshot waits to be offered after this one's answer has landed.
    StartupOffers& offers = app->requests.startup;
    RecoverySnapshot older;
    older.archive = scratch.File("older.velmo");
    offers.waitingSnapshots = {older};
    offers.nextSnapshot = 0;
    file.discardRecoveryRequested = true;
    ServeFrameActions(*app, nullptr);
    ServeFrameActions(*app, nullptr);
    EXPECT_FALSE(file.discardRecoveryRequested) << "the offer is answered at once";
    EXPECT_TRUE(saver.PendingRecoveryExists()) << "the snapshot stays while the cancelled read holds it";
    EXPECT_FALSE(offers.offerRecovery) << "the next offer waits for the discard to land";
    if (restoreAgain) {
      file.recoverRequested = true;
      ServeFrameActions(*app, nullptr);
      ASSERT_NE(app->openJob, nullptr);
      EXPECT_TRUE(app->discardsAfterReads.empty()) << "the discard gives way to the restore";
    }
    held.Release();
    RunUntilAbandonedReadsEnd(*app);
    RunUntilJobsEnd(*app);
    EXPECT_TRUE(app->discardsAfterReads.empty());
    if (restoreAgain) {
      EXPECT_EQ(app->editor.document.width, 40) << "the restore went through";
      EXPECT_TRUE(saver.RecoveryExists()) << "the restored work's snapshot became this run's";
    } else {
      EXPECT_FALSE(saver.PendingRecoveryExists()) << "discarded once the read ended";
      EXPECT_FALSE(std::filesystem::exists(archive));
      EXPECT_TRUE(offers.offerRecovery) << "then the older snapshot is offered";
      EXPECT_EQ(offers.offeredSnapshot.archive, older.archive);
      EXPECT_EQ(app->editor.document.width, 64) << "the film on screen stays";
    }
  }
}

// A film opened from anywhere (the bridge's "open", a recent entry) takes the start screen's
// place, as File > Open does.
TEST(FileJobs, AnOpenClosesTheStartScreen) {
  Scratch scratch("open-start");
  auto app = FilmApp(scratch);
  Document film;
  ASSERT_EQ(BuildDefaultDocument(film, 40, 30, 12.0f), kOk);
  ASSERT_EQ(SaveProject(film, scratch.File("a.velmo"), nullptr), kOk);
  app->requests.startup.startScreenShown = true;
  app->requests.file.openPath = scratch.File("a.velmo");
  ServeFrameActions(*app, nullptr);
  EXPECT_FALSE(app->requests.startup.startScreenShown);
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->editor.document.width, 40);
}

// While the snapshot is read, nothing that changes the film runs, and Discard waits too: it
// would delete the file under the reader.
TEST(FileJobs, ARestoreHoldsTheFilmAndTheSnapshotUntilItEnds) {
  Scratch scratch("recover-busy");
  auto app = FilmApp(scratch);
  Autosaver& saver = app->autosaver;
  PendSnapshot(*app, scratch);
  testing::HeldRead held("cels/0000.png");
  app->requests.file.recoverRequested = true;
  ServeFrameActions(*app, nullptr);
  ASSERT_NE(app->openJob, nullptr);
  FileRequests& file = app->requests.file;
  file.discardRecoveryRequested = true;
  file.newRequested = true;
  file.skipUnsavedPrompt = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(FilmBusy(*app));
  EXPECT_TRUE(file.discardRecoveryRequested) << "the discard waits for the read";
  EXPECT_TRUE(file.newRequested) << "a new film waits for the read";
  EXPECT_TRUE(saver.PendingRecoveryExists());
  EXPECT_EQ(app->editor.document.width, 64);
  file.discardRecoveryRequested = file.newRequested = file.skipUnsavedPrompt = false;
  held.Release();
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->editor.document.width, 40);
  saver.Clear();
}

// An answered question belongs to its one request: dropped under a stroke, the request takes it
// along, and the next New or Open asks again.
TEST(FileJobs, ARequestDroppedUnderAStrokeDoesNotLeaveItsQuestionAnswered) {
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "new");
    Scratch scratch("skip");
    auto app = FilmApp(scratch);
    MakeUnsaved(*app);
    FileRequests& file = app->requests.file;
    file.skipUnsavedPrompt = true;  // "Don't Save" was just answered
    if (open) file.openPath = scratch.File("other.velmo");
    else file.newRequested = true;
    app->requests.stroke.strokeActive = true;  // the pen landed in the same frame
    ServeFrameActions(*app, nullptr);
    app->requests.stroke.strokeActive = false;
    EXPECT_FALSE(file.skipUnsavedPrompt);
    if (open) file.openPath = scratch.File("other.velmo");
    else file.newRequested = true;
    ServeFrameActions(*app, nullptr);
    EXPECT_TRUE(app->requests.unsavedPrompt.unsavedPromptOpen) << "unsaved work is asked about again";
    EXPECT_TRUE(app->Unsaved());
  }
}

// A line drag writes the film when it is let go, and a stroke when the pen lifts: a save, an
// export or an import asked for meanwhile waits for that, and nothing asked for is lost.
TEST(FileJobs, SavesAndImportsWaitForALineDragOrAStrokeUnderWay) {
  for (const bool line : {true, false}) {
    SCOPED_TRACE(line ? "line drag" : "stroke");
    Scratch scratch(line ? "line" : "stroke");
    auto app = FilmApp(scratch);
    app->projectPath = scratch.File("film.velmo");
    ServeFrameActions(*app, nullptr);  // the first frame fits the selection to the canvas
    bool& live = line ? app->requests.stroke.lineDragging : app->requests.stroke.strokeActive;
    live = true;
    app->requests.file.saveRequested = true;
    app->requests.exportDialog.exportRequested = true;
    app->requests.imports.importAudioRequested = true;
    app->requests.imports.importPath = scratch.File("missing.wav");
    ServeFrameActions(*app, nullptr);
    EXPECT_FALSE(app->saveJob);
    EXPECT_FALSE(app->exportJob);
    EXPECT_TRUE(app->requests.file.saveRequested);
    EXPECT_TRUE(app->requests.exportDialog.exportRequested);
    EXPECT_TRUE(app->requests.imports.importAudioRequested);
    EXPECT_EQ(app->requests.imports.importPath, scratch.File("missing.wav"));
    live = false;
    app->requests.exportDialog.exportRequested = false;  // its dialog is another test's matter
    ServeFrameActions(*app, nullptr);
    RunUntilJobsEnd(*app);
    EXPECT_TRUE(fs::exists(app->projectPath));
    EXPECT_FALSE(app->requests.imports.importAudioRequested);
    EXPECT_TRUE(app->requests.imports.importPath.empty());
  }
}

TEST(FileJobs, WhileASaveReadsTheFilmNothingReshapesItAndTheRequestsWait) {
  Scratch scratch("busy");
  auto app = FilmApp(scratch);
  app->projectPath = scratch.File("busy.velmo");
  // A big canvas so the save takes a few frames.
  Document big;
  ASSERT_EQ(BuildDefaultDocument(big, 2048, 2048, 24.0f), kOk);
  for (int i = 0; i < 6; ++i) {
    Cel* cel = big.NewCel();
    for (std::int32_t y = 0; y < 2048; y += 3) cel->raster.SetPixel((y * 7 + i) % 2048, y, 0xFF102030u);
    big.CutAt(0)->Track(i % 3)->Expose(i, cel->id);
  }
  ASSERT_TRUE(ReplaceDocument(*app, std::move(big)));
  testing::HeldWrite held;  // until every wait below has been looked at
  app->requests.file.saveRequested = true;
  ServeFrameActions(*app, nullptr);
  ASSERT_TRUE(app->saveJob != nullptr);
  EXPECT_TRUE(FilmBusy(*app));
  EXPECT_TRUE(app->requests.file.saveCard.shown);

  // Everything that would reshape the film waits instead of racing the writer.
  app->requests.film.pendingFrameRate = 12.0f;
  app->requests.film.undoRequested = true;
  app->requests.file.openPath = scratch.File("other.velmo");
  PointerEvent down;
  down.kind = PointerKind::kDown;
  down.x = down.y = 10.0f;
  HandleStrokeSamples(*app, down, {0, 0, 2048, 2048, false});
  EXPECT_FALSE(app->requests.stroke.strokeActive) << "the pen waits for the save";
  EXPECT_FALSE(ReplaceDocument(*app, Document{}));
  ServeFrameActions(*app, nullptr);
  ASSERT_TRUE(app->saveJob != nullptr);
  EXPECT_FLOAT_EQ(app->editor.document.fps, 24.0f);
  EXPECT_FALSE(app->requests.file.openPath.empty()) << "a chosen path is kept, not lost";
  held.Release();
  RunUntilJobsEnd(*app);
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(fs::exists(app->projectPath));
  EXPECT_FLOAT_EQ(app->editor.document.fps, 12.0f) << "the waiting change is served after the save";
}

// A line or dope-sheet drag holds the film until its release: an open, New or recovery that
// arrives meanwhile waits for the release instead of being refused and lost.
TEST(FileJobs, RequestsThatReplaceTheFilmWaitForALiveDrag) {
  struct Case {
    const char* drag;
    bool line;
  };
  for (const Case c : {Case{"line drag", true}, Case{"sheet drag", false}}) {
    SCOPED_TRACE(c.drag);
    Scratch scratch("open_drag");
    auto app = FilmApp(scratch);
    ServeFrameActions(*app, nullptr);  // fits the selection to the canvas, which ends any drag
    Document saved;
    ASSERT_EQ(BuildDefaultDocument(saved, 32, 32, 8.0f), kOk);
    const std::string path = scratch.File("walk.velmo");
    ASSERT_EQ(SaveProject(saved, path, nullptr), kOk);
    bool& drag = c.line ? app->requests.stroke.lineDragging : app->requests.timeline.sheetDragActive;

    drag = true;
    app->requests.file.openPath = path;
    ServeFrameActions(*app, nullptr);
    ServeFrameActions(*app, nullptr);
    EXPECT_TRUE(app->openJob == nullptr);
    EXPECT_EQ(app->requests.file.openPath, path) << "the path waits for the release";
    drag = false;
    ServeFrameActions(*app, nullptr);
    RunUntilJobsEnd(*app);
    EXPECT_FLOAT_EQ(app->editor.document.fps, 8.0f);
    EXPECT_EQ(app->projectPath, path);

    drag = true;
    app->requests.newProject.newDocWidth = 40;
    app->requests.newProject.newDocHeight = 30;
    app->requests.file.newRequested = true;
    ServeFrameActions(*app, nullptr);
    EXPECT_TRUE(app->requests.file.newRequested) << "New waits for the release";
    EXPECT_EQ(app->editor.document.width, 32);
    drag = false;
    ServeFrameActions(*app, nullptr);
    EXPECT_EQ(app->editor.document.width, 40);
  }
}

TEST(FileJobs, OpenRunsOnAWorkerAndAFailedOpenKeepsTheFilm) {
  Scratch scratch("open");
  auto app = FilmApp(scratch);
  const std::string path = scratch.File("walk.velmo");
  app->requests.film.pendingFrameRate = 8.0f;
  ServeFrameActions(*app, nullptr);
  ASSERT_EQ(SaveProject(app->editor.document, path, nullptr), kOk);
  app->requests.document.unsavedChanges = 0;

  Document other;
  ASSERT_EQ(BuildDefaultDocument(other, 32, 32, 30.0f), kOk);
  ASSERT_TRUE(ReplaceDocument(*app, std::move(other)));
  app->requests.file.openPath = path;
  ServeFrameActions(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_FLOAT_EQ(app->editor.document.fps, 8.0f);
  EXPECT_EQ(app->projectPath, path);
  EXPECT_EQ(app->displayName, "walk");

  // Unsaved changes: opening asks first, and Don't Save opens the path after all.
  app->requests.film.pendingFrameRate = 10.0f;
  ServeFrameActions(*app, nullptr);
  app->requests.file.openPath = path;
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(app->requests.unsavedPrompt.unsavedPromptOpen);
  EXPECT_EQ(app->requests.unsavedPrompt.followUp, SaveFollowUp::kOpenPath);
  app->requests.unsavedPrompt.unsavedPromptOpen = false;
  app->requests.unsavedPrompt.promptDiscard = true;
  ServeFrameActions(*app, nullptr);
  ServeFrameActions(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_FLOAT_EQ(app->editor.document.fps, 8.0f);
  EXPECT_FALSE(app->Unsaved());

  // A missing file: the film stays.
  app->requests.file.openPath = scratch.File("missing.velmo");
  ServeFrameActions(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_FLOAT_EQ(app->editor.document.fps, 8.0f);
  EXPECT_EQ(app->projectPath, path);
}

TEST(FileJobs, NewFilmAsksAboutUnsavedWorkAndStartsFromTheDialogSize) {
  Scratch scratch("new");
  auto app = FilmApp(scratch);
  app->requests.newProject.newDocWidth = 320;
  app->requests.newProject.newDocHeight = 200;
  app->requests.newProject.newDocName = "walk cycle";
  MakeUnsaved(*app);
  app->requests.file.newRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(app->requests.unsavedPrompt.unsavedPromptOpen);
  EXPECT_EQ(app->editor.document.width, 64);
  app->requests.unsavedPrompt.unsavedPromptOpen = false;
  app->requests.unsavedPrompt.promptDiscard = true;
  ServeFrameActions(*app, nullptr);
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(app->editor.document.width, 320);
  EXPECT_EQ(app->editor.document.height, 200);
  EXPECT_EQ(app->displayName, "walk cycle");
  EXPECT_EQ(app->editor.activeLayer, 2);
  EXPECT_FALSE(app->Unsaved());
  EXPECT_EQ(app->editor.history.Count(), 0);
}

// A machine without zenity or kdialog: a dialog stand-in that is never shown, as the system's
// dialog answers when it cannot start any program.
struct NoDialogProgram {
  NoDialogProgram() {
    SetDialogStandIn([](const DialogRequest&) {
      NoteNoDialogProgram();
      return std::vector<std::string>{};
    });
  }
  ~NoDialogProgram() {
    SetDialogStandIn(nullptr);
    static_cast<void>(TakeDialogProgramMissing());
  }
};

// Every action that asks for a file tells, in the window, which program to install when no dialog
// could be shown; the Unsaved Changes question answered Save stays open with what was to follow.
TEST(FrameActions, EveryFileDialogWithoutADialogProgramSaysWhatToInstall) {
  Scratch scratch("frame-actions");
  const NoDialogProgram none;
  const struct {
    const char* what;
    void (*ask)(AppState&);
  } cases[] = {
      {"File > Open after Don't Save", [](AppState& a) {
         a.requests.file.openRequested = true;
         a.requests.file.skipUnsavedPrompt = true;
       }},
      {"Save on a new film", [](AppState& a) { a.requests.file.saveRequested = true; }},
      {"Save As", [](AppState& a) { a.requests.file.saveAsRequested = true; }},
      {"Import Audio", [](AppState& a) { a.requests.imports.importAudioRequested = true; }},
      {"Import Image", [](AppState& a) { a.requests.imports.importImageRequested = true; }},
      {"Import Image Sequence", [](AppState& a) { a.requests.imports.importSequenceRequested = true; }},
      {"Import GIF", [](AppState& a) { a.requests.imports.importGifRequested = true; }},
      {"Export Color Model", [](AppState& a) { a.requests.colorModel.exportColorModelRequested = true; }},
      {"Import Color Model", [](AppState& a) { a.requests.colorModel.importColorModelRequested = true; }},
      {"the X-Sheet's Export", [](AppState& a) { a.requests.xsheet.xsheetRequested = true; }},
      {"Unsaved Changes' Save", [](AppState& a) {
         a.requests.unsavedPrompt.followUp = SaveFollowUp::kQuit;
         a.requests.unsavedPrompt.promptSave = true;
         a.requests.file.saveRequested = true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto app = FilmApp(scratch);
    MakeUnsaved(*app);
    ServeFrameActions(*app, nullptr);
    c.ask(*app);
    ServeFrameActions(*app, nullptr);
    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_NE(im.importNotice.find("install zenity"), std::string::npos) << im.importNotice;
    EXPECT_TRUE(app->Unsaved());
    EXPECT_FALSE(app->requests.file.quitConfirmed);
    EXPECT_EQ(app->saveJob, nullptr);
  }
  // The question stays, with the quit it was asked for.
  auto app = FilmApp(scratch);
  MakeUnsaved(*app);
  ServeFrameActions(*app, nullptr);
  UnsavedPrompt& prompt = app->requests.unsavedPrompt;
  prompt.followUp = SaveFollowUp::kQuit;
  prompt.promptSave = true;  // the dialog closed itself as the button was clicked
  app->requests.file.saveRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_TRUE(prompt.unsavedPromptOpen);
  EXPECT_EQ(prompt.followUp, SaveFollowUp::kQuit);
  EXPECT_FALSE(prompt.promptSave);
  // A cancelled dialog is no missing program: nothing to tell.
  const DialogAnswer cancelled("");
  auto quiet = FilmApp(scratch);
  quiet->requests.file.openRequested = true;
  ServeFrameActions(*quiet, nullptr);
  EXPECT_FALSE(quiet->requests.imports.importNoticeOpen);
}

TEST(FrameActions, PendingCutRemovalAndFrameRateAreOneUndoStepEach) {
  Scratch scratch("pending");
  auto app = FilmApp(scratch);
  Document& doc = app->editor.document;
  ASSERT_NE(doc.AddCut("02", 12, 0), nullptr);
  doc.RecountFrames();
  app->editor.activeCut = 1;

  app->requests.film.pendingCutRemoval = 1;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 1);
  EXPECT_EQ(app->editor.activeCut, 0);
  EXPECT_EQ(app->requests.film.pendingCutRemoval, -1);
  app->requests.film.pendingCutRemoval = 0;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 1) << "the last cut is never removed";

  app->requests.film.pendingFrameRate = 24.0005f;  // no real change
  ServeFrameActions(*app, nullptr);
  app->requests.film.pendingFrameRate = 12.0f;
  ServeFrameActions(*app, nullptr);
  ASSERT_EQ(app->editor.history.Count(), 2);
  EXPECT_STREQ(app->editor.history.At(0)->Label(), "Delete Cut");
  EXPECT_STREQ(app->editor.history.At(1)->Label(), "Frame Rate");

  app->requests.film.undoRequested = true;
  app->requests.film.redoRequested = true;  // both in one frame: undo, then redo
  ServeFrameActions(*app, nullptr);
  EXPECT_FLOAT_EQ(doc.fps, 12.0f);
  app->requests.film.undoRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_FLOAT_EQ(doc.fps, 24.0f);
  app->requests.film.undoRequested = true;
  ServeFrameActions(*app, nullptr);
  EXPECT_EQ(doc.CutCount(), 2);
}

}  // namespace
}  // namespace velmo
