// Report a Bug: the archive's entries and note, its name, the frame it is written in, and what a
// failed write leaves behind (nothing of its own, and everything that was there before).
#include "app/bug_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/product.h"
#include "editor/file_jobs.h"
#include "io/zip_reader.h"
#include "platform/paths.h"
#include "tests/app/fake_renderer.h"
#include "tests/editor/held_jobs.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
struct ReportScratch : testing::ScratchDir {
  ReportScratch() : ScratchDir("report") {}
};

// A small red image, for a screenshot or a back buffer.
Image RedImage() {
  Image image(8, 6);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = 255;
    image.pixels[i + 3] = 255;
  }
  return image;
}

std::vector<std::string> Entries(const std::string& path) {
  ZipReader zip;
  EXPECT_EQ(zip.Open(path), kOk) << path;
  return zip.EntryNames();
}

std::string Entry(const std::string& path, const char* name) {
  ZipReader zip;
  std::vector<std::uint8_t> bytes;
  if (zip.Open(path) != kOk || !zip.ReadStored(name, bytes)) return "(missing)";
  return std::string(bytes.begin(), bytes.end());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the system's own tool says of the archive; skipped where it is not installed.
void ExpectUnzipAccepts(const std::string& path, const std::vector<std::string>& names) {
#ifdef _WIN32
  (void)path;
  (void)names;
#else
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) return;
  EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0) << "unzip -t " << path;
  const std::string listing = path + ".list";
  ASSERT_EQ(std::system(("unzip -l '" + path + "' > '" + listing + "'").c_str()), 0);
  std::ifstream in(listing);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& name : names) EXPECT_NE(text.find(name), std::string::npos) << name << " in\n" << text;
  fs::remove(listing);
#endif
}

TEST(BugReportZip, PacksNoteReportScreenshotAndProject) {
  ReportScratch scratch;
  const std::string project = scratch.File("film.velmo");
  WriteFile(project, "PK-not-really-a-project-but-its-bytes");
  BugReportRequest request{"The brush stopped.\nThen it crashed.", true, true, false};
  const Image shot = RedImage();
  test::FakeRenderer renderer;
  const std::string zip = scratch.File("report.zip");
  ASSERT_EQ(BuildBugReportZip(&renderer, project, &shot, request, zip), kOk);

  const std::vector<std::string> expected = {"report.txt", "doctor.txt", "screenshot.png", "document.velmo"};
  EXPECT_EQ(Entries(zip), expected);
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(zip));
  const std::string note = Entry(zip, "report.txt");
  EXPECT_EQ(note.rfind("Velmo bug report\n================\n" + BuildId() + "\nfiled ", 0), 0u) << note;
  EXPECT_NE(note.find("--- what happened (their words) ---\nThe brush stopped.\nThen it crashed.\n\n"), std::string::npos);
  EXPECT_NE(note.find("  screenshot.png  the app the moment they reached for this menu\n"), std::string::npos);
  EXPECT_NE(note.find("  document.velmo  their project, exactly as it sits on disk\n"), std::string::npos);
  EXPECT_EQ(note.find("pen.txt"), std::string::npos);
  EXPECT_EQ(Entry(zip, "document.velmo"), "PK-not-really-a-project-but-its-bytes");
  const std::string doctor = Entry(zip, "doctor.txt");
  EXPECT_EQ(doctor.rfind("Velmo - startup report\n", 0), 0u);
  EXPECT_NE(doctor.find("the app is running here."), std::string::npos) << doctor;
  EXPECT_EQ(Entry(zip, "screenshot.png").substr(1, 3), "PNG");
  ExpectUnzipAccepts(zip, expected);
}

TEST(BugReportZip, NoteListsOnlyWhatWentIn) {
  ReportScratch scratch;
  struct Case {
    const char* what;
    std::string projectPath;
    bool includeProject;
    const char* projectLine;  // null: no project line at all
  };
  const Case cases[] = {
      {"never saved", "", true, "  (project not included - it hasn't been saved to a file yet)\n"},
      {"unreadable", scratch.File("gone.velmo"), true, "  (project not included - its file could not be read)\n"},
      {"not asked for", scratch.File("gone.velmo"), false, nullptr},
  };
  for (const Case& c : cases) {
    const std::string zip = scratch.File("r.zip");
    BugReportRequest request{"", false, c.includeProject, false};
    const Image empty;
    test::FakeRenderer renderer;
    ASSERT_EQ(BuildBugReportZip(&renderer, c.projectPath, &empty, request, zip), kOk) << c.what;
    EXPECT_EQ(Entries(zip), (std::vector<std::string>{"report.txt", "doctor.txt"})) << c.what;
    const std::string note = Entry(zip, "report.txt");
    EXPECT_NE(note.find("--- what happened (their words) ---\n(they didn't say)\n"), std::string::npos) << c.what;
    // An empty screenshot and an unread project are not promised in the note.
    EXPECT_EQ(note.find("screenshot.png"), std::string::npos) << c.what;
    EXPECT_EQ(note.find("document.velmo"), std::string::npos) << c.what;
    if (c.projectLine) {
      EXPECT_NE(note.find(c.projectLine), std::string::npos) << c.what << "\n" << note;
    } else {
      EXPECT_EQ(note.find("project not included"), std::string::npos) << c.what;
    }
    ExpectUnzipAccepts(zip, {"report.txt", "doctor.txt"});
  }
}

TEST(BugReportZip, PenLogOnlyWhenOneWasKept) {
  const std::string log = DataFilePath("velmo-pen.txt");
  const std::string tempLog = TempFolder() + PathSeparator() + "velmo-pen.txt";
  if (fs::exists(log) || fs::exists(tempLog)) GTEST_SKIP() << "a pen log of this machine is in the way";
  ReportScratch scratch;
  const std::string zip = scratch.File("pen.zip");
  BugReportRequest request{"pen", false, false, true};
  test::FakeRenderer renderer;
  ASSERT_EQ(BuildBugReportZip(&renderer, "", nullptr, request, zip), kOk);
  EXPECT_EQ(Entries(zip), (std::vector<std::string>{"report.txt", "doctor.txt"}));
  EXPECT_EQ(Entry(zip, "report.txt").find("pen.txt"), std::string::npos);

  WriteFile(log, "down 10 20 0.5\n");
  ASSERT_EQ(BuildBugReportZip(&renderer, "", nullptr, request, zip), kOk);
  fs::remove(log);
  EXPECT_EQ(Entries(zip), (std::vector<std::string>{"report.txt", "doctor.txt", "pen.txt"}));
  EXPECT_EQ(Entry(zip, "pen.txt"), "down 10 20 0.5\n");
  EXPECT_NE(Entry(zip, "report.txt").find("  pen.txt         the tablet/pen log this build kept\n"), std::string::npos);
}

TEST(BugReportZip, FailedWriteLeavesNothingOfItsOwnAndTouchesNothingElse) {
  ReportScratch scratch;
  BugReportRequest request{"x", false, false, false};
  test::FakeRenderer renderer;
  // A folder that does not exist: nothing can be created.
  const std::string missing = scratch.File("no-such-folder") + PathSeparator() + "r.zip";
  EXPECT_NE(BuildBugReportZip(&renderer, "", nullptr, request, missing), kOk);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(missing));
  // The path names a folder the report did not make: the archive cannot go there, and the
  // folder keeps what it held.
  const std::string taken = scratch.File("taken.zip");
  fs::create_directories(taken);
  WriteFile((fs::path(taken) / "theirs.txt").string(), "keep me");
  EXPECT_NE(BuildBugReportZip(&renderer, "", nullptr, request, taken), kOk);
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_TRUE(fs::exists(fs::path(taken) / "theirs.txt"));
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(taken));
  // Nothing else appeared beside them.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(fs::path(scratch.path()))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"taken.zip"});
}

#ifndef _WIN32
TEST(BugReportZip, WriteThatFailsHalfWayLeavesNoArchive) {
  // The disk fills up while the entries are written: they cannot all reach it.
  ReportScratch scratch;
  const std::string zip = scratch.File("full.zip");
  BugReportRequest request{"x", false, false, false};
  const Image shot = RedImage();
  test::FakeRenderer renderer;
  {
    const velmo::testing::TemporaryFaultScope full(TemporaryFault::kDiskFull);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(BuildBugReportZip(&renderer, "", &shot, request, zip), kStatusWriteFailed);
  }
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(zip));
  // A link where the old temporary name was, to a device that takes no bytes, is never written
  // through: the report is written whole beside it, and the link stays as it was.
  fs::create_symlink("/dev/full", zip + ".saving");
  EXPECT_EQ(BuildBugReportZip(&renderer, "", &shot, request, zip), kOk);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(zip)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(zip + ".saving")));
}
#endif

TEST(BugReportName, BuildDateAndTime) {
  LocalTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 9;
  t.hour = 7;
  t.minute = 5;
  t.second = 1;
  EXPECT_EQ(BugReportFileName(348, t), "velmo-report-b348-20260309-070501.zip");
}

// Frames after the writing started, until the report is collected (bounded by time).
void FinishWriting(AppState& app, test::FakeRenderer& renderer,
                   const std::function<bool(const std::string&)>& open) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (app.requests.bugReport.reportPending && std::chrono::steady_clock::now() < deadline) {
    SaveBugReport(app, renderer, open);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(app.requests.bugReport.reportPending) << "the report was never collected";
  EXPECT_FALSE(app.bugReportJob);
}

TEST(BugReportAction, ScreenshotWaitsOneFrameAndTheFolderIsOpened) {
  ReportScratch scratch;
  for (const bool screenshot : {true, false}) {
    AppState app;
    BugReportState& b = app.requests.bugReport;
    b.reportText = "it froze";
    b.reportIncludeScreenshot = screenshot;
    b.reportIncludePenLog = false;
    b.reportRequested = true;
    PrepareBugReport(app);
    EXPECT_FALSE(b.reportRequested);
    EXPECT_TRUE(b.reportPending);
    EXPECT_EQ(b.reportRequest.text, "it froze");
    EXPECT_TRUE(std::regex_match(b.reportPath, std::regex(".*velmo-report-b348-[0-9]{8}-[0-9]{6}\\.zip")))
        << b.reportPath;
    b.reportPath = scratch.File(screenshot ? "with.zip" : "without.zip");

    test::FakeRenderer renderer;
    renderer.backbuffer = RedImage();
    std::vector<std::string> opened;
    auto open = [&](const std::string& folder) {
      opened.push_back(folder);
      return true;
    };
    if (screenshot) {
      SaveBugReport(app, renderer, open);  // the frame that still shows the dialog
      EXPECT_TRUE(b.reportPending);
      EXPECT_FALSE(fs::exists(b.reportPath));
    }
    SaveBugReport(app, renderer, open);  // takes the screenshot and starts the writing
    EXPECT_EQ(renderer.backbufferReads, screenshot ? 1 : 0);
    EXPECT_TRUE(b.reportDialogOpen);
    EXPECT_EQ(b.reportMessage, "Writing the report...");
    FinishWriting(app, renderer, open);
    EXPECT_TRUE(b.reportSaved);
    EXPECT_TRUE(b.reportDialogOpen);
    EXPECT_EQ(b.reportMessage, "Saved. Attach this file to your email:\n" + b.reportPath);
    EXPECT_EQ(opened, std::vector<std::string>{scratch.path()});
    EXPECT_EQ(renderer.backbufferReads, screenshot ? 1 : 0);
    EXPECT_EQ(Entries(b.reportPath).size(), screenshot ? 3u : 2u);
  }
}

TEST(BugReportAction, FailureSaysSoAndOpensNothing) {
  ReportScratch scratch;
  AppState app;
  BugReportState& b = app.requests.bugReport;
  b.reportIncludeScreenshot = true;
  b.reportRequested = true;
  PrepareBugReport(app);
  b.reportPath = scratch.File("missing") + PathSeparator() + "r.zip";
  test::FakeRenderer renderer;  // no back buffer: a failed read means no screenshot, not a failed report
  bool opened = false;
  auto open = [&](const std::string&) { return opened = true; };
  SaveBugReport(app, renderer, open);
  FinishWriting(app, renderer, open);
  EXPECT_FALSE(b.reportSaved);
  EXPECT_TRUE(b.reportDialogOpen);
  // The file, the cause and the folder that failed, which is not suggested again in its place.
  EXPECT_EQ(b.reportMessage, "Couldn't write the report r.zip: the folder it goes into isn't there any more. Nothing "
                             "was written in " + scratch.File("missing") +
                                 "; the report can be written again once it can take it.");
  EXPECT_TRUE(app.requests.imports.importNoticeOpen) << "told in a notice as well";
  EXPECT_EQ(app.requests.imports.importNotice, b.reportMessage);
  EXPECT_FALSE(opened);
}

// A full disk under the Desktop: the words name the cause, not a guess.
TEST(BugReportAction, FullDiskNamesTheCause) {
  EXPECT_EQ(BugReportFailureText("/home/a/Desktop/r.zip", SaveFault::kDiskFull),
            "Couldn't write the report r.zip: the disk is full. Nothing was written in /home/a/Desktop; the report "
            "can be written again once it can take it.");
}

// The report may read the project file that a save replaces, so neither starts while the other
// runs: a report waits for a running save, and a save asked for meanwhile waits for the report.
TEST(BugReportAction, AReportAndASaveTakeTurns) {
  ReportScratch scratch;
  AppState app;
  app.projectPath = scratch.File("film.velmo");
  BugReportState& b = app.requests.bugReport;
  b.reportIncludeScreenshot = false;
  b.reportIncludeProject = true;
  b.reportRequested = true;
  PrepareBugReport(app);
  b.reportPath = scratch.File("r.zip");
  test::FakeRenderer renderer;
  auto open = [](const std::string&) { return true; };
  testing::HeldWrite held;  // the save is looked at running: this empty film saves within the frame

  app.saveJob = std::make_unique<SaveJob>();  // a save is writing
  SaveBugReport(app, renderer, open);
  EXPECT_FALSE(app.bugReportJob) << "the report waits while the project file is being replaced";
  app.saveJob.reset();

  b.reportRequested = true;  // asked again while the first is on its way: it waits its turn
  SaveBugReport(app, renderer, open);
  ASSERT_TRUE(app.bugReportJob);
  PrepareBugReport(app);
  EXPECT_TRUE(b.reportRequested);
  app.requests.file.saveRequested = true;
  HandleOpenSaveRequests(app, nullptr);
  EXPECT_FALSE(app.saveJob) << "the save waits while the report may be reading the file";
  EXPECT_TRUE(app.requests.file.saveRequested);
  FinishWriting(app, renderer, open);
  EXPECT_TRUE(b.reportSaved);
  HandleOpenSaveRequests(app, nullptr);
  EXPECT_TRUE(app.saveJob);
  held.Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (app.saveJob && std::chrono::steady_clock::now() < deadline) {
    HandleOpenSaveRequests(app, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(app.saveJob);
}

}  // namespace
}  // namespace velmo
