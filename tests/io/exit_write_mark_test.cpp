// The mark an exit leaves before its write begins: read back whole, refused when it is not one;
// and what a later start makes of it: a live run's mark is left alone, an ended run's cut-off
// write becomes a loss note once, and a write that did put its snapshot in place is not told.
#include "io/exit_write_mark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/autosave.h"
#include "io/exit_loss_note.h"
#include "io/replace_file.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using testing::ScratchDir;

TEST(ExitWriteMark, IsReadBackWhole) {
  ScratchDir dir("exit-mark");
  const std::string path = dir.File("recover.exiting");
  ExitWriteMark mark;
  mark.projectPath = "/films/a walk.velmo";
  mark.begunAt = 1700000000;
  mark.token = 0x0123456789abcdefULL;
  mark.snapshotThere = true;
  mark.snapshot = {11, 22, 33, 1700000000123456789LL, 0};
  ASSERT_TRUE(WriteExitWriteMark(path, mark).ok());
  ExitWriteMark read;
  ASSERT_TRUE(ReadExitWriteMark(path, read));
  EXPECT_EQ(read, mark);
  mark.projectPath = "";  // a film never saved
  mark.snapshotThere = false;
  mark.snapshot = {};
  ASSERT_TRUE(WriteExitWriteMark(path, mark).ok());
  ASSERT_TRUE(ReadExitWriteMark(path, read));
  EXPECT_EQ(read, mark);
}

TEST(ExitWriteMark, WhatIsNotAMarkIsRefused) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another form", "velmo-exit-write 2\n1 0123456789abcdef\n0 0 0 0 0\n/films/a.velmo\n"},
      {"cut short before the project's line end", "velmo-exit-write 1\n1 0123456789abcdef\n0 0 0 0 0\n/films/a.velmo"},
      {"no time", "velmo-exit-write 1\n 0123456789abcdef\n0 0 0 0 0\n\n"},
      {"a word for the time", "velmo-exit-write 1\nnoon 0123456789abcdef\n0 0 0 0 0\n\n"},
      {"no token", "velmo-exit-write 1\n1\n0 0 0 0 0\n\n"},
      {"a token of 0", "velmo-exit-write 1\n1 0000000000000000\n0 0 0 0 0\n\n"},
      {"a token cut short", "velmo-exit-write 1\n1 0123456789abcde\n0 0 0 0 0\n\n"},
      {"a token not in hex", "velmo-exit-write 1\n1 0123456789abcdeg\n0 0 0 0 0\n\n"},
      {"a signed token", "velmo-exit-write 1\n1 -123456789abcdef\n0 0 0 0 0\n\n"},
      {"a snapshot flag of 2", "velmo-exit-write 1\n1 0123456789abcdef\n2 0 0 0 0\n\n"},
      {"too few numbers", "velmo-exit-write 1\n1 0123456789abcdef\n1 0 0\n\n"},
      {"more after the numbers", "velmo-exit-write 1\n1 0123456789abcdef\n1 0 0 0 0 x\n\n"},
      {"too long", "velmo-exit-write 1\n1 0123456789abcdef\n0 0 0 0 0\n" + std::string(kMaxExitWriteMarkBytes, 'a') + "\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("exit-mark");
    const std::string path = dir.File("recover.exiting");
    ASSERT_EQ(ReplaceFileContents(path, c.text), ReplaceResult::kOk) << c.name;
    ExitWriteMark read;
    read.projectPath = "untouched";
    EXPECT_FALSE(ReadExitWriteMark(path, read)) << c.name;
    EXPECT_EQ(read.projectPath, "untouched") << c.name;
  }
  ExitWriteMark read;
  EXPECT_FALSE(ReadExitWriteMark(ScratchDir("exit-mark").File("none"), read)) << "no mark at all";
}

// A run that began its exit write in slot 1 and is still alive: a start beside it must not take
// its mark for one cut off; once it has ended (killed, its locks gone), the next start notes it
// once. Where its snapshot is no longer the one the mark saw, the write landed: nothing is told.
TEST(ExitWriteMark, OnlyAnEndedRunsMarkIsTakenForACutOffWrite) {
  struct Case {
    const char* name;
    bool landed;
  } cases[] = {{"cut off", false}, {"its snapshot put in place before the end", true}};
  for (const Case& c : cases) {
    ScratchDir dir("exit-mark");
    auto run = std::make_unique<Autosaver>(dir.path());
    ASSERT_TRUE(run->HoldRunFiles(true)) << c.name;
    run->BeginExitWrite("/films/walk.velmo");
    const std::string mark = run->ExitMarkPath();
    ExitWriteMark begun;
    ASSERT_TRUE(ReadExitWriteMark(mark, begun)) << c.name;
    EXPECT_NE(begun.token, 0u) << c.name;

    Autosaver::NoteCutOffExitWrites(dir.path(), {dir.path()});
    EXPECT_EQ(QueryPath(mark), PathKind::kFile) << c.name << ": a live run's mark stays";
    EXPECT_TRUE(TakeExitLossNotes({dir.path()}).empty()) << c.name << ": and is not told";

    if (c.landed) {
      ASSERT_EQ(ReplaceFileContents(run->ArchivePath(), "the exit's snapshot"), ReplaceResult::kOk);
    }
    run.reset();  // killed: the mark stays, the locks go
    ASSERT_EQ(QueryPath(mark), PathKind::kFile) << c.name;
    Autosaver::NoteCutOffExitWrites(dir.path(), {dir.path()});
    EXPECT_EQ(QueryPath(mark), PathKind::kMissing) << c.name;
    const std::vector<ExitLossNote> told = TakeExitLossNotes({dir.path()});
    if (c.landed) {
      EXPECT_TRUE(told.empty()) << c.name;
      continue;
    }
    const std::vector<ExitLossNote> cut = {{SaveFault::kOther, false, "/films/walk.velmo", true, begun.token}};
    EXPECT_EQ(told, cut) << c.name;
    Autosaver::NoteCutOffExitWrites(dir.path(), {dir.path()});
    EXPECT_TRUE(TakeExitLossNotes({dir.path()}).empty()) << c.name << ": noted once";
  }
}

}  // namespace
}  // namespace velmo
