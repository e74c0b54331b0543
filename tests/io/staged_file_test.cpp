// A file written beside its target and moved over it only once whole: the target as it was on
// every way out short of Commit, no temporary left on any, and two writers never sharing one.
#include "io/staged_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  static_cast<void>(ListFolder(folder, names));
  std::sort(names.begin(), names.end());
  return names;
}

void Put(StagedFile& f, const std::string& text) {
  ASSERT_NE(f.file(), nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f.file()), text.size());
}

TEST(StagedFile, OnlyCommitReplacesTheTarget) {
  enum class End { kCommit, kDiscard, kDestroyed, kCreateAgain };
  for (End end : {End::kCommit, End::kDiscard, End::kDestroyed, End::kCreateAgain}) {
    SCOPED_TRACE(int(end));
    testing::ScratchDir dir("staged");
    const std::string target = dir.File("walk.gif");
    ASSERT_TRUE(testing::WriteWhole(target, "earlier"));
    {
      StagedFile f;
      ASSERT_EQ(f.Create(target), kOk);
      EXPECT_EQ(Names(dir.path()).size(), 2u);  // the temporary sits beside the target
      EXPECT_EQ(f.path().rfind(dir.File("walk.partial-"), 0), 0u) << f.path();
      EXPECT_EQ(f.path().substr(f.path().size() - 4), ".gif");
      Put(f, "new");
      EXPECT_EQ(testing::ReadWhole(target), "earlier");
      if (end == End::kCommit) {
        EXPECT_EQ(f.Commit(), kOk);
      }
      if (end == End::kDiscard) f.Discard();
      if (end == End::kCreateAgain) {
        EXPECT_EQ(f.Create(target), kOk);  // drops the first temporary
      }
    }
    EXPECT_EQ(testing::ReadWhole(target), end == End::kCommit ? "new" : "earlier");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"walk.gif"});
  }
}

TEST(StagedFile, TwoWritersOfOneTargetNeverShareATemporary) {
  testing::ScratchDir dir("staged");
  const std::string target = dir.File("sheet.pdf");
  StagedFile a, b;
  ASSERT_EQ(a.Create(target), kOk);
  ASSERT_EQ(b.Create(target), kOk);
  EXPECT_NE(a.path(), b.path());
  Put(a, "a");
  Put(b, "b");
  a.Discard();  // one cancelled writer takes nothing of the other's with it
  EXPECT_EQ(QueryPath(b.path()), PathKind::kFile);
  EXPECT_EQ(b.Commit(), kOk);
  EXPECT_EQ(testing::ReadWhole(target), "b");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"sheet.pdf"});
}

TEST(StagedFile, WhatStandsInTheWayFailsCleanly) {
  testing::ScratchDir dir("staged");
  StagedFile f;
  EXPECT_EQ(f.Create(""), kStatusInvalid);
  EXPECT_EQ(f.Create(dir.path() + PathSeparator()), kStatusInvalid);
  EXPECT_EQ(f.Create(dir.File("gone") + PathSeparator() + "a.gif"), kStatusNotFound);  // no such folder
  EXPECT_EQ(f.Commit(), kStatusInvalid);
  // A folder where the file should go: the finished file cannot be put there, and goes.
  ASSERT_TRUE(MakeFolder(dir.File("taken.gif")));
  ASSERT_TRUE(testing::WriteWhole(dir.File("taken.gif") + PathSeparator() + "inside", "kept"));
  ASSERT_EQ(f.Create(dir.File("taken.gif")), kOk);
  Put(f, "new");
  EXPECT_NE(f.Commit(), kOk);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"taken.gif"});
  EXPECT_EQ(testing::ReadWhole(dir.File("taken.gif") + PathSeparator() + "inside"), "kept");
}

TEST(StagedFile, ALongNameStillLeavesRoomForTheTemporary) {
  testing::ScratchDir dir("staged");
  const std::string target = dir.File(std::string(240, 'a') + ".mp4");
  StagedFile f;
  ASSERT_EQ(f.Create(target), kOk) << "the temporary's name must fit where the target's does";
  EXPECT_LE(FileNameOf(f.path()).size(), 255u);
  EXPECT_EQ(f.Commit(), kOk);
  EXPECT_EQ(QueryPath(target), PathKind::kFile);
}

TEST(StagedFile, NamesKeepTheExtensionThatPicksTheFormat) {
  const struct {
    const char* target;
    const char* extension;
    std::string name;
  } cases[] = {
      {"walk.mp4", "", "walk.partial-0a1b.mp4"},
      {"walk", "mp4", "walk.partial-0a1b.mp4"},
      {"walk", "", "walk.partial-0a1b"},
      {"a.b.mkv", "", "a.b.partial-0a1b.mkv"},
      // The stem is cut at 200 bytes, never inside a character (a 2-byte one straddles the cut).
      {"", "", std::string(199, 'x') + ".partial-0a1b.gif"},
  };
  for (const auto& c : cases) {
    std::string target = c.target;
    std::string extension = c.extension;
    if (target.empty()) {
      target = std::string(199, 'x') + "\xC3\xA9" + "tail.gif";
      extension = "gif";
    } else if (extension.empty()) {
      const std::size_t dot = target.rfind('.');
      extension = dot == std::string::npos ? "" : target.substr(dot + 1);
    }
    EXPECT_EQ(StagedFileName(target, extension, "0a1b"), c.name) << c.target;
  }
}

TEST(StagedFile, WriteFileWholeReplacesOrLeavesAlone) {
  testing::ScratchDir dir("staged");
  const std::string target = dir.File("0001.png");
  ASSERT_TRUE(testing::WriteWhole(target, "earlier"));
  const std::string bytes = "new frame";
  EXPECT_EQ(WriteFileWhole(target, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kOk);
  EXPECT_EQ(testing::ReadWhole(target), "new frame");
  EXPECT_EQ(WriteFileWhole(dir.File("no/0001.png"), nullptr, 0), kStatusNotFound);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"0001.png"});
}

#if !defined(_WIN32)
TEST(StagedFile, ALinkStaysALinkAndItsFileIsReplaced) {
  testing::ScratchDir dir("staged");
  ASSERT_TRUE(MakeFolder(dir.File("real")));
  const std::string real = dir.File("real") + PathSeparator() + "walk.gif";
  ASSERT_TRUE(testing::WriteWhole(real, "earlier"));
  ASSERT_EQ(symlink(real.c_str(), dir.File("walk.gif").c_str()), 0);
  StagedFile f;
  ASSERT_EQ(f.Create(dir.File("walk.gif")), kOk);
  Put(f, "new");
  EXPECT_EQ(f.Commit(), kOk);
  EXPECT_EQ(QueryPath(dir.File("walk.gif")), PathKind::kLink);
  EXPECT_EQ(testing::ReadWhole(real), "new");
  EXPECT_EQ(Names(dir.File("real")), std::vector<std::string>{"walk.gif"});
  // A link that leads nowhere is replaced by the file itself.
  ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File("dangling.gif").c_str()), 0);
  ASSERT_EQ(f.Create(dir.File("dangling.gif")), kOk);
  Put(f, "new");
  EXPECT_EQ(f.Commit(), kOk);
  EXPECT_EQ(QueryPath(dir.File("dangling.gif")), PathKind::kFile);
}
#endif

}  // namespace
}  // namespace velmo
