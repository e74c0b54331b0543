// The Export dialog's warning and its Overwrite come from the writer's own look at the target, so
// what the dialog says is what the writer then does: each target in the table, for a PNG sequence
// (a folder of frames) and a GIF (one file), is warned of in words that are true of it, Overwrite
// is offered only where the writer can write, and the writer's first step agrees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "editor/app_state.h"
#include "editor/export_job.h"
#include "io/gif_exporter.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "io/staged_file.h"
#include "io/write_target.h"
#include "model/document.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

enum class Standing { kNothing, kFile, kFolder, kFolderWithAFile, kProjectFile, kOpenProject, kUnchangeableFile, kReadOnlyFile };

struct TargetCase {
  const char* name;
  Standing standing;
  std::int32_t kind;    // kExportKindPngSequence or kExportKindGif
  const char* warning;  // exactly
  bool overwrite;       // Overwrite is offered beneath it
  bool writerBegins;    // the writer's first step goes through
};

constexpr const char* kFileForFrames =
    "That is a file, and the frames go into a folder of that name: it can't be written. Pick a folder.";
constexpr const char* kFolderForAFile =
    "That is a folder, and the export writes one file: it can't replace a folder. Pick a file name.";
constexpr const char* kReplaced = "That file already exists and will be replaced.";
constexpr const char* kProject = "That file is a Velmo project, and the export will replace it with a picture or video.";
constexpr const char* kOpen =
    "That is the project open in Velmo: an export can't replace it (only File > Save does). Pick another name.";
constexpr const char* kUnchangeable =
    "That file can't be replaced: the file is protected (it is marked unchangeable or read-only).";
constexpr const char* kReadOnlyRefusal = "That file can't be replaced: the file is read-only.";
constexpr const char* kOneFileThere =
    "1 file already in that folder. Exporting won't remove them - any frame this render doesn't reach stays behind.";

const TargetCase kTargetCases[] = {
    {"sequence_onto_a_file", Standing::kFile, kExportKindPngSequence, kFileForFrames, false, false},
    {"gif_onto_a_file", Standing::kFile, kExportKindGif, kReplaced, true, true},
    {"gif_onto_a_folder", Standing::kFolder, kExportKindGif, kFolderForAFile, false, false},
    {"sequence_into_a_folder_with_a_file", Standing::kFolderWithAFile, kExportKindPngSequence, kOneFileThere, true,
     true},
    {"sequence_into_an_empty_folder", Standing::kFolder, kExportKindPngSequence, "", false, true},
    {"gif_onto_a_project", Standing::kProjectFile, kExportKindGif, kProject, true, true},
    {"sequence_onto_a_project", Standing::kProjectFile, kExportKindPngSequence, kFileForFrames, false, false},
    {"gif_onto_the_open_project", Standing::kOpenProject, kExportKindGif, kOpen, false, false},
    {"gif_onto_an_unchangeable_file", Standing::kUnchangeableFile, kExportKindGif, kUnchangeable, false, false},
    {"gif_onto_a_read_only_file", Standing::kReadOnlyFile, kExportKindGif, kReadOnlyRefusal, false, false},
    {"gif_where_nothing_is", Standing::kNothing, kExportKindGif, "", false, true},
};

constexpr std::filesystem::perms kAnyoneWrites = std::filesystem::perms::owner_write |
                                                 std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write;

// Makes what the case stands at `target`; an empty answer, or why this system cannot make it.
std::string MakeStanding(Standing standing, const std::string& target) {
  switch (standing) {
    case Standing::kNothing: return {};
    case Standing::kFolder: return MakeFolder(target) ? "" : "no folder";
    case Standing::kFolderWithAFile:
      return MakeFolder(target) && testing::WriteWhole(target + PathSeparator() + "notes.txt", "mine") ? "" : "no folder";
    case Standing::kFile: return testing::WriteWhole(target, "mine") ? "" : "no file";
    case Standing::kProjectFile: {
      // A project is known by what it holds, not by its name.
      Document film(8, 8);
      film.AddLayer("line");
      film.AddCut("01", 1, 0);
      film.RecountFrames();
      return SaveProject(film, target, nullptr) == kOk ? "" : "no project";
    }
    case Standing::kOpenProject:
      if (!testing::WriteWhole(target, "mine")) return "no file";
      SetOpenProjectPath(target);
      return {};
    case Standing::kReadOnlyFile: {
      // No write permission for anyone: its owner's word, whoever runs the export.
      if (!testing::WriteWhole(target, "mine")) return "no file";
      std::error_code error;
      std::filesystem::permissions(target, kAnyoneWrites, std::filesystem::perm_options::remove, error);
      return error ? "no read-only file" : "";
    }
    case Standing::kUnchangeableFile:
#if defined(_WIN32)
      return "no file can be marked unchangeable here";
#else
      if (!testing::WriteWhole(target, "mine")) return "no file";
      if (std::system(("chattr +i '" + target + "' 2> /dev/null").c_str()) != 0)
        return "chattr +i is not allowed here";
      return {};
#endif
  }
  return "no such case";
}

// Undoes what MakeStanding did that outlives the scratch folder's removal.
void UnmakeStanding(Standing standing, const std::string& target) {
  if (standing == Standing::kOpenProject) SetOpenProjectPath({});
  if (standing == Standing::kReadOnlyFile) {
    std::error_code error;
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
  }
#if !defined(_WIN32)
  if (standing == Standing::kUnchangeableFile)
    static_cast<void>(std::system(("chattr -i '" + target + "' 2> /dev/null").c_str()));
#endif
}

// Whether the writer's first step goes through at the target (it is taken back at once).
bool WriterBegins(std::int32_t kind, const std::string& target) {
  if (kind == kExportKindPngSequence) {
    PngSequenceExporter png;
    const bool began = png.Begin(target, 4, 4, 24.0) == kOk;
    if (began) static_cast<void>(png.Finish());  // no frame: the folders it made go again
    return began;
  }
  GifExporter gif;
  const bool began = gif.Begin(target, 4, 4, 24.0) == kOk;
  gif.Abort();
  return began;
}

// A fresh folder of the case's own name (a parameterised test's name holds a slash).
class ExportTargetScratch {
 public:
  explicit ExportTargetScratch(const std::string& name)
      : path_(TempFolder() + PathSeparator() + "velmo-export-target-" + testing::RunToken() + "-" + name) {
    static_cast<void>(RemoveTree(path_));
    static_cast<void>(MakeFolder(path_));
  }
  ~ExportTargetScratch() { static_cast<void>(RemoveTree(path_)); }
  ExportTargetScratch(const ExportTargetScratch&) = delete;
  ExportTargetScratch& operator=(const ExportTargetScratch&) = delete;
  std::string File(const std::string& name) const { return path_ + PathSeparator() + name; }

 private:
  std::string path_;
};

class ExportTargetTable : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ExportTargetTable, WarnsWhatTheWriterWillDoAndOffersOverwriteOnlyWhereItCan) {
  const TargetCase& c = GetParam();
  const ExportTargetScratch scratch(c.name);
  const std::string target = scratch.File(c.standing == Standing::kProjectFile || c.standing == Standing::kOpenProject
                                              ? "walk.velmo"
                                              : "walk");
  const std::string skipped = MakeStanding(c.standing, target);
  if (!skipped.empty()) {
    UnmakeStanding(c.standing, target);
    GTEST_SKIP() << skipped;
  }
  const ExportTargetCheck check = CheckExportTarget(target, ExportTargetShape(c.kind));
  EXPECT_EQ(check.warning, c.warning);
  EXPECT_EQ(check.overwriteOffered, c.overwrite);
  EXPECT_EQ(WriterBegins(c.kind, target), c.writerBegins) << "the writer does what the warning said";

  // Through the export action, as if Overwrite had been pressed at an earlier warning: a target
  // the writer can't write starts no export, whatever the answer, and offers no Overwrite.
  AppState app;
  Document doc(8, 6);
  doc.AddLayer("line");
  doc.AddCut("01", 1, 0);
  doc.RecountFrames();
  app.editor.AdoptDoc(std::move(doc));
  ExportDialogState& d = app.requests.exportDialog;
  d.exportPath = target;
  d.exportKind = c.kind;
  d.exportConfirmed = true;
  d.exportRequested = true;
  HandleExportRequests(app, nullptr);
  if (!c.writerBegins) {
    EXPECT_FALSE(app.exportJob);
    EXPECT_EQ(d.exportWarning, c.warning);
    EXPECT_FALSE(d.exportOverwriteOffered);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app.exportJob && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    HandleExportRequests(app, nullptr);
  }
  EXPECT_FALSE(app.exportJob) << "the export never ended";
  UnmakeStanding(c.standing, target);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportTargetTable, ::testing::ValuesIn(kTargetCases),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
