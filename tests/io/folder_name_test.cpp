// A path that ends in a separator names a folder at every writer of the door, and a project is
// known by what it holds, never by its name: "X/" never reaches the file X, and "film.velmo.bak"
// holding a project is one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "io/file_moves.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "io/staged_file.h"
#include "io/write_target.h"
#include "model/document.h"
#include "platform/paths.h"
#include "tests/io/external_tools.h"
#include "tests/io/scratch_dir.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

enum class Standing { kFile, kFolder, kProjectArchive, kProjectFolder, kMissing };
constexpr int kStandings = 5;

const char* StandingName(Standing s) {
  switch (s) {
    case Standing::kFile: return "file";
    case Standing::kFolder: return "folder";
    case Standing::kProjectArchive: return "project_archive";
    case Standing::kProjectFolder: return "project_folder";
    case Standing::kMissing: return "missing";
  }
  return "?";
}

void SaveSmallFilm(const std::string& path) {
  Document doc(16, 12);
  doc.AddLayer("line");
  doc.AddCut("01", 2, 0);
  doc.RecountFrames();
  ASSERT_EQ(SaveProject(doc, path, nullptr), kOk);
}

// Puts what the case stands at `at`; `at` is a plain name (no separator at its end).
void MakeStanding(Standing s, const std::string& at) {
  switch (s) {
    case Standing::kFile: ASSERT_TRUE(testing::WriteWhole(at, "mine")); break;
    case Standing::kFolder:
      ASSERT_TRUE(MakeFolder(at));
      ASSERT_TRUE(testing::WriteWhole(at + "/notes.txt", "mine"));
      break;
    case Standing::kProjectArchive: SaveSmallFilm(at); break;
    case Standing::kProjectFolder:
      ASSERT_TRUE(MakeFolder(at));
      ASSERT_TRUE(testing::WriteWhole(at + "/project.json", "{}"));
      break;
    case Standing::kMissing: break;
  }
}

// What a writer came to: ok, or why not.
struct Came {
  bool ok = false;
  SaveFault fault = SaveFault::kNone;
};

Came Of(const WriteOutcome& out) { return {out.ok(), out.ok() ? SaveFault::kNone : out.fault}; }

constexpr Came kDone{true, SaveFault::kNone};
constexpr Came kNotAFolder{false, SaveFault::kNotAFolder};
constexpr Came kFolderInTheWay{false, SaveFault::kFolderInTheWay};
constexpr Came kFolderName{false, SaveFault::kFolderName};
constexpr Came kFails{false, SaveFault::kOther};  // failed, the cause not pinned

struct EntryCase {
  const char* name;
  // Runs the entry point on `path` (a folder's name); `scratch` may be written beside it.
  std::function<Came(const std::string& path, const std::string& scratch)> run;
  Came expect[kStandings];  // by Standing
};

const EntryCase kEntries[] = {
    {"staged_file_create",
     [](const std::string& path, const std::string&) {
       StagedFile f;
       const Status s = f.Create(path);
       return Came{s == kOk, f.fault()};
     },
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kFolderInTheWay, kFolderName}},
    {"write_whole_file", [](const std::string& path, const std::string&) { return Of(WriteWholeFile(path, "new")); },
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kFolderInTheWay, kFolderName}},
    {"png_sequence_begin",
     [](const std::string& path, const std::string&) {
       PngSequenceExporter png;
       const Status s = png.Begin(path, 4, 4, 12.0);
       const Came came{s == kOk, png.Fault()};
       png.Abort();
       return came;
     },
     {kNotAFolder, kDone, kNotAFolder, kDone, kDone}},
    {"remove_file", [](const std::string& path, const std::string&) { return Of(RemoveFileOutcome(path)); },
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kFolderInTheWay, kDone}},
    {"remove_tree", [](const std::string& path, const std::string&) { return Of(RemoveTreeOutcome(path)); },
     {kNotAFolder, kDone, kNotAFolder, kDone, kDone}},
    {"rename_from",
     [](const std::string& path, const std::string& scratch) { return Of(RenameOutcome(path, scratch + "/moved")); },
     {kNotAFolder, kDone, kNotAFolder, kDone, kFails}},
    {"rename_file_to",
     [](const std::string& path, const std::string& scratch) {
       if (!testing::WriteWhole(scratch + "/source.txt", "source")) return kFails;
       return Of(RenameOutcome(scratch + "/source.txt", path));
     },
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kFolderInTheWay, kNotAFolder}},
    {"replace_onto",
     [](const std::string& path, const std::string& scratch) {
       if (!testing::WriteWhole(scratch + "/source.txt", "source")) return kFails;
       return Of(ReplaceOutcome(scratch + "/source.txt", path));
     },
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kFolderInTheWay, kFolderName}},
    {"make_folders", [](const std::string& path, const std::string&) { return Of(MakeFoldersOutcome(path)); },
     {kNotAFolder, kDone, kNotAFolder, kDone, kDone}},
    {"save_project",
     [](const std::string& path, const std::string&) {
       Document doc(16, 12);
       doc.AddLayer("line");
       doc.AddCut("01", 2, 0);
       doc.RecountFrames();
       SaveFault fault = SaveFault::kNone;
       const Status s = SaveProject(doc, path, nullptr, &fault);
       return Came{s == kOk, fault};
     },
     // A folder project there is what "film.velmo/" names: the save replaces it, as without the separator.
     {kNotAFolder, kFolderInTheWay, kNotAFolder, kDone, kFolderName}},
};

// How the folder's name is written: "X/", "X//", "./X/" (from the folder it is in).
enum class Ending { kSlash, kTwoSlashes, kDotSlash };

const char* EndingName(Ending e) {
  switch (e) {
    case Ending::kSlash: return "slash";
    case Ending::kTwoSlashes: return "two_slashes";
    case Ending::kDotSlash: return "dot_slash";
  }
  return "?";
}

class FolderNameAtEveryWriter : public ::testing::TestWithParam<std::tuple<EntryCase, Standing, Ending>> {};

// The process's current folder, set for one scope and given back after.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(std::filesystem::path(folder));
  }
  ~CurrentFolderScope() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path before_;
};

TEST_P(FolderNameAtEveryWriter, JudgesWhatStandsThereAsAFolderName) {
  const auto& [entry, standing, ending] = GetParam();
  const testing::ScratchFolder dir("velmo-folder-name");  // the test's name holds a '/': not a folder name
  const std::string root = dir.path().string();
  const std::string x = dir.File("X");
  MakeStanding(standing, x);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string before = testing::ReadWhole(standing == Standing::kProjectFolder ? x + "/project.json" : x);
  const PathKind kindBefore = QueryPath(x);

  Came came;
  if (ending == Ending::kDotSlash) {
    const CurrentFolderScope here(root);
    came = entry.run("./X/", root);
  } else {
    came = entry.run(ending == Ending::kSlash ? x + "/" : x + "//", root);
  }
  const Came& want = entry.expect[int(standing)];
  EXPECT_EQ(came.ok, want.ok);
  if (!want.ok && want.fault != SaveFault::kOther) {
    EXPECT_EQ(int(came.fault), int(want.fault));
  }
  if (!came.ok) {
    // A refusal leaves what stood there as it was.
    EXPECT_EQ(QueryPath(x), kindBefore);
    EXPECT_EQ(testing::ReadWhole(standing == Standing::kProjectFolder ? x + "/project.json" : x), before);
  }
  // Nothing is ever written beside the folder's name as a file of its own.
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(root, names));
  for (const std::string& name : names)
    EXPECT_TRUE(name == "X" || name == "moved" || name == "source.txt" || name.rfind("X.folder", 0) == 0) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderNameAtEveryWriter,
    ::testing::Combine(::testing::ValuesIn(kEntries),
                       ::testing::Values(Standing::kFile, Standing::kFolder, Standing::kProjectArchive,
                                         Standing::kProjectFolder, Standing::kMissing),
                       ::testing::Values(Ending::kSlash, Ending::kTwoSlashes, Ending::kDotSlash)),
    [](const ::testing::TestParamInfo<std::tuple<EntryCase, Standing, Ending>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + StandingName(std::get<1>(info.param)) + "_" +
             EndingName(std::get<2>(info.param));
    });

// A project is what it holds: an archive listing "project.json" or a folder holding it, under any
// name or through a link; a file merely named like one is none, and neither is "X/" for a file.
TEST(ProjectByContent, TheDoorKnowsAProjectByWhatItHolds) {
  testing::ScratchDir dir("project-by-content");
  SaveSmallFilm(dir.File("film.velmo"));
  for (const char* name : {"film.velmo.bak", "film.velmo~", "T.bin", "film"})
    ASSERT_TRUE(testing::WriteWhole(dir.File(name), testing::ReadWhole(dir.File("film.velmo"))));
  ASSERT_TRUE(testing::WriteWhole(dir.File("notes.velmo"), "not a project"));
  ASSERT_TRUE(MakeFolder(dir.File("unpacked")));
  ASSERT_TRUE(testing::WriteWhole(dir.File("unpacked/project.json"), "{}"));
  ASSERT_TRUE(MakeFolder(dir.File("plain")));
  struct Row {
    std::string path;
    bool project;
    TargetKind kind;  // as a one-file writer's look finds it
  };
  std::vector<Row> rows = {
      {dir.File("film.velmo"), true, TargetKind::kProjectFile},
      {dir.File("film.velmo.bak"), true, TargetKind::kProjectFile},
      {dir.File("film.velmo~"), true, TargetKind::kProjectFile},
      {dir.File("T.bin"), true, TargetKind::kProjectFile},
      {dir.File("film"), true, TargetKind::kProjectFile},
      {dir.File("notes.velmo"), false, TargetKind::kFile},
      {dir.File("unpacked"), true, TargetKind::kProjectFolder},
      {dir.File("unpacked/"), true, TargetKind::kProjectFolder},
      {dir.File("plain"), false, TargetKind::kFolder},
      {dir.File("film.velmo/"), false, TargetKind::kProjectFile},
  };
#if !defined(_WIN32)
  ASSERT_EQ(::symlink(dir.File("film.velmo").c_str(), dir.File("link").c_str()), 0);
  rows.push_back({dir.File("link"), true, TargetKind::kProjectFile});
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(IsProjectPath(row.path), row.project);
    EXPECT_EQ(int(LookAtTargetKind(row.path, TargetShape::kFile).kind), int(row.kind));
  }
}

// A root's separator is the root itself, not a name's end: it is looked at as the folder it is,
// and nothing loops looking for a name without it.
TEST(FolderName, ARootIsTheFolderItself) {
#if defined(_WIN32)
  const std::string root = "C:\\";
#else
  const std::string root = "/";
#endif
  EXPECT_EQ(int(LookAtTargetKind(root, TargetShape::kFolderOfFiles).kind), int(TargetKind::kFolder));
  EXPECT_EQ(int(LookAtTargetKind(root, TargetShape::kFile).fault), int(SaveFault::kFolderInTheWay));
  EXPECT_TRUE(MakeFoldersOutcome(root).ok());
}

}  // namespace
}  // namespace velmo
