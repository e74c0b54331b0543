// File jobs that fail: what the window tells, what stays as it was, and what is dropped.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "io/json.h"
#include "io/png_io.h"
#include "io/project_io.h"
#include "io/wav_io.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "platform/path_ops.h"
#include "platform/file_dialogs.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmo::file_job_failures {
namespace {

Document SmallFilm() {
  Document doc(16, 16);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", 2, 0);
  Cel* cel = doc.NewCel("a");
  cel->raster.SetPixel(3, 3, 0xFF000000u);
  cut->Track(0)->Expose(0, cel->id);
  doc.RecountFrames();
  return doc;
}

std::unique_ptr<AppState> UnsavedApp(const testing::ScratchDir& scratch) {
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = scratch.File("recent.txt");
  EXPECT_TRUE(ReplaceDocument(*app, SmallFilm()));
  app->displayName = "walk";
  app->requests.document.unsavedChanges = 1;
  return app;
}

// Frames until no save or open job is left, bounded.
void RunUntilJobsEnd(AppState& app) {
  for (int i = 0; i < 60000 && (app.saveJob || app.openJob); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(app, nullptr);
  }
  ASSERT_FALSE(app.saveJob || app.openJob) << "a job never finished";
}

// A writer that fails as the disk (or the folder) would, without touching any file.
class FailingWriter {
 public:
  FailingWriter(Status status, SaveFault fault) {
    SetProjectWriterStandIn([status, fault](const Document&, const std::string&, JobProgress*, SaveFault* out,
                                            const SaveCheck*) {
      if (out) *out = fault;
      return status;
    });
  }
  ~FailingWriter() { SetProjectWriterStandIn(nullptr); }
};

// Quit, New and Open met unsaved work; Save was answered and the save failed: the notice says
// so, why, and for which file; the film stays open and unsaved, and what was to follow is dropped.
TEST(FileJobFailures, AFailedSaveIsToldAndDropsWhatWasToFollow) {
  const struct {
    Status status;
    SaveFault fault;
    SaveFollowUp followUp;
    const char* why;
    const char* dropped;
  } cases[] = {
      {kStatusWriteFailed, SaveFault::kDiskFull, SaveFollowUp::kQuit, "the disk is full", "did not quit"},
      {kStatusNotFound, SaveFault::kNoPermission, SaveFollowUp::kNewDocument, "no permission", "No new film"},
      {kStatusBadFormat, SaveFault::kFolderInTheWay, SaveFollowUp::kOpenPath, "folder of that name is in the way",
       "other project was not opened"},
      {kStatusWriteFailed, SaveFault::kOther, SaveFollowUp::kOpenDialog, "could not be written",
       "other project was not opened"},
      {kStatusWriteFailed, SaveFault::kDiskFull, SaveFollowUp::kRestore, "the disk is full",
       "recovered work was not restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    testing::ScratchDir scratch("file-job-failures");
    const FailingWriter writer(c.status, c.fault);
    auto app = UnsavedApp(scratch);
    const std::string path = scratch.File("film.velmo");
    app->projectPath = path;
    UnsavedPrompt& prompt = app->requests.unsavedPrompt;
    prompt.followUp = c.followUp;
    prompt.followUpPath = scratch.File("other.velmo");
    prompt.promptSave = true;  // the Unsaved Changes dialog's Save
    app->requests.file.saveRequested = true;
    HandleOpenSaveRequests(*app, nullptr);  // a writer that fails at once may be collected here already
    RunUntilJobsEnd(*app);
    HandleOpenSaveRequests(*app, nullptr);  // the frame after: nothing was left to follow

    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_EQ(im.importNoticeTitle, "Save");
    EXPECT_EQ(im.importNotice.rfind("Couldn't save film.velmo: ", 0), 0u) << im.importNotice;
    for (const char* part : {c.why, "still open", "still unsaved", c.dropped})
      EXPECT_NE(im.importNotice.find(part), std::string::npos) << part << " in: " << im.importNotice;
    const FileRequests& file = app->requests.file;
    EXPECT_FALSE(file.quitConfirmed);
    EXPECT_FALSE(file.newRequested || file.openRequested || file.recoverRequested || file.skipUnsavedPrompt);
    EXPECT_TRUE(file.openPath.empty());
    EXPECT_EQ(app->openJob, nullptr);
    EXPECT_TRUE(app->Unsaved());
    EXPECT_EQ(app->projectPath, path);
    EXPECT_EQ(app->displayName, "walk");
    EXPECT_EQ(app->editor.document.CelSlotCount(), 1);
  }
}

// Discard on a recovery folder that takes no change (a read-only disk refuses even root): the
// snapshot stays and would be offered again at the next start, so the user is told, in words, that
// it could not be discarded and will come back.
TEST(FileJobFailures, ASnapshotThatCannotBeDiscardedIsToldSo) {
  testing::ScratchDir scratch("discard-stays");
  auto app = UnsavedApp(scratch);
  app->autosaver.UseFolder(scratch.path());
  ASSERT_EQ(SaveProject(SmallFilm(), app->autosaver.PendingArchivePath(), nullptr), kOk);
  ASSERT_TRUE(app->autosaver.PendingRecoveryExists());
  {
    testing::ReadOnlyFolder readOnly(scratch.path());
    if (!readOnly.ok()) GTEST_SKIP() << "no folder can be made read-only here";
    app->requests.file.discardRecoveryRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    EXPECT_FALSE(app->requests.file.discardRecoveryRequested);
    ASSERT_TRUE(app->autosaver.PendingRecoveryExists()) << "the read-only folder let the snapshot go";
    EXPECT_EQ(app->requests.imports.importNotice,
              "Couldn't discard the recovered work: the folder can't be written: Velmo has no permission to write "
              "there (the folder or file is protected, or the disk or folder is read-only). It will be offered again "
              "the next time Velmo starts.");
  }
  EXPECT_TRUE(app->autosaver.ClearPending().ok());
}

// Save and Save As onto a project file its owner made read-only (no write permission for anyone,
// root's run too): the save is refused, the notice says the file is read-only, the file stays
// byte for byte and the film stays unsaved.
TEST(FileJobFailures, ASaveOntoAReadOnlyFileIsRefusedSayingSo) {
  for (const bool saveAs : {false, true}) {
    SCOPED_TRACE(saveAs ? "save as" : "save");
    testing::ScratchDir scratch("file-job-read-only");
    const std::string path = scratch.File("film.velmo");
    ASSERT_EQ(SaveProject(SmallFilm(), path, nullptr), kOk);
    const std::string earlier = testing::ReadWhole(path);
    auto app = UnsavedApp(scratch);
    const testing::ReadOnlyFile readOnly(path);
    ASSERT_TRUE(readOnly.ok());
    if (saveAs) {
      SetDialogStandIn([path](const DialogRequest&) { return std::vector<std::string>{path}; });
      app->requests.file.saveAsRequested = true;
    } else {
      app->projectPath = path;
      app->requests.file.saveRequested = true;
    }
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    HandleOpenSaveRequests(*app, nullptr);
    SetDialogStandIn(nullptr);
    const ImportRequests& im = app->requests.imports;
    EXPECT_EQ(im.importNoticeTitle, "Save");
    EXPECT_EQ(im.importNotice.rfind("Couldn't save film.velmo: the file is read-only. ", 0), 0u) << im.importNotice;
    EXPECT_TRUE(app->Unsaved());
    EXPECT_EQ(testing::ReadWhole(path), earlier);
  }
}

// A film with nothing unsaved (Save As of a film just saved or opened) is not called unsaved when
// the save fails; one with changes is.
TEST(FileJobFailures, AFailedSaveCallsTheFilmUnsavedOnlyWhenItIs) {
  const struct {
    bool unsaved;
    const char* told;
    const char* notTold;
  } cases[] = {
      {true, "its changes are still unsaved", "as it was"},
      {false, "The film is still open, as it was", "unsaved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    testing::ScratchDir scratch("file-job-failures");
    const FailingWriter writer(kStatusWriteFailed, SaveFault::kDiskFull);
    auto app = UnsavedApp(scratch);
    app->requests.document.unsavedChanges = c.unsaved ? 1 : 0;
    app->projectPath = scratch.File("film.velmo");
    app->requests.file.saveRequested = true;
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const std::string& notice = app->requests.imports.importNotice;
    ASSERT_TRUE(app->requests.imports.importNoticeOpen);
    EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
    EXPECT_EQ(notice.find(c.notTold), std::string::npos) << notice;
    EXPECT_EQ(app->Unsaved(), c.unsaved);
  }
}

TEST(FileJobFailures, ACancelledSaveIsNoFailureToTell) {
  testing::ScratchDir scratch("file-job-failures");
  const FailingWriter writer(kStatusCancelled, SaveFault::kNone);
  auto app = UnsavedApp(scratch);
  app->projectPath = scratch.File("film.velmo");
  app->requests.file.saveRequested = true;
  HandleOpenSaveRequests(*app, nullptr);
  RunUntilJobsEnd(*app);
  EXPECT_FALSE(app->requests.imports.importNoticeOpen);
  EXPECT_TRUE(app->Unsaved());
}

// The real writer names the cause it met on disk, and the notice says it in the user's words.
TEST(FileJobFailures, ARealSaveNamesWhatStoodInItsWay) {
  testing::ScratchDir scratch("file-job-failures");
  ASSERT_TRUE(MakeFolder(scratch.File("Documents.velmo")));  // a folder that is no project
  ASSERT_TRUE(testing::WriteWhole(scratch.File("notes"), "a file, not a folder"));
  ASSERT_TRUE(MakeFolder(scratch.File("readonly")));
  const testing::SmallDisk readOnly(scratch.File("readonly"), 64, /*readOnly=*/true);
  const std::string kFolderInTheWay = "folder of that name is in the way";
  const std::string kGone = "isn't there any more";
  const std::string kFileForFolder = "a file stands where a folder is needed";
  const std::string kCannotWrite = "the folder can't be written";
  const std::string kFull = "the disk is full";
  const std::string kCircle = "the links from it lead round in a circle";
  bool circled = false;
#if !defined(_WIN32)
  // Two links that lead to each other: no file is at the end of them to replace.
  circled = symlink("loop-b.velmo", scratch.File("loop-a.velmo").c_str()) == 0 &&
            symlink("loop-a.velmo", scratch.File("loop-b.velmo").c_str()) == 0;
#endif
  const struct {
    std::string path;
    TemporaryFault injected;
    bool runs;
    const char* why;
  } cases[] = {
      {scratch.File("Documents.velmo"), TemporaryFault::kNone, true, "folder of that name is in the way"},
      {scratch.File("gone/film.velmo"), TemporaryFault::kNone, true, "isn't there any more"},
      {scratch.File("gone/deeper/film.velmo"), TemporaryFault::kNone, true, "isn't there any more"},
      {scratch.File("notes/film.velmo"), TemporaryFault::kNone, true, "a file stands where a folder is needed"},
      {scratch.File("notes/deeper/film.velmo"), TemporaryFault::kNone, true, "a file stands where a folder is needed"},
#if !defined(_WIN32)
      // /proc takes no new file, and says "no such file" when asked for one.
      {"/proc/film.velmo", TemporaryFault::kNone, QueryPath("/proc/self") == PathKind::kLink,
       "the folder can't be written"},
#endif
      {scratch.File("readonly/film.velmo"), TemporaryFault::kNone, readOnly.ok(), "the folder can't be written"},
      {scratch.File("refused.velmo"), TemporaryFault::kCannotCreate, true, "the folder can't be written"},
      {scratch.File("full.velmo"), TemporaryFault::kDiskFull, true, "the disk is full"},
      {scratch.File("loop-a.velmo"), TemporaryFault::kNone, circled, "the links from it lead round in a circle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (!c.runs) continue;
    const testing::TemporaryFaultScope injected(c.injected);
    if (!injected.ok()) continue;
    auto app = UnsavedApp(scratch);
    app->projectPath = c.path;
    app->requests.file.saveRequested = true;
    ::testing::internal::CaptureStdout();
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const std::string console = ::testing::internal::GetCapturedStdout();
    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_NE(im.importNotice.find(c.why), std::string::npos) << im.importNotice;
    // The console line carries the same cause, after the form scripts look for.
    const std::string line = "[app] save FAILED -> " + c.path + ": ";
    const std::size_t at = console.find(line);
    ASSERT_NE(at, std::string::npos) << console;
    EXPECT_NE(console.find(c.why, at + line.size()), std::string::npos) << console;
    // No other cause is told beside the true one.
    for (const std::string& other : {kFolderInTheWay, kGone, kFileForFolder, kCannotWrite, kFull, kCircle}) {
      if (other != c.why) {
        EXPECT_EQ(im.importNotice.find(other), std::string::npos) << im.importNotice;
      }
    }
    EXPECT_TRUE(app->Unsaved());
    EXPECT_FALSE(testing::TemporaryLeftBeside(c.path));
  }
  EXPECT_EQ(QueryPath(scratch.File("Documents.velmo")), PathKind::kFolder);
  EXPECT_EQ(testing::ReadWhole(scratch.File("notes")), "a file, not a folder");
}

TEST(FileJobFailures, SystemErrorsBecomeFaultsTheUserCanActOn) {
  const struct {
    int error;
    SaveFault fault;
  } cases[] = {
      {ENOSPC, SaveFault::kDiskFull},     {EACCES, SaveFault::kNoPermission}, {EROFS, SaveFault::kNoPermission},
      {EISDIR, SaveFault::kFolderInTheWay}, {ENOENT, SaveFault::kNoFolder},  {EIO, SaveFault::kOther},
      {ENOTDIR, SaveFault::kNotAFolder},  {EPERM, SaveFault::kNoPermission},
      {ELOOP, SaveFault::kLinkCircle},    {0, SaveFault::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveFaultOfSystemError(c.error), c.fault) << c.error;
}

// A read that never answers until the test lets it go, as one on a share that stopped answering:
// it does not look at the cancel byte. Shared with the reader stand-in, so a worker let go of
// outlives the test's own handle on it.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int entered = 0;
  int left = 0;
  void Release() {
    const std::lock_guard<std::mutex> hold(m);
    open = true;
    cv.notify_all();
  }
  // Waits (bounded) until every read that entered has left.
  bool AllLeft() {
    std::unique_lock<std::mutex> hold(m);
    return cv.wait_for(hold, std::chrono::seconds(30), [this] { return left == entered; });
  }
};

class StuckReader {
 public:
  StuckReader() {
    SetProjectReaderStandIn([gate = gate_](const std::string&, Document&, JobProgress*) {
      std::unique_lock<std::mutex> hold(gate->m);
      ++gate->entered;
      gate->cv.wait(hold, [&] { return gate->open; });
      ++gate->left;
      gate->cv.notify_all();
      return kStatusNotFound;
    });
  }
  ~StuckReader() {
    gate_->Release();
    SetProjectReaderStandIn(nullptr);
    EXPECT_TRUE(gate_->AllLeft());
  }
  Gate& gate() { return *gate_; }

 private:
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

TEST(FileJobFailures, CancelEndsAnOpenAtOnceEvenWhenItsReadNeverAnswers) {
  testing::ScratchDir scratch("file-job-failures");
  StuckReader stuck;
  auto app = UnsavedApp(scratch);
  app->requests.document.unsavedChanges = 0;
  ASSERT_TRUE(StartOpenJob(*app, scratch.File("share.velmo")));
  HandleOpenSaveRequests(*app, nullptr);
  FileRequests& file = app->requests.file;
  ASSERT_TRUE(file.openCard.shown);
  file.openCard.cancelClicked = true;
  HandleOpenSaveRequests(*app, nullptr);
  EXPECT_EQ(app->openJob, nullptr);
  EXPECT_FALSE(file.openCard.shown);
  EXPECT_FALSE(FilmBusy(*app)) << "the film is the user's again";
  EXPECT_FALSE(app->requests.imports.importNoticeOpen) << "a cancel is no failure to explain";
  EXPECT_EQ(app->displayName, "walk");
  EXPECT_EQ(app->editor.document.CelSlotCount(), 1);
  // The next open starts, and the first worker is let go of once it ends.
  stuck.gate().Release();
  ASSERT_TRUE(stuck.gate().AllLeft());
  ASSERT_TRUE(StartOpenJob(*app, scratch.File("share.velmo")));
  RunUntilJobsEnd(*app);
  for (int i = 0; i < 30000 && !app->abandonedOpens.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(*app, nullptr);
  }
  EXPECT_TRUE(app->abandonedOpens.empty());
}

// The app's end (a quit) comes while a read hangs: it does not wait for it.
TEST(FileJobFailures, AQuitDoesNotWaitOnAReadThatNeverAnswers) {
  testing::ScratchDir scratch("file-job-failures");
  StuckReader stuck;
  auto app = UnsavedApp(scratch);
  ASSERT_TRUE(StartOpenJob(*app, scratch.File("share.velmo")));
  app.reset();  // returns although the read is still held
  SUCCEED();
}

// An archive of `json` with one 16 x 16 drawing "cels/0000.png" (`png` when given) and, when
// `wav` is not empty, the sound entry "audio/0000.wav".
void WriteProject(const std::string& path, const std::string& json, std::vector<std::uint8_t> png = {},
                  const std::vector<std::uint8_t>& wav = {}) {
  if (png.empty()) {
    ASSERT_EQ(EncodePng(Image(16, 16), png), kOk);
  }
  ZipWriter zip;
  // Another program's write: the editor's guard of its open project is not its.
  ASSERT_EQ(zip.Open(path, WriteRole::kProjectSave), kOk);
  ASSERT_EQ(zip.AddEntry("project.json", json.data(), json.size()), kOk);
  ASSERT_EQ(zip.AddEntry("cels/0000.png", png.data(), png.size()), kOk);
  if (!wav.empty()) {
    ASSERT_EQ(zip.AddEntry("audio/0000.wav", wav.data(), wav.size()), kOk);
  }
  ASSERT_EQ(zip.Finish(), kOk);
}

// A film of one layer, one drawing and one cut, with `cut` as the cut's extra members and
// `rest` as extra members of the whole.
std::string FilmJson(const std::string& canvas, const std::string& cut, const std::string& rest = "") {
  return R"({"app": "velmo", "canvas": )" + canvas + R"(, "layers": [{"name": "line"}],
      "cels": [{"id": 0, "file": "cels/0000.png"}], "scenes": [{"name": "S"}],
      "cuts": [{"name": "01", "frames": 2, )" + cut + "}]" + rest + "}";
}

// What an open left out, changed or was refused by is told in the notice after it, with the
// reader's own reason; the film on screen stays when the open is refused.
TEST(FileJobFailures, AnOpenTellsWhatItDroppedOrClampedAndWhyItRefused) {
  testing::ScratchDir scratch("file-job-failures");
  std::vector<std::uint8_t> png;
  ASSERT_EQ(EncodePng(Image(16, 16), png), kOk);
  const std::vector<std::uint8_t> halfPng(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
  const std::string small = R"({"w": 16, "h": 16})";
  const std::string plainCut = R"("tracks": [[0, -1]])";
  const struct {
    const char* what;
    std::string json;
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> wav;
    bool opens;
    const char* told;
  } cases[] = {
      {"a drawing cut short", FilmJson(small, plainCut), halfPng, {}, false,
       "the drawing \"cels/0000.png\" in it is damaged"},
      {"a canvas past the largest", FilmJson(R"({"w": 200000, "h": 200000})", plainCut), {}, {}, false,
       "its canvas, 200000x200000, is larger than Velmo opens"},
      {"a drawing named outside the project",
       R"({"app": "velmo", "canvas": {"w": 16, "h": 16}, "cels": [{"id": 0, "file": "../../x.png"}]})", {}, {}, false,
       "unsafe"},
      {"a cut two billion frames long", FilmJson(small, R"("tracks": [[0]], "frames": 2000000000)"), {}, {}, true,
       "was 2000000000 frames long; it now has 99999"},
      {"frames naming no drawing", FilmJson(small, R"("tracks": [[0, 7, "x", -5, -1]])"), {}, {}, true,
       "3 frame(s) named no drawing"},
      {"a sound that cannot be read", FilmJson(small, plainCut, R"(, "audio": [{"file": "audio/0000.wav", "name": "hum"}])"),
       {}, {'R', 'I', 'F', 'F', 'x'}, true, "The sound track \"hum\" is silent"},
      {"swatch ids past the most a palette holds", FilmJson(small, plainCut, R"(, "palette": {"swatches": [
           {"index": 0, "name": "ink"}, {"index": 65535, "name": "x"}, {"index": 70000, "name": "y"}]})"),
       {}, {}, true, "2 swatch(es) with an id past the most a palette holds were left out"},
      {"a swatch id given twice", FilmJson(small, plainCut, R"(, "palette": {"swatches": [
           {"index": 4, "name": "ink"}, {"index": 4, "name": "again"}]})"),
       {}, {}, true, "1 swatch(es) repeating an earlier swatch's id were left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch.File("told.velmo");
    WriteProject(path, c.json, c.png, c.wav);
    auto app = UnsavedApp(scratch);
    app->requests.document.unsavedChanges = 0;
    app->requests.file.openPath = path;
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_EQ(im.importNotice.rfind(c.opens ? "Opened told.velmo" : "Couldn't open told.velmo: ", 0), 0u)
        << im.importNotice;
    EXPECT_NE(im.importNotice.find(c.told), std::string::npos) << im.importNotice;
    EXPECT_EQ(app->projectPath, c.opens ? path : std::string());
  }
}

// A refused open says the film on screen is unchanged only when the user had one: a named project
// or unsaved work, not the blank sheet of a fresh start.
TEST(FileJobFailures, ARefusedOpenSpeaksOfTheFilmYouHadOnlyWhenThereWasOne) {
  const struct {
    const char* what;
    bool named;
    bool unsaved;
    bool told;
  } cases[] = {
      {"a blank sheet", false, false, false},
      {"unsaved work", false, true, true},
      {"a project opened", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir scratch("file-job-failures");
    auto app = UnsavedApp(scratch);
    app->projectPath = c.named ? scratch.File("film.velmo") : std::string();
    app->requests.document.unsavedChanges = c.unsaved ? 1 : 0;
    app->requests.file.skipUnsavedPrompt = true;  // Unsaved Changes answered Don't Save
    app->requests.file.openPath = scratch.File("missing.velmo");
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const std::string& notice = app->requests.imports.importNotice;
    ASSERT_EQ(notice.rfind("Couldn't open missing.velmo: ", 0), 0u) << notice;
    EXPECT_EQ(notice.find("The film you had open is unchanged.") != std::string::npos, c.told) << notice;
  }
}

// A save to a name that ends in a separator is refused, and the notice names what was typed,
// separator and all: the last part of the path alone would be no name at all.
TEST(FileJobFailures, ASaveToAFolderNameNamesItAsTyped) {
  const struct {
    const char* typed;
    const char* named;
  } cases[] = {
      {"walk/", "walk/"},
      {"walk.velmo/", "walk.velmo/"},
      {"walk.velmo//", "walk.velmo/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    testing::ScratchDir scratch("file-job-failures");
    auto app = UnsavedApp(scratch);
    const std::string path = scratch.path() + PathSeparator() + c.typed;
    app->projectPath = path;
    app->requests.file.saveRequested = true;
    ::testing::internal::CaptureStdout();
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string why = "the name ends in a separator, so it names a folder, not a file";
    const std::string& notice = app->requests.imports.importNotice;
    EXPECT_EQ(notice.rfind("Couldn't save " + std::string(c.named) + ": " + why + ".", 0), 0u) << notice;
    EXPECT_NE(console.find("[app] save FAILED -> " + path + ": " + why + "\n"), std::string::npos) << console;
    EXPECT_TRUE(app->Unsaved());
    EXPECT_EQ(QueryPath(path), PathKind::kMissing) << "nothing was written under the name";
  }
}

// A refused open tells its cause on the console, in the words of its notice, whichever way it
// came: the File menu's job or the project named when the editor starts.
TEST(FileJobFailures, ARefusedOpenTellsItsCauseOnTheConsole) {
  testing::ScratchDir scratch("file-job-failures");
  const std::string damaged = scratch.File("damaged.velmo");
  ASSERT_TRUE(testing::WriteWhole(damaged, "no archive at all"));
  const std::string huge = scratch.File("huge.velmo");
  WriteProject(huge, FilmJson(R"({"w": 200000, "h": 200000})", R"("tracks": [[0, -1]])"));
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {scratch.File("missing.velmo"), "the file can't be found - it may have been moved, renamed or deleted"},
      {damaged, "it isn't a Velmo project this version can read, or the file is damaged"},
      {huge, "its canvas, 200000x200000, is larger than Velmo opens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto app = UnsavedApp(scratch);
    app->requests.document.unsavedChanges = 0;
    app->requests.file.openPath = c.path;
    ::testing::internal::CaptureStdout();
    HandleOpenSaveRequests(*app, nullptr);
    RunUntilJobsEnd(*app);
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string line = "[app] open FAILED -> " + c.path + ": ";
    const std::size_t at = console.find(line);
    ASSERT_NE(at, std::string::npos) << console;
    const std::string told = console.substr(at + line.size(), console.find('\n', at) - at - line.size());
    EXPECT_EQ(told.rfind(c.cause, 0), 0u) << told;
    EXPECT_NE(told.back(), '.') << "the line ends as the save's does, without a full stop";
    EXPECT_NE(app->requests.imports.importNotice.find(told), std::string::npos)
        << "the console's cause is the notice's: " << app->requests.imports.importNotice;
  }
}

// The sound track an open could not read stays in the film, and the next save writes its entry,
// its settings and its file's bytes back as they were.
TEST(FileJobFailures, ASoundTrackThatCannotBeReadSurvivesTheNextSave) {
  testing::ScratchDir scratch("file-job-failures");
  const std::vector<std::uint8_t> odd = {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E', 'o', 'd', 'd'};
  const std::string path = scratch.File("film.velmo");
  WriteProject(path,
               FilmJson(R"({"w": 16, "h": 16})", R"("tracks": [[0, 0]])",
                        R"(, "audio": [{"file": "audio/0000.wav", "name": "hum", "offset": 3, "gain": 0.5}])"),
               {}, odd);
  auto app = UnsavedApp(scratch);
  app->requests.document.unsavedChanges = 0;
  app->requests.file.openPath = path;
  HandleOpenSaveRequests(*app, nullptr);
  RunUntilJobsEnd(*app);
  ASSERT_EQ(app->projectPath, path);
  ASSERT_EQ(app->editor.document.audioTracks.size(), 1u);
  app->requests.document.unsavedChanges = 1;
  app->requests.file.saveRequested = true;  // Ctrl+S over the same file
  HandleOpenSaveRequests(*app, nullptr);
  RunUntilJobsEnd(*app);
  ASSERT_FALSE(app->Unsaved());

  ZipReader zip;
  ASSERT_EQ(zip.Open(path), kOk);
  std::vector<std::uint8_t> kept, json;
  ASSERT_TRUE(zip.ReadStored("audio/0000.wav", kept));
  EXPECT_EQ(kept, odd);
  ASSERT_TRUE(zip.ReadStored("project.json", json));
  JsonValue root;
  ASSERT_TRUE(JsonValue::Parse(reinterpret_cast<const char*>(json.data()), json.size(), root, nullptr));
  const JsonValue& track = root.Get("audio").items.at(0);
  EXPECT_EQ(track.Get("name").AsString(), "hum");
  EXPECT_EQ(track.Get("offset").GetInt(0), 3);
  EXPECT_EQ(track.Get("gain").GetFloat(0.0f), 0.5f);
}

#if !defined(_WIN32)
// A pipe named like a project (the shape of a path that blocks) is refused before it is opened,
// and the window says why.
TEST(FileJobFailures, APipeIsRefusedBeforeItIsOpened) {
  testing::ScratchDir scratch("file-job-failures");
  const std::string fifo = scratch.File("x.velmo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = scratch.File("link.velmo");
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  for (const std::string& path : {fifo, link}) {
    SCOPED_TRACE(path);
    auto app = UnsavedApp(scratch);
    app->requests.document.unsavedChanges = 0;
    app->requests.file.openPath = path;
    HandleOpenSaveRequests(*app, nullptr);
    for (int i = 0; i < 5000 && app->openJob; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      HandleOpenSaveRequests(*app, nullptr);
    }
    const bool blocked = app->openJob != nullptr;
    EXPECT_FALSE(blocked) << "the open is waiting on the pipe";
    if (blocked) {
      // A writer that comes and goes lets the blocked open end, so the test can.
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      RunUntilJobsEnd(*app);
    }
    const ImportRequests& im = app->requests.imports;
    EXPECT_TRUE(im.importNoticeOpen);
    EXPECT_NE(im.importNotice.find("neither a file nor a folder"), std::string::npos) << im.importNotice;
    EXPECT_EQ(app->editor.document.CelSlotCount(), 1);
  }
}
#endif

}  // namespace
}  // namespace velmo::file_job_failures
