// Every path that writes an archive and then puts it in place or says it is done, with the
// written file damaged between its writer's Finish and the read-back: each keeps the earlier file
// byte for byte, tells the cause naming the entry that disagreed, and does not call the work saved.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/bug_report.h"
#include "assets/brush_library.h"
#include "editor/app_state.h"
#include "editor/autosave_notice.h"
#include "editor/file_jobs.h"
#include "editor/write_failure.h"
#include "harness/project_files.h"
#include "io/autosave.h"
#include "io/project_io.h"
#include "model/document.h"
#include "platform/file_dialogs.h"
#include "platform/path_ops.h"
#include "tests/io/project_fixture.h"
#include "tests/io/read_back_damage.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ReadWhole;
using testing::ScratchDir;

using testing::OneCelFilm;

// What the second, damaged write left: whether it failed, what it told (notice and console), and
// whether the work is still called unsaved.
struct Outcome {
  bool failed = false;
  std::string told;
  bool unsaved = true;
};

// `between` is called with the target once the first, whole write has put the earlier file there.
using Between = std::function<void(const std::string& target)>;

struct PathRow {
  const char* name;
  const char* entry;  // the archive's first entry, which the damage changes
  bool toldNamesEntry;  // the notice (or the console mode's line) names the entry, not only the log
  std::function<Outcome(const ScratchDir& scratch, const Between& between)> run;
};

// Frames until the save job has ended: the job's own state, not a time, says when.
void RunSave(AppState& app) {
  HandleOpenSaveRequests(app, nullptr);
  for (int i = 0; i < 600000 && app.saveJob; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HandleOpenSaveRequests(app, nullptr);
  }
  ASSERT_FALSE(app.saveJob) << "the save never finished";
  HandleOpenSaveRequests(app, nullptr);
}

std::unique_ptr<AppState> EditorWithFilm(const ScratchDir& scratch) {
  auto app = std::make_unique<AppState>();
  app->recentProjectsFile = scratch.File("recent.txt");
  app->autosaver.UseFolder(scratch.File("recovery"));
  EXPECT_TRUE(ReplaceDocument(*app, OneCelFilm(0xFF000000u)));
  app->displayName = "walk";
  app->requests.document.unsavedChanges = 1;
  return app;
}

// The editor's Save (or Save As, through the dialog) twice; the second after a change.
Outcome EditorSave(const ScratchDir& scratch, const Between& between, bool saveAs) {
  auto app = EditorWithFilm(scratch);
  const std::string target = scratch.File("film.velmo");
  if (saveAs) SetDialogStandIn([target](const DialogRequest&) { return std::vector<std::string>{target}; });
  else app->projectPath = target;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      app->editor.document.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
      app->requests.document.unsavedChanges = 1;
      between(target);
    }
    (saveAs ? app->requests.file.saveAsRequested : app->requests.file.saveRequested) = true;
    RunSave(*app);
  }
  SetDialogStandIn(nullptr);
  const ImportRequests& im = app->requests.imports;
  return {app->Unsaved() && im.importNoticeOpen, im.importNotice, app->Unsaved()};
}

// The autosaver's snapshot, written as its clock comes due; the second after a change.
Outcome AutosaveSnapshot(const ScratchDir& scratch, const Between& between) {
  Autosaver saver(scratch.path());
  saver.Configure(true, 0.1, 0.1);
  Document doc = OneCelFilm(0xFF000000u);
  double now = 10.0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      doc.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
      between(saver.ArchivePath());
    }
    saver.NoteChange(now);
    now += 1.0;
    saver.Tick(now, doc, true, false, "");
    for (int i = 0; i < 600000 && saver.Writing(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      now += 0.001;
      saver.Tick(now, doc, true, false, "");
    }
  }
  SaveFault fault = SaveFault::kNone;
  std::string detail;
  const bool told = saver.TakeUntoldFailure(fault, &detail);
  return {told, told ? AutosaveTroubleText(saver.Folder(), fault, detail) : std::string(), saver.Dirty()};
}

// The snapshot written at an exit that keeps unsaved work.
Outcome ExitSnapshot(const ScratchDir& scratch, const Between& between) {
  Autosaver saver(scratch.path());
  Document doc = OneCelFilm(0xFF000000u);
  SaveFault fault = SaveFault::kNone;
  EXPECT_EQ(saver.WriteBeforeExit(doc, ""), kOk);
  doc.CelById(0)->raster.SetPixel(5, 5, 0xFF0000FFu);
  between(saver.ArchivePath());
  const Status status = saver.WriteBeforeExit(doc, "", {}, &fault);
  return {status != kOk, WriteFaultCause(fault), true};
}

// `--pack` of an unpacked film over an archive it packed before.
Outcome Pack(const ScratchDir& scratch, const Between& between) {
  const std::string source = scratch.File("source.velmo"), folder = scratch.File("source");
  const std::string target = scratch.File("packed.velmo");
  EXPECT_EQ(SaveProject(OneCelFilm(0xFF000000u), source, nullptr), kOk);
  EXPECT_TRUE(harness::UnpackArchive(source, folder));
  EXPECT_EQ(RunPackCommand(folder, target), 0);
  between(target);
  ::testing::internal::CaptureStdout();
  const int status = RunPackCommand(folder, target);
  return {status == 1, ::testing::internal::GetCapturedStdout(), true};
}

// Report a Bug's archive, written again at the same name.
Outcome BugReport(const ScratchDir& scratch, const Between& between) {
  const std::string target = scratch.File("report.zip");
  EXPECT_EQ(WriteBugReportZip("doctor\n", "", nullptr, BugReportRequest{}, target), kOk);
  between(target);
  SaveFault fault = SaveFault::kNone;
  std::string detail;
  const Status status = WriteBugReportZip("doctor\n", "", nullptr, BugReportRequest{}, target, &fault, &detail);
  return {status != kOk, BugReportFailureText(target, fault, detail), true};
}

// A brush preset exported as a pack over its earlier export.
Outcome BrushPack(const ScratchDir& scratch, const Between& between) {
  const std::string ini = scratch.File("Ink.ini");
  std::ofstream(ini) << "[brush]\nname=Ink\n";
  BrushLibrary lib;
  lib.root = scratch.path();
  lib.presets.push_back(BrushPreset{});
  lib.paths.push_back(ini);
  const std::string target = scratch.File("ink.vbrush");
  EXPECT_EQ(lib.ExportPack(0, target), kOk);
  between(target);
  SaveFault fault = SaveFault::kNone;
  std::string detail;
  const Status status = lib.ExportPack(0, target, &fault, &detail);
  return {status != kOk, WriteFailureText("export the brush to", target, fault, "", detail), true};
}

const PathRow kPaths[] = {
    {"save", "project.json", true, [](const ScratchDir& s, const Between& b) { return EditorSave(s, b, false); }},
    {"save_as", "project.json", true, [](const ScratchDir& s, const Between& b) { return EditorSave(s, b, true); }},
    {"autosave", "project.json", true, AutosaveSnapshot},
    {"exit_snapshot", "project.json", false, ExitSnapshot},
    {"pack", "project.json", true, Pack},
    {"bug_report", "report.txt", true, BugReport},
    {"brush_pack", "brush.ini", true, BrushPack},
};

class ReadBackPath : public ::testing::TestWithParam<PathRow> {};

TEST_P(ReadBackPath, KeepsTheEarlierFileAndTellsWhatDisagreed) {
  const PathRow& row = GetParam();
  ScratchDir scratch("read-back-paths");
  std::string target, earlier;
  std::unique_ptr<testing::ReadBackDamageScope> damage;
  ::testing::internal::CaptureStderr();
  const Outcome out = row.run(scratch, [&](const std::string& t) {
    target = t;
    earlier = ReadWhole(t);
    damage = std::make_unique<testing::ReadBackDamageScope>();
  });
  damage.reset();
  const std::string console = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(earlier.empty()) << "the first write put nothing at the target";
  EXPECT_TRUE(out.failed) << out.told;
  EXPECT_TRUE(ReadWhole(target) == earlier) << "the earlier file was replaced";
  EXPECT_FALSE(testing::TemporaryLeftBeside(target));
  const std::string entry = std::string("\"") + row.entry + "\"";
  EXPECT_NE(out.told.find("could not be read back"), std::string::npos) << out.told;
  if (row.toldNamesEntry) {
    EXPECT_NE(out.told.find(entry), std::string::npos) << out.told;
  }
  EXPECT_NE(console.find("could not be read back: the entry " + entry), std::string::npos) << console;
  EXPECT_TRUE(out.unsaved) << "the work is called saved";
}

INSTANTIATE_TEST_SUITE_P(Paths, ReadBackPath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
