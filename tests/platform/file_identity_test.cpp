// What a file's identity tells of a write by someone else.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmo
