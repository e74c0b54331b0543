#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/product.h"
#include "editor/camera_key_edits.h"
#include "editor/file_jobs.h"
#include "editor/default_film.h"
#include "editor/startup_offers.h"
#include "io/autosave.h"
#include "io/project_io.h"
#include "platform/paths.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  Folder() {
    dir = fs::path(TempFolder()) / (std::string("velmo-startup-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST(Startup, WhatsNewIsOfferedOnlyAfterAnUpgradeAndThePrefsAreRewrittenOnce) {
  struct Case {
    const char* name;
    const char* file;  // null: no prefs.ini
    bool whatsNew;
    bool rewritten;
  } cases[] = {
      {"first run", nullptr, false, true},
      {"older build", "[prefs]\nwhatsnew.build=300\n", true, true},
      {"same build", "[prefs]\nwhatsnew.build=348\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const fs::path prefs = folder.dir / "prefs.ini";
    if (c.file) std::ofstream(prefs) << c.file;
    const auto before = c.file ? fs::last_write_time(prefs) : fs::file_time_type{};
    auto app = std::make_unique<AppState>();
    LoadStartupPrefs(*app, prefs.string());
    EXPECT_EQ(app->requests.startup.whatsNewPending, c.whatsNew);
    EXPECT_EQ(app->prefs.whatsNewBuild, kBuildNumber);
    ASSERT_TRUE(fs::exists(prefs));
    std::ifstream in(prefs);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("whatsnew.build=348"), std::string::npos);
    if (!c.rewritten) {
      EXPECT_EQ(fs::last_write_time(prefs), before);
    }
    EXPECT_EQ(app->requests.newProject.newDocWidth, app->prefs.newW);
  }
}

TEST(Startup, BrushesGiveThePenItsInkAndTheEraserItsPreset) {
  Folder folder;
  auto app = std::make_unique<AppState>();
  SetUpBrushes(*app, (folder.dir / "brushes").string());
  ASSERT_GT(app->brushes.Count(), 0);
  EXPECT_EQ(app->requests.brushes.penPresetIndex, 0);
  EXPECT_GE(app->requests.brushes.eraserPresetIndex, 0) << "the built-ins include an eraser";
  EXPECT_EQ(app->eraser.mode, kBrushEraser);
  EXPECT_EQ(BrushColorToRgba(app->pen.color), 0xFF281E1Eu);
}

TEST(Startup, FirstFilmAndTitle) {
  auto app = std::make_unique<AppState>();
  app->prefs.newW = 320;
  app->prefs.newH = 200;
  ASSERT_EQ(BuildFirstDocument(*app, false), kOk);
  EXPECT_EQ(app->editor.document.width, 320);
  EXPECT_EQ(app->editor.document.LayerCount(), 3);
  EXPECT_EQ(app->editor.document.FilmFrameCount(), 24);
  EXPECT_EQ(app->editor.activeLayer, 2) << "drawing starts on the line layer";
  EXPECT_EQ(WindowTitle(*app), ProductTitle() + " - Untitled");
  app->requests.document.unsavedChanges = 1;
  EXPECT_EQ(WindowTitle(*app), ProductTitle() + " - *Untitled");

  auto demo = std::make_unique<AppState>();
  ASSERT_EQ(BuildFirstDocument(*demo, true), kOk);
  ASSERT_NE(demo->editor.strokeCel, nullptr);
  EXPECT_EQ(demo->editor.strokeCel->name, "A1");
  EXPECT_EQ(demo->displayName, "demo");
}

// The first film and a new one frame the paper as the field guide chosen in the interface does:
// their first key is the frame Reset Camera then gives.
TEST(Startup, TheFirstFilmAndANewOneKeyTheChosenFieldGuide) {
  for (const std::int32_t guide : {0, 1, 2, 3}) {
    SCOPED_TRACE(guide);
    auto app = std::make_unique<AppState>();
    app->prefs.newW = 1920;
    app->prefs.newH = 1080;
    app->requests.view.sheetFrameKind = guide;
    const CameraKey reset = ResetKeys(1920, 1080, guide)[0];
    ASSERT_EQ(BuildFirstDocument(*app, false), kOk);
    app->requests.file.newRequested = true;
    app->requests.newProject.newDocWidth = 1920;
    app->requests.newProject.newDocHeight = 1080;
    for (const char* film : {"first", "new"}) {
      SCOPED_TRACE(film);
      const CameraKeyList& keys = app->editor.document.CutAt(0)->cameraKeys;
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_EQ(keys[0].x, reset.x);
      EXPECT_EQ(keys[0].y, reset.y);
      EXPECT_EQ(keys[0].w, reset.w);
      EXPECT_EQ(keys[0].h, reset.h);
      NewDocument(*app);
      EXPECT_FALSE(app->requests.file.newRequested);
    }
  }
}

TEST(Startup, AProjectThatFailsToOpenLeavesTheFirstFilm) {
  auto app = std::make_unique<AppState>();
  ASSERT_EQ(BuildFirstDocument(*app, false), kOk);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(OpenStartupProject(*app, "/nonexistent/walk.velmo"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[app] open FAILED -> /nonexistent/walk.velmo: the file can't be found - it may have been "
            "moved, renamed or deleted\n");
  EXPECT_TRUE(app->projectPath.empty());
  EXPECT_EQ(app->editor.document.LayerCount(), 3);
  // The window says so too, as after File > Open.
  EXPECT_TRUE(app->requests.imports.importNoticeOpen);
  EXPECT_NE(app->requests.imports.importNotice.find("Couldn't open walk.velmo: the file can't be found"),
            std::string::npos)
      << app->requests.imports.importNotice;
  // No film of the user's was open before it: the blank first film is not one.
  EXPECT_EQ(app->requests.imports.importNotice.find("film you had open"), std::string::npos)
      << app->requests.imports.importNotice;
}

// How a run ends decides how the next start words its offer; a screenshot run neither offers
// nor moves the recovery files.
TEST(Startup, TheRecoveryOfferSaysHowTheLastRunEnded) {
  struct Case {
    const char* name;
    bool unsaved, quitAsked;  // how the last run ended, when it ended in order
    bool crashed;             // it never reached its exit
    bool offered, keptAtExit;
  };
  const Case cases[] = {
      {"bridge quit with unsaved work", true, false, false, true, true},
      {"a crash", true, false, true, true, false},
      {"a quit the user was asked about", true, true, false, false, false},
      {"nothing unsaved", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Folder folder;
    Autosaver last(folder.dir.string());
    std::ofstream(last.ArchivePath(), std::ios::binary) << "snapshot";
    Document film;
    ASSERT_EQ(BuildDefaultDocument(film, 40, 30, 12.0f), kOk);
    if (!c.crashed) SettleRecoveryAtExit(last, film, "/films/walk.velmo", c.unsaved, c.quitAsked);

    Autosaver next(folder.dir.string());
    StartupOffers shot;
    OfferRecovery(next, shot, false, true);
    EXPECT_FALSE(shot.offerRecovery) << c.name << ": a screenshot run";
    EXPECT_EQ(next.RecoveryExists(), c.offered) << c.name << ": a screenshot run moves nothing";
    StartupOffers offers;
    OfferRecovery(next, offers, false, false);
    EXPECT_EQ(offers.offerRecovery, c.offered) << c.name;
    EXPECT_EQ(offers.recoveryStory == SnapshotStory::kKeptAtExit, c.keptAtExit) << c.name;
    if (!c.keptAtExit) continue;
    // What the offer calls the kept work is the film as it was at the exit, not an older autosave.
    Document kept;
    EXPECT_EQ(LoadProject(next.PendingArchivePath(), kept, nullptr), kOk) << c.name;
    EXPECT_EQ(kept.width, 40) << c.name;
    EXPECT_EQ(offers.recoveryName, "walk") << c.name;
  }
}

// An exit that keeps unsaved work before the first autosave still keeps it.
TEST(Startup, AnExitThatKeepsUnsavedWorkWritesItFirst) {
  Folder folder;
  Autosaver saver(folder.dir.string());
  Document film;
  ASSERT_EQ(BuildDefaultDocument(film, 40, 30, 12.0f), kOk);
  SettleRecoveryAtExit(saver, film, "", true, false);
  ASSERT_TRUE(saver.RecoveryExists()) << "no autosave had run: the exit writes one";
  Document kept;
  EXPECT_EQ(LoadProject(saver.ArchivePath(), kept, nullptr), kOk);
  EXPECT_EQ(kept.width, 40);
  EXPECT_EQ(saver.ReadRecoverPath(), "");
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(saver.ArchivePath()));
}

// A kill during an autosave leaves its unfinished temporary files; the next start clears them and
// still offers the whole snapshot beside them.
TEST(Startup, UnfinishedAutosaveFilesAreClearedAtStart) {
  Folder folder;
  Autosaver saver(folder.dir.string());
  std::ofstream(saver.ArchivePath(), std::ios::binary) << "whole snapshot";
  // The writer's temporaries' names ("<name>.<16 hex digits>.saving"), and one of the user's
  // that merely looks alike, which stays.
  const std::string half = saver.ArchivePath() + ".0123456789abcdef.saving";
  const std::string halfPath = saver.PathFile() + ".fedcba9876543210.saving";
  std::ofstream(half, std::ios::binary) << "half";
  std::ofstream(halfPath, std::ios::binary) << "/films/ha";
  std::ofstream(saver.ArchivePath() + ".saving", std::ios::binary) << "the user's";
  StartupOffers offers;
  OfferRecovery(saver, offers, false, false);
  EXPECT_TRUE(offers.offerRecovery);
  EXPECT_FALSE(std::filesystem::exists(half));
  EXPECT_FALSE(std::filesystem::exists(halfPath));
  EXPECT_TRUE(std::filesystem::exists(saver.ArchivePath() + ".saving"));
  EXPECT_TRUE(saver.ClearPending().ok());
}

}  // namespace
}  // namespace velmo
