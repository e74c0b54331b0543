// The file jobs with their real threads, as the frame drives them: a save cancelled in the
// middle, a save running beside an autosave write, and an open adopted while an autosave writes.
// These are the cases the thread sanitizer run covers (suite FileJobThreads).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "io/project_io.h"
#include "io/read_file.h"
#include "platform/path_ops.h"
#include "tests/editor/held_jobs.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

// A film of many small cels, each drawn differently, so a save takes many pipeline steps.
Document ManyCels(std::int32_t count) {
  Document doc(48, 32);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", count, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    const std::uint32_t ink = 0xFF000000u | (std::uint32_t(i) * 2654435761u >> 8);
    for (std::int32_t x = 0; x < 48; ++x) cel->raster.SetPixel(x, (x * 7 + i) % 32, ink);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
  return doc;
}

std::unique_ptr<AppState> AppWith(Document doc, const testing::ScratchDir& scratch) {
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = scratch.File("recent.txt");
  EXPECT_TRUE(ReplaceDocument(*app, std::move(doc)));
  return app;
}

// Frames (a millisecond apart) until no save or open job is left.
void RunUntilJobsEnd(AppState& app) {
  for (int i = 0; i < 300000 && (app.saveJob || app.openJob); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(app, nullptr);
  }
  ASSERT_FALSE(app.saveJob || app.openJob) << "a job never finished";
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(path, std::uint64_t(1) << 30, bytes), ReadFileResult::kOk) << path;
  return bytes;
}

// Starts a crash-recovery write of the app's film, as the frame's autosave tick would.
void StartAutosave(AppState& app) {
  app.autosaver.Configure(true, 0.5, 0.5);
  app.autosaver.NoteChange(0.0);
  app.autosaver.Tick(100.0, app.editor.document, true, false, app.projectPath);
  ASSERT_TRUE(app.autosaver.Writing());
}

TEST(FileJobThreads, ASaveCancelledInTheMiddleLeavesTheOldFileAndTheFilmAsTheyWere) {
  testing::ScratchDir scratch("file-job-threads");
  const std::string path = scratch.File("film.velmo");
  ASSERT_EQ(SaveProject(ManyCels(3), path, nullptr), kOk);
  const std::vector<std::uint8_t> before = Bytes(path);

  auto app = AppWith(ManyCels(4000), scratch);
  testing::HeldWrite held;  // until the frame that starts the save has looked at it
  app->requests.document.unsavedChanges = 1;
  app->projectPath = path;
  app->requests.file.saveRequested = true;
  HandleOpenSaveRequests(*app, nullptr);
  ASSERT_NE(app->saveJob, nullptr);
  held.Release();
  bool cancelled = false;
  for (int i = 0; i < 120000 && app->saveJob != nullptr; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(*app, nullptr);
    // The card's Cancel, clicked once the first cels are in the archive.
    if (!cancelled && app->requests.file.saveCard.done >= 1) {
      app->requests.file.saveCard.cancelClicked = true;
      cancelled = true;
    }
  }
  ASSERT_TRUE(cancelled);
  ASSERT_EQ(app->saveJob, nullptr);
  EXPECT_EQ(Bytes(path), before);
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));
  EXPECT_TRUE(app->Unsaved());
  EXPECT_EQ(app->editor.document.CelSlotCount(), 4000);
  app->autosaver.Clear();
}

TEST(FileJobThreads, ASaveAndAnAutosaveReadTheFilmAtTheSameTime) {
  testing::ScratchDir scratch("file-job-threads");
  const std::string path = scratch.File("film.velmo");
  auto app = AppWith(ManyCels(300), scratch);
  testing::HeldWrite held;  // a save this small may otherwise end and be collected in its first frame
  app->requests.document.unsavedChanges = 1;
  StartAutosave(*app);
  app->projectPath = path;
  app->requests.file.saveRequested = true;
  HandleOpenSaveRequests(*app, nullptr);
  ASSERT_NE(app->saveJob, nullptr);
  held.Release();
  RunUntilJobsEnd(*app);
  EXPECT_FALSE(app->Unsaved());
  EXPECT_FALSE(app->autosaver.Writing());  // a finished save clears the recovery copy
  Document back;
  ASSERT_EQ(LoadProject(path, back, nullptr), kOk);
  EXPECT_EQ(back.CelSlotCount(), 300);
}

TEST(FileJobThreads, AnOpenStartedWhileAnAutosaveWritesStandsTheWriterDownFirst) {
  testing::ScratchDir scratch("file-job-threads");
  const std::string path = scratch.File("film.velmo");
  ASSERT_EQ(SaveProject(ManyCels(40), path, nullptr), kOk);
  auto app = AppWith(ManyCels(600), scratch);
  StartAutosave(*app);
  // The open thread builds a film of its own from its first step; a write still walking the
  // old film would have the process end there.
  ASSERT_TRUE(StartOpenJob(*app, path));
  EXPECT_FALSE(app->autosaver.Writing());
  RunUntilJobsEnd(*app);
  EXPECT_EQ(app->editor.document.CelSlotCount(), 40);
  EXPECT_EQ(app->projectPath, path);
  app->autosaver.Clear();
}

TEST(FileJobThreads, ReplacingTheFilmWhileAnAutosaveWritesStandsTheWriterDown) {
  testing::ScratchDir scratch("file-job-threads");
  auto app = AppWith(ManyCels(600), scratch);
  Document next = ManyCels(5);  // built first: building a film while a writer walks one ends the process
  StartAutosave(*app);
  ASSERT_TRUE(ReplaceDocument(*app, std::move(next)));
  EXPECT_FALSE(app->autosaver.Writing());
  EXPECT_EQ(app->editor.document.CelSlotCount(), 5);
  app->autosaver.Clear();
}

TEST(FileJobThreads, ANewFilmAskedForWhileAnAutosaveWritesStandsTheWriterDownBeforeBuildingIt) {
  testing::ScratchDir scratch("file-job-threads");
  auto app = AppWith(ManyCels(600), scratch);
  app->requests.document.unsavedChanges = 1;
  StartAutosave(*app);
  // Don't Save was answered: the new film skips the question.
  app->requests.file.newRequested = true;
  app->requests.file.skipUnsavedPrompt = true;
  app->requests.newProject.newDocWidth = 64;
  app->requests.newProject.newDocHeight = 48;
  NewDocument(*app);
  EXPECT_FALSE(app->autosaver.Writing());
  EXPECT_EQ(app->editor.document.width, 64);
  EXPECT_EQ(app->editor.document.CelSlotCount(), 0);
  EXPECT_FALSE(app->Unsaved());
  app->autosaver.Clear();
}

// An open that fails, asked by path as the start screen's recent list and File > Open ask it,
// says why in the notice dialog; the film on screen, its name and its unsaved work stay.
TEST(FileJobThreads, ADamagedProjectSaysWhyAndKeepsTheFilmOnScreen) {
  testing::ScratchDir scratch("file-job-threads");
  const std::string good = scratch.File("good.velmo");
  ASSERT_EQ(SaveProject(ManyCels(8), good, nullptr), kOk);
  std::vector<std::uint8_t> half = Bytes(good);
  half.resize(half.size() / 2);
  const struct {
    const char* file;
    std::vector<std::uint8_t> bytes;  // none: the file is not there
    const char* why;
  } cases[] = {
      {"gone.velmo", {}, "can't be found"},
      {"text.velmo", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}, "isn't a Velmo project"},
      {"half.velmo", half, "isn't a Velmo project"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = scratch.File(c.file);
    if (!c.bytes.empty()) {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    auto app = AppWith(ManyCels(5), scratch);
    app->displayName = "walk";
    app->requests.document.unsavedChanges = 1;
    app->requests.file.openPath = path;
    app->requests.file.skipUnsavedPrompt = true;  // Don't Save was answered
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_EQ(im.importNoticeTitle, "Open");
    EXPECT_EQ(im.importNotice.rfind(std::string("Couldn't open ") + c.file, 0), 0u) << im.importNotice;
    EXPECT_NE(im.importNotice.find(c.why), std::string::npos) << im.importNotice;
    EXPECT_EQ(app->editor.document.CelSlotCount(), 5);
    EXPECT_EQ(app->displayName, "walk");
    EXPECT_TRUE(app->projectPath.empty());
    EXPECT_TRUE(app->Unsaved());
    EXPECT_TRUE(app->recentProjects.empty());
  }
}

}  // namespace
}  // namespace velmo
