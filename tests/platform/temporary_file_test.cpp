// The temporaries every file replacement writes beside its target: their names, exclusive
// creation, and the sweep that takes only what no running writer holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace velmo {
namespace {

using testing::ReadWhole;
using testing::ScratchDir;
using testing::WriteWhole;

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A writer checks that the disk holds all it wrote by where its stream stands: past 2 GiB that
// must still be told (std::ftell's long is 32 bits on Windows), or a large project goes unchecked.
TEST(FilePosition, IsToldPastTwoAndFourGiB) {
  const ScratchDir dir("file-position");
  for (const std::uint64_t skip : {std::uint64_t{3} << 30, std::uint64_t{5} << 30}) {
    SCOPED_TRACE(skip);
    const std::string path = dir.File("holes.bin");
    std::FILE* f = OpenFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::uint64_t at = 1;
    EXPECT_TRUE(FilePosition(f, at));
    EXPECT_EQ(at, 0u);
    // A hole where the file system keeps them: no disk is used for the skipped bytes.
    ASSERT_TRUE(SkipForward(f, skip));
    ASSERT_EQ(std::fputc('x', f), 'x');
    ASSERT_EQ(std::fflush(f), 0);
    EXPECT_TRUE(FilePosition(f, at));
    EXPECT_EQ(at, skip + 1);
    std::uint64_t size = 0;
    EXPECT_TRUE(FileSize(f, size));
    EXPECT_EQ(size, skip + 1);
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(RemoveFile(path));
  }
}

TEST(TemporaryFile, NamesFitEveryTargetNameAndTellWhoseTheyAre) {
  std::string kana;
  for (int i = 0; i < 85; ++i) kana += "\xE3\x81\x82";  // 255 bytes; byte 120 falls inside a character
  const std::string targets[] = {"film.velmo", std::string(255, 'a'), kana, "prefs.ini", "x"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target.size());
    const std::string name = TemporaryNameFor(target, 0x0123456789abcdefull);
    EXPECT_LE(name.size(), 160u);
    EXPECT_TRUE(ValidUtf8(name));
    EXPECT_EQ(name.size() >= 7 ? name.substr(name.size() - 7) : "", ".saving");
    EXPECT_TRUE(IsTemporaryNameOf(name, target));
    EXPECT_NE(TemporaryNameFor(target, 1), TemporaryNameFor(target, 2));
  }
  const struct {
    std::string name;
    bool ours;
  } cases[] = {
      {"film.velmo.0123456789abcdef.saving", true},
      {"film.velmo", false},                         // the target itself
      {"film.velmo.saving", false},                  // no token
      {"film.velmo.0123456789ABCDEF.saving", false},  // not a token we make
      {"film.velmo.0123456789abcde.saving", false},   // one digit short
      {"film.velmo.0123456789abcdef.saving.bak", false},
      {"other.velmo.0123456789abcdef.saving", false},  // another target's
      {"film.velmo.folder", false},
      // An export's temporary keeps the extension after its token.
      {"film.partial-0123abcd.velmo", true},
      {"film.partial-0123abcd", false},         // the extension dropped
      {"film.partial-0123abcd.mp4", false},     // another format's
      {"film.partial-0123ABCD.velmo", false},   // not a token we make
      {"film.partial-0123abc.velmo", false},    // one digit short
      {"film.velmo.partial-0123abcd.wav", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryNameOf(c.name, "film.velmo"), c.ours) << c.name;
}

// A sweep of a whole folder reads the target from the temporary's name: only the writer's own
// forms name one.
TEST(TemporaryFile, ATemporarysNameTellsItsTarget) {
  const struct {
    std::string name;
    std::string target;
  } cases[] = {
      {"recover-run-2.velmo.0123456789abcdef.saving", "recover-run-2.velmo"},
      {"prefs.ini.0123456789abcdef.saving", "prefs.ini"},
      {"0002.partial-0123abcd.png", "0002.png"},
      {"walk.partial-0123abcd", "walk"},
      {"recover.velmo.saving", ""},                    // no token
      {".0123456789abcdef.saving", ""},                // no target
      {"recover.velmo.0123456789ABCDEF.saving", ""},   // not a token we make
      {"recover.velmo.0123456789abcdef.saving.bak", ""},
      {"walk.partial-0123abcd.mp4.old", ""},
      {"walk.partial-0123abc.mp4", ""},                // one digit short
      {"recover-begun", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TargetNameOfTemporary(c.name), c.target) << c.name;
  // Made and read back: the long name cut as the temporary's name cuts it.
  const std::string longName(200, 'a');
  EXPECT_EQ(TargetNameOfTemporary(TemporaryNameFor(longName + ".velmo", 7)), std::string(120, 'a'));
}

TEST(TemporaryFile, EachWriterGetsAFileOfItsOwnBesideTheTarget) {
  ScratchDir dir("temporary");
  const std::string target = dir.File("film.velmo");
  ASSERT_TRUE(WriteWhole(target, "old"));
  std::string first, second;
  std::FILE* a = CreateTemporaryBeside(target, first);
  std::FILE* b = CreateTemporaryBeside(target, second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, dir.path().size()), dir.path());
  std::vector<std::string> found = TemporariesBeside(target);
  std::sort(found.begin(), found.end());
  std::vector<std::string> made = {first, second};
  std::sort(made.begin(), made.end());
  EXPECT_EQ(found, made);
  ASSERT_GE(std::fputs("A", a), 0);
  ASSERT_GE(std::fputs("B", b), 0);
  ASSERT_TRUE(FlushAndClose(a));
  ASSERT_TRUE(FlushAndClose(b));
  // The later move wins, whole; the other writer's file was whole too.
  ASSERT_TRUE(PutTemporaryInPlace(first, target));
  EXPECT_EQ(ReadWhole(target), "A");
  ASSERT_TRUE(PutTemporaryInPlace(second, target));
  EXPECT_EQ(ReadWhole(target), "B");
  EXPECT_TRUE(TemporariesBeside(target).empty());
  // A folder that is not there: no temporary, and the system's reason.
  std::string bare;
  std::FILE* c = CreateTemporaryBeside(dir.File("sub-missing") + "/x.ini", bare);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(bare.empty());
}

TEST(TemporaryFile, TheSweepTakesOnlyWhatNoRunningWriterHolds) {
  ScratchDir dir("temporary");
  const std::string target = dir.File("film.velmo");
  ASSERT_TRUE(WriteWhole(target, "old"));
  const std::string left = dir.File(TemporaryNameFor("film.velmo", 42));  // a killed writer's
  ASSERT_TRUE(WriteWhole(left, "half"));
  ASSERT_TRUE(WriteWhole(target + ".saving", "not ours to take"));
  ASSERT_TRUE(WriteWhole(dir.File(TemporaryNameFor("other.velmo", 42)), "another file's"));
  std::string running;
  std::FILE* f = CreateTemporaryBeside(target, running);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(RemoveStaleTemporariesBeside(target), 1);
  EXPECT_EQ(QueryPath(left), PathKind::kMissing);
  EXPECT_EQ(QueryPath(running), PathKind::kFile);
  EXPECT_EQ(ReadWhole(target + ".saving"), "not ours to take");
  EXPECT_EQ(ReadWhole(dir.File(TemporaryNameFor("other.velmo", 42))), "another file's");
  ASSERT_GE(std::fputs("new", f), 0);
  ASSERT_TRUE(FlushAndClose(f));
  // Written and closed but not yet moved: still held, so a sweep now cannot take it away.
  EXPECT_EQ(RemoveStaleTemporariesBeside(target), 0);
  ASSERT_TRUE(PutTemporaryInPlace(running, target));
  EXPECT_EQ(ReadWhole(target), "new");
  EXPECT_TRUE(TemporariesBeside(target).empty());
}

#if !defined(_WIN32)
// A discard removes the file this writer made, not whatever stands at its name now: a file moved
// over the temporary's name (by someone else's program) stays, and so does the target. (On
// Windows the writer's held handle shares no deletion, so nothing can be moved over it.)
TEST(TemporaryFile, ADiscardLeavesAnotherFileMovedOverTheTemporarysName) {
  ScratchDir dir("temp-discard");
  const std::string target = dir.File("film.mp4");
  std::string temporary;
  std::FILE* f = CreateTemporaryBeside(target, temporary);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const std::string other = dir.File("other.bin");
  WriteWhole(other, "someone else's");
  ASSERT_EQ(std::rename(other.c_str(), temporary.c_str()), 0);
  DiscardTemporary(temporary);
  EXPECT_EQ(ReadWhole(temporary), "someone else's");
  EXPECT_EQ(QueryPath(target), PathKind::kMissing);
}

TEST(TemporaryFile, ALinkIsFollowedLinkAfterLinkToWhereItLeads) {
  ScratchDir dir("links");
  ASSERT_TRUE(MakeFolder(dir.File("a")));
  ASSERT_TRUE(MakeFolder(dir.File("b")));
  ASSERT_EQ(::symlink("../b/two", dir.File("a/one").c_str()), 0);
  ASSERT_EQ(::symlink((dir.path() + "/b/three").c_str(), dir.File("b/two").c_str()), 0);
  ASSERT_EQ(::symlink("../b/three", dir.File("a/rel").c_str()), 0);
  const struct {
    std::string path;
    std::string leads;
    bool ok;
  } cases[] = {
      {dir.File("a/one"), dir.path() + "/b/three", true},
      {dir.File("a/rel"), dir.File("a/") + "../b/three", true},
      {dir.File("b/two"), dir.path() + "/b/three", true},
      {dir.File("b/three"), dir.File("b/three"), true},  // no link: itself, though not there yet
      {dir.File("a/loop"), "", false},
  };
  ASSERT_EQ(::symlink("loop", dir.File("a/loop").c_str()), 0);
  for (const auto& c : cases) {
    std::string leads;
    EXPECT_EQ(ResolveLinkChain(c.path, leads), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(leads, c.leads) << c.path;
    }
  }
}
#endif

}  // namespace
}  // namespace velmo
