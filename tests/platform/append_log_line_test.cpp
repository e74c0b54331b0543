// A diagnostic log grows a line at a time outside the writer's door, and keeps the door's rule: a
// log its owner made read-only (no write permission for anyone, root's run too) takes no line,
// neither appended nor started afresh, and stays byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/file_ops.h"
#include "tests/io/protected_file.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

TEST(AppendLogLine, AReadOnlyLogTakesNoLine) {
  const struct {
    const char* name;
    bool readOnly;
    bool startAfresh;
    bool lands;
    const char* after;
  } cases[] = {
      {"appended", false, false, true, "first\nsecond\n"},
      {"started afresh", false, true, true, "second\n"},
      {"read-only, appended", true, false, false, "first\n"},
      {"read-only, started afresh", true, true, false, "first\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir("log-line");
    const std::string log = dir.File("bridge.log");
    ASSERT_TRUE(testing::WriteWhole(log, "first\n"));
    {
      std::optional<testing::ReadOnlyFile> readOnly;
      if (c.readOnly) {
        readOnly.emplace(log);
        ASSERT_TRUE(readOnly->ok());
      }
      EXPECT_EQ(AppendLogLine(log, "second\n", c.startAfresh), c.lands);
    }
    EXPECT_EQ(testing::ReadWhole(log), c.after);
  }
}

}  // namespace
}  // namespace velmo
