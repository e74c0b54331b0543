// What a file's identity tells of a write by someone else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_identity.h"
#include "tests/io/scratch_dir.h"
#include "tests/platform/change_time.h"

namespace velmo {
namespace {

// Another film copied over the file (the same file, the same size), its time then set back: only
// the change time tells, and it does.
TEST(FileIdentity, AWriteInPlaceThatPutsItsSizeAndTimeBackStillTells) {
  testing::ScratchDir dir("identity");
  const std::string path = dir.File("film.velmo");
  ASSERT_TRUE(testing::WriteWhole(path, "the film!!"));
  FileIdentity before;
  ASSERT_EQ(QueryFileIdentity(path, before), FileLook::kFound);
  ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(path, before.changed));
  ASSERT_TRUE(testing::WriteWhole(path, "other film"));
  ASSERT_TRUE(testing::SetModifiedTime(path, before.modified));
  FileIdentity after;
  ASSERT_EQ(QueryFileIdentity(path, after), FileLook::kFound);
  EXPECT_EQ(after.device, before.device);
  EXPECT_EQ(after.node, before.node);
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_NE(after, before) << "a write in place with its old size and time looks like no write at all";
}

// Which files were written after a moment, as a Save As dialog's opening is one: a file written
// before it is not; one written, renamed into place (its modification time from long ago kept)
// or written in place with its time put back after it is. A file system that keeps whole seconds
// counts a time within two seconds before the moment as after it.
TEST(FileIdentity, ChangedAfterTellsTheFilesWrittenSinceAMoment) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const std::string& path)> before;
    std::function<void(const std::string& path)> after;
    bool changedAfter;
  } cases[] = {
      {"written before", [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "the film!!")); },
       [](const std::string&) {}, false},
      {"written after", [](const std::string&) {},
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "the film!!")); }, true},
      {"an old file renamed into place after", [](const std::string&) {},
       [](const std::string& p) {
         ASSERT_TRUE(testing::WriteWhole(p + ".old", "the film!!"));
         FileIdentity fresh;
         ASSERT_EQ(QueryFileIdentity(p + ".old", fresh), FileLook::kFound);
         ASSERT_TRUE(testing::SetModifiedTime(p + ".old", fresh.modified / 2));
         fs::rename(p + ".old", p);
       },
       true},
      {"written in place after, its time put back",
       [](const std::string& p) { ASSERT_TRUE(testing::WriteWhole(p, "the film!!")); },
       [](const std::string& p) {
         FileIdentity was;
         ASSERT_EQ(QueryFileIdentity(p, was), FileLook::kFound);
         ASSERT_TRUE(testing::WriteWhole(p, "other film"));
         ASSERT_TRUE(testing::SetModifiedTime(p, was.modified));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir("identity");
    const std::string path = dir.File("film.velmo");
    ASSERT_NO_FATAL_FAILURE(c.before(path));
    const std::int64_t moment = FileClockNow();
    // Past the file system's tick: a write from here on is stamped after the moment.
    ASSERT_NO_FATAL_FAILURE(testing::WaitForChangeTimePast(path, moment));
    ASSERT_NO_FATAL_FAILURE(c.after(path));
    FileIdentity now;
    ASSERT_EQ(QueryFileIdentity(path, now), FileLook::kFound);
    EXPECT_EQ(ChangedAfter(now, moment), c.changedAfter);
  }
  // Whole seconds, as FAT keeps them: a time up to two seconds before may be a later write.
#if defined(_WIN32)
  constexpr std::int64_t kSecond = 10000000;
#else
  constexpr std::int64_t kSecond = 1000000000;
#endif
  const std::int64_t moment = 1700000000 * kSecond + kSecond / 3;
  FileIdentity coarse;
  coarse.changed = 1700000000 * kSecond - kSecond;
  EXPECT_TRUE(ChangedAfter(coarse, moment));
  coarse.changed = 1700000000 * kSecond - 2 * kSecond;
  EXPECT_FALSE(ChangedAfter(coarse, moment));
  coarse.changed = moment - 1;
  EXPECT_FALSE(ChangedAfter(coarse, moment));
  coarse.changed = moment + 1;
  EXPECT_TRUE(ChangedAfter(coarse, moment));
}

}  // namespace
}  // namespace velmo
