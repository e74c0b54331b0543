// A file written beside its target and moved over it only once whole: the target as it was on
// every way out short of Commit, no temporary left on any, and two writers never sharing one.
#include "io/staged_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/link_chains.h"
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
  // A folder where the file should go: no file can be put there, so none is begun (the look a
  // warning takes first says the same: LookAtTarget).
  ASSERT_TRUE(MakeFolder(dir.File("taken.gif")));
  ASSERT_TRUE(testing::WriteWhole(dir.File("taken.gif") + PathSeparator() + "inside", "kept"));
  EXPECT_EQ(f.Create(dir.File("taken.gif")), kStatusBadFormat);
  EXPECT_EQ(f.fault(), SaveFault::kFolderInTheWay);
  EXPECT_EQ(f.Commit(), kStatusInvalid);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"taken.gif"});
  EXPECT_EQ(testing::ReadWhole(dir.File("taken.gif") + PathSeparator() + "inside"), "kept");
}

TEST(StagedFile, NamesKeepTheExtensionThatPicksTheFormat) {
  const struct {
    const char* target;
    const char* extension;
    std::string name;
  } cases[] = {
      {"walk.mp4", "", "walk.partial-00000a1b.mp4"},
      {"walk", "mp4", "walk.partial-00000a1b.mp4"},
      {"walk.gif", "mp4", "walk.partial-00000a1b.mp4"},
      {"walk", "", "walk.partial-00000a1b"},
      {"a.b.mkv", "", "a.b.partial-00000a1b.mkv"},
      // The stem is cut at 200 bytes, never inside a character (a 2-byte one straddles the cut).
      {"", "", std::string(199, 'x') + ".partial-00000a1b.gif"},
  };
  for (const auto& c : cases) {
    std::string target = c.target;
    TemporaryNaming naming;
    naming.keepExtension = true;
    naming.extension = c.extension;
    if (target.empty()) target = std::string(199, 'x') + "\xC3\xA9" + "tail.gif";
    const std::string name = TemporaryNameFor(target, 0xffff00000a1bull, naming);  // 8 digits of the token
    EXPECT_EQ(name, c.name) << c.target;
    EXPECT_TRUE(IsTemporaryNameOf(name, target, c.extension)) << c.target;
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
}
#endif

// A name as long as the system takes still has room for its temporary, which keeps the
// extension: a 255-byte name, one of three-byte characters cut between characters, one without
// an extension, and one whose extension is itself too long to keep whole.
TEST(StagedFile, NamesAsLongAsTheSystemAllowsStillExport) {
  std::string kana;
  for (int i = 0; i < 83; ++i) kana += "\xE3\x81\x82";  // 249 bytes; the stem is cut inside a character
  const struct {
    std::string name;
    std::string ends;  // what follows the token in the temporary's name
  } cases[] = {
      {std::string(251, 'a') + ".mp4", ".mp4"},
      {kana + ".gif", ".gif"},
      {std::string(255, 'b'), ""},
      {"c." + std::string(253, 'x'), std::string(".") + std::string(32, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    testing::ScratchDir dir("staged");
    const std::string target = dir.File(c.name);
    if (!testing::WriteWhole(target, "earlier")) GTEST_SKIP() << "this file system takes no name of " << c.name.size() << " bytes";
    StagedFile f;
    ASSERT_EQ(f.Create(target), kOk) << "the temporary's name must fit where the target's does";
    const std::string name = FileNameOf(f.path());
    EXPECT_LE(name.size(), 255u);
    const std::size_t token = name.rfind(".partial-");
    ASSERT_NE(token, std::string::npos) << name;
    EXPECT_EQ(name.substr(token + 17), c.ends);
    Put(f, "new");
    EXPECT_EQ(f.Commit(), kOk);
    EXPECT_EQ(testing::ReadWhole(target), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{c.name});
  }
}

// What a killed export left beside its file goes with the next export of that file; a running
// export's temporary (closed for an encoder to fill, not yet moved) and everything else stay.
TEST(StagedFile, AnExportSweepsWhatAKilledExportLeftAndNothingHeld) {
  testing::ScratchDir dir("staged");
  const std::string target = dir.File("walk.gif");
  const std::string left = dir.File("walk.partial-0123abcd.gif");
  ASSERT_TRUE(testing::WriteWhole(left, "half a film"));
  const std::vector<std::string> others = {"walk.partial-0123abcd.mp4",  // another format's
                                           "walk.partial-gif", "run.partial-0123abcd.gif", "walk.gif.audio.wav"};
  for (const std::string& name : others) ASSERT_TRUE(testing::WriteWhole(dir.File(name), "kept"));
  StagedFile running;
  ASSERT_EQ(running.Create(target), kOk);
  Put(running, "running");
  ASSERT_TRUE(running.CloseFile());
  StagedFile f;
  ASSERT_EQ(f.Create(target), kOk);
  Put(f, "new");
  ASSERT_EQ(f.Commit(), kOk);
  EXPECT_EQ(testing::ReadWhole(target), "new");
  EXPECT_EQ(QueryPath(left), PathKind::kMissing);
  EXPECT_EQ(testing::ReadWhole(running.path()), "running");
  for (const std::string& name : others) EXPECT_EQ(testing::ReadWhole(dir.File(name)), "kept") << name;
  ASSERT_EQ(running.Commit(), kOk);
  EXPECT_EQ(testing::ReadWhole(target), "running");
}

#if !defined(_WIN32)
// An export through a link replaces the file the link leads to, link after link (relative ones
// read from their own folder), and every link stays; a link whose file is not there yet gets the
// file where it points. A circle of links fails and leaves the links as they were.
TEST(StagedFile, ThroughALinkTheFileItLeadsToIsWrittenAndTheLinkStays) {
  for (const testing::LinkChain& c : testing::LinkChains(".gif")) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir("staged");
    ASSERT_NO_FATAL_FAILURE(testing::MakeLinkChain(dir, c, "earlier"));
    StagedFile f;
    ASSERT_EQ(f.Create(dir.File(c.links[0].at)), kOk);
    EXPECT_EQ(Names(dir.File("films")).size(), c.realExists ? 2u : 1u) << "the temporary sits beside the file";
    Put(f, "new");
    EXPECT_EQ(f.Commit(), kOk);
    for (const testing::LinkStep& l : c.links) EXPECT_EQ(QueryPath(dir.File(l.at)), PathKind::kLink) << l.at;
    EXPECT_EQ(testing::ReadWhole(dir.File(c.real)), "new");
    EXPECT_EQ(Names(dir.File("films")), std::vector<std::string>{FileNameOf(c.real)});
  }

  testing::ScratchDir dir("staged");
  ASSERT_NO_FATAL_FAILURE(testing::MakeLinkCircle(dir, ".gif"));
  StagedFile f;
  EXPECT_EQ(f.Create(dir.File("one.gif")), kStatusNotFound);
  EXPECT_EQ(f.fault(), SaveFault::kLinkCircle);  // an export there says the links lead round in a circle
  EXPECT_EQ(f.Commit(), kStatusInvalid);
  EXPECT_EQ(QueryPath(dir.File("one.gif")), PathKind::kLink);
  EXPECT_EQ(QueryPath(dir.File("two.gif")), PathKind::kLink);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"one.gif", "two.gif"}));
}
#endif

}  // namespace
}  // namespace velmo
