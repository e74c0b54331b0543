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

// The test binary as a child that writes a long marked text to its standard output.
const char* kWriterFilter = "--gtest_filter=ProcessChild.DISABLED_WritesMarkedTextToStdout";
constexpr std::size_t kMarkedBytes = 300000;  // more than any pipe buffers, so reading must keep up

TEST(Process, CapturesTheChildsStandardOutput) {
  auto child = StartProcess({ExecutablePath(), kWriterFilter, "--gtest_also_run_disabled_tests"},
                            {.quiet = true, .captureOutput = true});
  ASSERT_NE(child, nullptr);
  std::string out;
  EXPECT_TRUE(child->ReadOutput(out, std::size_t(1) << 24));
  EXPECT_EQ(child->Wait(), 0);
  // The test framework's own lines surround ours.
  const std::size_t begin = out.find("<<velmo-begin>>");
  const std::size_t end = out.find("<<velmo-end>>");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end - begin - 15, kMarkedBytes);
  EXPECT_EQ(out.find_first_not_of('z', begin + 15), end);
}

TEST(Process, OutputPastTheLimitIsCutAndReported) {
  auto child = StartProcess({ExecutablePath(), kWriterFilter, "--gtest_also_run_disabled_tests"},
                            {.quiet = true, .captureOutput = true});
  ASSERT_NE(child, nullptr);
  std::string out;
  EXPECT_FALSE(child->ReadOutput(out, 1000));
  EXPECT_EQ(out.size(), 1000u);
  // The child sees its output closed and ends rather than blocking forever.
  child->Wait();
}

TEST(Process, NothingToReadWithoutCapture) {
  auto child = StartProcess({ExecutablePath(), kWriterFilter, "--gtest_also_run_disabled_tests"}, {.quiet = true});
  ASSERT_NE(child, nullptr);
  std::string out = "stale";
  EXPECT_FALSE(child->ReadOutput(out, 100));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(child->Wait(), 0);
}

TEST(Process, MissingProgramIsNull) {
  EXPECT_EQ(StartProcess({"velmo-no-such-program-xyz"}, {}), nullptr);
}

// Runs only as the child of the capture tests: a marked run of 'z' on standard output.
TEST(ProcessChild, DISABLED_WritesMarkedTextToStdout) {
  std::fputs("<<velmo-begin>>", stdout);
  const std::string text(kMarkedBytes, 'z');
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputs("<<velmo-end>>\n", stdout);
  std::fflush(stdout);
}

// Runs only as the child of the tests above: reads standard input to its end.
TEST(ProcessChild, DISABLED_ReadsStdinToTheEnd) {
  char buf[4096];
  while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
  }
}

}  // namespace
}  // namespace velmo
