#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velmo {
namespace {

// The test binary doubles as the child: the disabled case below reads its input to the end.
const char* kChildFilter = "--gtest_filter=ProcessChild.DISABLED_ReadsStdinToTheEnd";

TEST(Process, PipesInputAndReportsExitCode) {
  auto child = StartProcess({ExecutablePath(), kChildFilter, "--gtest_also_run_disabled_tests"},
                            {.pipeInput = true, .quiet = true});
  ASSERT_NE(child, nullptr);
  const std::string payload(100000, 'x');
  EXPECT_TRUE(child->Write(payload.data(), payload.size()));
  child->CloseInput();
  EXPECT_EQ(child->Wait(), 0);
}

TEST(Process, KillEndsAChildThatWouldRunForever) {
  auto child = StartProcess({ExecutablePath(), kChildFilter, "--gtest_also_run_disabled_tests"}, {.pipeInput = true, .quiet = true});
  ASSERT_NE(child, nullptr);
  child->Kill();
  EXPECT_EQ(child->Wait(), -1);
}

TEST(Process, MissingProgramIsNull) {
  EXPECT_EQ(StartProcess({"velmo-no-such-program-xyz"}, {}), nullptr);
}

// Runs only as the child of the tests above: reads standard input to its end.
TEST(ProcessChild, DISABLED_ReadsStdinToTheEnd) {
  char buf[4096];
  while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
  }
}

}  // namespace
}  // namespace velmo
