#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"
#include "tests/platform/lingering_child.h"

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

// A child ends with the process that started it, however that one ends: here it is killed
// outright, with no time to end anything itself. The test binary is all three: this test, a
// middle process that starts a child and waits, and that child, which writes its id and lingers.
TEST(Process, AChildEndsWithTheProcessThatStartedItEvenWhenThatOneIsKilled) {
  const std::string idFile = TempFolder() + PathSeparator() + "velmo-linger-" + testing::RunToken() + ".id";
  static_cast<void>(std::remove(idFile.c_str()));
  testing::SetVariable(testing::kLingerIdFileVariable, idFile);
  auto middle = StartProcess({ExecutablePath(), "--gtest_filter=ProcessChild.DISABLED_StartsALingeringChildAndWaits",
                              "--gtest_also_run_disabled_tests"},
                             {.pipeInput = true, .quiet = true});
  ASSERT_NE(middle, nullptr);
  long id = 0;
  ASSERT_TRUE(testing::WaitUntil([&] { return testing::ReadIdFile(idFile, id); })) << "the child never started";
  middle->Kill();
  EXPECT_EQ(middle->Wait(), -1);
  const bool gone = testing::WaitUntil([&] { return testing::ProcessGone(id); });
  EXPECT_TRUE(gone) << "the child " << id << " outlived the process that started it";
  if (!gone) testing::EndProcess(id);
  static_cast<void>(std::remove(idFile.c_str()));
}

// Runs only as the middle process above: starts the lingering child, then reads its input, which
// ends only when it is killed.
TEST(ProcessChild, DISABLED_StartsALingeringChildAndWaits) {
  auto child = StartProcess({ExecutablePath(), "--gtest_filter=ProcessChild.DISABLED_WritesItsIdAndLingers",
                             "--gtest_also_run_disabled_tests"},
                            {.quiet = true});
  ASSERT_NE(child, nullptr);
  char buf[256];
  while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
  }
}

// Runs only as the lingering child.
TEST(ProcessChild, DISABLED_WritesItsIdAndLingers) {
  const char* file = std::getenv(testing::kLingerIdFileVariable);
  ASSERT_NE(file, nullptr);
  testing::WriteIdAndLinger(file);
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
