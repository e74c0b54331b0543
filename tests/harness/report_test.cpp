/*
 * Pins the console report's exact wording, spacing and return values by capturing stdout and
 * comparing it whole, so one changed space fails.
 */
#include "harness/report.h"

#include <gtest/gtest.h>

namespace velmo::harness {
namespace {

TEST(Report, ChecksCountFailuresAndPadLabels) {
  ::testing::internal::CaptureStdout();
  // Labels pad to 12 and one space follows: "short" gets 7 + 1 spaces, while the 26-character
  // label is kept whole with just the one.
  Checks check(12);
  PrintTitle("bucket gap-closing");
  check(true, "short");
  check(false, "a label longer than twelve");
  // A skip pads to its own wider column, not the 12 above, and stays out of the failure count,
  // which ends at 2.
  PrintSkip("ffmpeg", "ffmpeg.exe not found on PATH");
  check(false, "again");
  const int result = PrintSummary("bucket gap-closing", check.failures());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Velmo - bucket gap-closing\n"
            "  short        PASS\n"
            "  a label longer than twelve FAIL\n"
            "  ffmpeg             SKIP - ffmpeg.exe not found on PATH\n"
            "  again        FAIL\n"
            "bucket gap-closing - 2 FAILED.\n");
  // Two failures still give 1: the result is a status, not the count.
  EXPECT_EQ(result, 1);
}

TEST(Report, SummariesWhenEverythingPasses) {
  ::testing::internal::CaptureStdout();
  PrintTitle("autosave contract", true);
  EXPECT_EQ(PrintSummary("trace", 0), 0);
  EXPECT_EQ(PrintCountSummary("the net holds", 0), 0);
  // With failures the line gives the count and drops the name.
  EXPECT_EQ(PrintCountSummary("the net holds", 3), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Velmo - autosave contract\n"
            "------------------------------------------------\n"
            "trace - all checks pass.\n"
            "the net holds - all checks pass.\n"
            "3 check(s) FAILED\n");
}

}  // namespace
}  // namespace velmo::harness
