// What a run takes away again is what it wrote, known by identity and checked as it is removed:
// a file saved over one of its names meanwhile, written in place, or never the run's stays, is
// named, and nothing around it is touched.
#include "io/run_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/file_moves.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// Written through the door, as every file of a run is.
void Wrote(const std::string& path, const std::string& text) { ASSERT_TRUE(WriteWholeFile(path, text).ok()) << path; }

// Someone else's save over the name: a new file renamed into place, as every saving program does.
void SavedOver(const std::string& path, const std::string& text) {
  ASSERT_TRUE(testing::WriteWhole(path + ".theirs", text));
  std::error_code ec;
  fs::rename(path + ".theirs", path, ec);
  ASSERT_FALSE(ec) << ec.message();
}

// Someone else's write into the very file, of the same length, its modification time set back.
void WrittenInPlace(const std::string& path, const std::string& text) {
  std::error_code ec;
  const auto when = fs::last_write_time(path, ec);
  ASSERT_FALSE(ec);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  std::fclose(f);
  fs::last_write_time(path, when, ec);
  ASSERT_FALSE(ec);
}

struct OwnCase {
  const char* name;
  std::function<void(const std::string& path)> meanwhile;  // after the run wrote `path`
  bool removed;                                            // else left, named, with its text
};

const OwnCase kOwnCases[] = {
    {"untouched", [](const std::string&) {}, true},
    {"saved_over", [](const std::string& p) { SavedOver(p, "the user's save"); }, false},
    {"written_in_place", [](const std::string& p) { WrittenInPlace(p, "THE RUN'S OWN"); }, false},
};

class RemoveOwn : public ::testing::TestWithParam<OwnCase> {};

TEST_P(RemoveOwn, TakesOnlyWhatTheRunWroteAsItWroteIt) {
  const OwnCase& c = GetParam();
  const testing::ScratchDir dir("run-writes");
  const std::string path = dir.File("S.velmo");
  const RunWritesScope scope;
  Wrote(path, "the run's own");
  c.meanwhile(path);
  const std::string before = testing::ReadWhole(path);
  const OwnRemovalOutcome gone = RemoveOwnOutcome(path);
  EXPECT_TRUE(gone.outcome.ok());
  if (c.removed) {
    EXPECT_EQ(QueryPath(path), PathKind::kMissing);
    EXPECT_TRUE(gone.left.empty());
  } else {
    EXPECT_EQ(testing::ReadWhole(path), before);
    EXPECT_EQ(gone.left, std::vector<std::string>{path});
  }
  // Nothing of the removal's own is left beside it.
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.path(), names));
  EXPECT_EQ(names.size(), c.removed ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, RemoveOwn, ::testing::ValuesIn(kOwnCases),
                         [](const ::testing::TestParamInfo<OwnCase>& info) { return std::string(info.param.name); });

TEST(RemoveOwnTree, AFolderTheRunMadeKeepsWhatSomeoneElsePutInIt) {
  const testing::ScratchDir dir("run-writes");
  const std::string folder = dir.File("out");
  const RunWritesScope scope;
  ASSERT_TRUE(MakeFoldersOutcome(folder + "/frames").ok());
  Wrote(folder + "/frames/0001.png", "frame");
  Wrote(folder + "/report.txt", "report");
  ASSERT_TRUE(testing::WriteWhole(folder + "/notes.txt", "the user's notes"));
  const OwnRemovalOutcome gone = RemoveOwnOutcome(folder);
  EXPECT_TRUE(gone.outcome.ok());
  EXPECT_EQ(gone.left, std::vector<std::string>{folder + PathSeparator() + "notes.txt"});
  EXPECT_EQ(testing::ReadWhole(folder + "/notes.txt"), "the user's notes");
  EXPECT_EQ(QueryPath(folder + "/frames"), PathKind::kMissing);
  EXPECT_EQ(QueryPath(folder + "/report.txt"), PathKind::kMissing);
}

TEST(RemoveOwnTree, WhatNoRunNotedIsNeverTheRuns) {
  const testing::ScratchDir dir("run-writes");
  const std::string before = dir.File("before.txt");
  ASSERT_TRUE(testing::WriteWhole(before, "stood before"));
  const std::string unnoted = dir.File("unnoted.txt");
  Wrote(unnoted, "written while no run was noting");  // no scope: the editor's own writes
  const RunWritesScope scope;
  const std::string linked = dir.File("link");
  std::error_code ec;
  fs::create_symlink(before, linked, ec);
  for (const std::string& path : {before, unnoted}) {
    const OwnRemovalOutcome gone = RemoveOwnOutcome(path);
    EXPECT_EQ(gone.left, std::vector<std::string>{path});
    EXPECT_NE(QueryPath(path), PathKind::kMissing) << path;
  }
  if (!ec) {
    const OwnRemovalOutcome gone = RemoveOwnOutcome(linked);
    EXPECT_EQ(gone.left, std::vector<std::string>{linked});
    EXPECT_EQ(testing::ReadWhole(before), "stood before");
  }
}

// A run's own file moved by the door (a project folder shoved aside, a backup) is still its own.
TEST(RemoveOwnTree, AFileTheRunRenamedIsStillItsOwn) {
  const testing::ScratchDir dir("run-writes");
  const RunWritesScope scope;
  Wrote(dir.File("a.txt"), "mine");
  ASSERT_TRUE(RenameOutcome(dir.File("a.txt"), dir.File("b.txt")).ok());
  const OwnRemovalOutcome gone = RemoveOwnOutcome(dir.File("b.txt"));
  EXPECT_TRUE(gone.left.empty());
  EXPECT_EQ(QueryPath(dir.File("b.txt")), PathKind::kMissing);
}

#if !defined(_WIN32)  // there a held temporary's name takes no file moved over it
// A writer's temporary given up goes only while it is the writer's own: a file put at its name
// meanwhile stays.
TEST(StagedFileDiscard, LeavesAFilePutAtTheTemporarysName) {
  const testing::ScratchDir dir("run-writes");
  const std::string target = dir.File("walk.mp4");
  StagedFile f;
  ASSERT_EQ(f.Create(target), kOk);
  const std::string temporary = f.path();
  SavedOver(temporary, "someone's file");
  f.Discard();
  EXPECT_EQ(testing::ReadWhole(temporary), "someone's file");
}
#endif

}  // namespace
}  // namespace velmo
