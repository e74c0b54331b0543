/*
 * Checks the list of recently used projects: how it is read from a text file with one path to a
 * line, how adding a project reorders and saves it, and how a path is resolved and shown as a
 * name. The list tests share a fixture that holds a scratch folder, makes small project files in
 * it and names the list file. Loading tests write that file by hand and compare the list that
 * comes out. Adding tests start from a list in memory and look at its new order, the status and,
 * in one case, the bytes saved.
 */
#include "io/recent_projects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

using testing::ScratchDir;

// Writes bytes through the program's own UTF-8 file opening (names may be non-ASCII).
void Put(const std::string& path, const std::string& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Get(const std::string& path) {
  std::string out;
  if (std::FILE* f = OpenFile(path, "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so no test sees the files or the list of
// another.
class RecentProjects : public ::testing::Test {
 protected:
  // A project file that exists, by its canonical path.
  std::string Project(const std::string& name) {
    const std::string path = dir_.File(name);
    Put(path, "PK");
    // Resolved only once the file exists, since a path that cannot be resolved comes back as it
    // was given. The tests compare whole strings, so they need the resolved spelling.
    return CanonicalPathKey(path);
  }
  std::string RecentFile() const { return dir_.File("recent.txt"); }

  ScratchDir dir_{"recent"};
};

TEST_F(RecentProjects, LoadsTheUniqueExistingPathsOfAMessyFile) {
  const std::string walk = Project("walk.velmo");
  const std::string run = Project("run.velmo");
  const std::string jump = Project("caf\xC3\xA9 jump.velmo");  // UTF-8 end to end
  const std::string gone = dir_.File("deleted.velmo");
  std::string lines;
  lines += walk + "\r\n";                        // Windows line end
  lines += "\n\r\n";                             // blank lines
  lines += walk + "\n";                          // duplicate
  lines += gone + "\n";                          // deleted file
  lines += std::string("\xFF\xFE\x80 junk\n");   // not UTF-8, names nothing
  lines += std::string(600, 'x') + "\n";         // longer than a line may be
  lines += std::string(10u << 20, 'y') + "\n";   // ten megabytes in one line: read past, never kept
  lines += run + "\n";
  lines += jump;                                 // the last line needs no "\n"
  Put(RecentFile(), lines);

  // Filled beforehand to show that loading replaces the list and does not append to it.
  std::vector<std::string> list = {"stale entry"};
  LoadRecentProjects(list, RecentFile());
  // What remains keeps the order of first appearance in the file; the bad lines between neither
  // end the reading nor leave gaps.
  EXPECT_EQ(list, (std::vector<std::string>{walk, run, jump}));
}

TEST_F(RecentProjects, DuplicatesDifferingOnlyInCaseCountOnce) {
  const std::string walk = Project("Walk.velmo");
  std::string upper = walk;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // The upper-case twin may or may not exist (that depends on the file system); either way it
  // is the same entry.
  Put(RecentFile(), walk + "\n" + upper + "\n");
  std::vector<std::string> list;
  LoadRecentProjects(list, RecentFile());
  // The first spelling in the file is the one kept.
  EXPECT_EQ(list, std::vector<std::string>{walk});
}

TEST_F(RecentProjects, LoadsAtMostSix) {
  std::string lines;
  std::vector<std::string> expected;
  for (int i = 0; i < 9; ++i) {
    const std::string p = Project("p" + std::to_string(i) + ".velmo");
    lines += p + "\n";
    // Of p0 to p8 the first six lines, p0 to p5, are expected: the top of the file wins.
    if (i < 6) expected.push_back(p);
  }
  Put(RecentFile(), lines);
  std::vector<std::string> list;
  LoadRecentProjects(list, RecentFile());
  EXPECT_EQ(list, expected);
}

TEST_F(RecentProjects, AMissingOrEmptyFileGivesAnEmptyList) {
  // The entry put in here must be gone even though there is no file to read.
  std::vector<std::string> list = {"x"};
  LoadRecentProjects(list, dir_.File("nope.txt"));
  EXPECT_TRUE(list.empty());
  Put(RecentFile(), "");
  LoadRecentProjects(list, RecentFile());
  EXPECT_TRUE(list.empty());
}

TEST_F(RecentProjects, AddingMovesToTheFrontAndRewritesTheFile) {
  const std::string a = Project("a.velmo");
  const std::string b = Project("b.velmo");
  std::vector<std::string> list;
  ASSERT_EQ(AddRecentProject(list, a, RecentFile()), kOk);
  ASSERT_EQ(AddRecentProject(list, b, RecentFile()), kOk);
  // The list goes {a}, then {b, a}, then {a, b}: a known project moves to the front and is not
  // added twice. The file holds the same order, newest first, with a line end after each path.
  ASSERT_EQ(AddRecentProject(list, a, RecentFile()), kOk);
  EXPECT_EQ(list, (std::vector<std::string>{a, b}));
  EXPECT_EQ(Get(RecentFile()), a + "\n" + b + "\n");

  std::vector<std::string> reloaded;
  LoadRecentProjects(reloaded, RecentFile());
  EXPECT_EQ(reloaded, list);
}

TEST_F(RecentProjects, AddingAnotherCaseOfAnEntryMovesItInsteadOfAddingASecond) {
  const std::string walk = Project("walk.velmo");
  const std::string other = Project("other.velmo");
  std::vector<std::string> list = {other, walk};
  std::string shouted = walk;
  // "walk.velmo" is 10 bytes long, so only the file name changes case and the folder part stays as
  // it was.
  shouted.replace(shouted.size() - 10, 10, "WALK.VELMO");
  ASSERT_EQ(AddRecentProject(list, shouted, RecentFile()), kOk);
  ASSERT_EQ(list.size(), 2u);
  // Compared without case because either spelling may end up in the list, depending on how the
  // file system resolves the upper-case name.
  EXPECT_TRUE(SamePathIgnoringCase(list[0], walk)) << list[0];
  EXPECT_EQ(list[1], other);
}

TEST_F(RecentProjects, ASeventhProjectDropsTheOldest) {
  std::vector<std::string> list;
  std::vector<std::string> added;
  for (int i = 0; i < 7; ++i) {
    added.push_back(Project("p" + std::to_string(i) + ".velmo"));
    ASSERT_EQ(AddRecentProject(list, added.back(), RecentFile()), kOk);
  }
  ASSERT_EQ(list.size(), kMaxRecentProjects);
  EXPECT_EQ(list.front(), added[6]);
  // After p0 to p6 are added in turn the list runs from p6 down to p1, so only p0 has fallen off
  // the end.
  EXPECT_EQ(list.back(), added[1]);
  for (const std::string& p : list) EXPECT_NE(p, added[0]);
}

TEST_F(RecentProjects, AddingResolvesRelativePartsAndRefusesEmptyPaths) {
  const std::string walk = Project("walk.velmo");
  // The folder has to exist for the ".." after it to be resolved on disk.
  ASSERT_TRUE(MakeFolder(dir_.File("sub")));
  std::vector<std::string> list;
  ASSERT_EQ(AddRecentProject(list, dir_.File("sub") + "/../walk.velmo", RecentFile()), kOk);
  EXPECT_EQ(list, std::vector<std::string>{walk});
  // An empty path is refused before it can become an entry, and the list keeps the one it had.
  EXPECT_EQ(AddRecentProject(list, "", RecentFile()), kStatusInvalid);
  EXPECT_EQ(list.size(), 1u);
  // A folder that does not exist cannot hold the file: the list still changes.
  EXPECT_EQ(AddRecentProject(list, walk, dir_.File("no-such-folder") + "/recent.txt"), kStatusNotFound);
  // The project was already the only entry, so adding it again leaves the count at one even though
  // the save failed.
  EXPECT_EQ(list.size(), 1u);
}

// Missing and non-UTF-8 paths come back byte for byte, so a caller always has a string to use as
// the key.
TEST(CanonicalPathKey, LeavesWhatItCannotResolveAlone) {
  EXPECT_EQ(CanonicalPathKey(""), "");
  EXPECT_EQ(CanonicalPathKey("velmo-surely-missing/x.velmo"), "velmo-surely-missing/x.velmo");
  EXPECT_EQ(CanonicalPathKey("\xFF\xFE.velmo"), "\xFF\xFE.velmo");
}

// Both slashes separate folders on every system, and only an extension at the very end is cut.
// Where nothing is left, as for "films/" or ".velmo", the name is "Untitled".
TEST(ProjectDisplayName, IsTheFileNameWithoutTheProjectExtension) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\films\\walk.velmo", "walk"},
      {"/home/ana/films/walk.velmo", "walk"},
      {"walk.VELMO", "walk.VELMO"},  // exact case only
      {"walk.velmo.bak", "walk.velmo.bak"},
      {"C:\\films\\", "Untitled"},
      {"films/", "Untitled"},
      {"", "Untitled"},
      {".velmo", "Untitled"},
      {"C:/mixed\\sep/run.velmo", "run"},
      {"caf\xC3\xA9.velmo", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProjectDisplayName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace velmo
