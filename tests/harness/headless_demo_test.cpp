/*
 * Runs the demo inside the test process, captures what it prints and checks the text. RunAndSplit
 * does the capturing, and FrameLines narrows its result to the timeline rows. Matching depends on
 * exact wording and column padding, so a change to the demo's print format has to be carried over
 * here.
 */
#include "harness/headless_demo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmo::harness {
namespace {

// The demo's return value comes back through result. getline drops the newline and adds no empty
// entry after a final one, so back() is the last line printed.
std::vector<std::string> RunAndSplit(int& result) {
  ::testing::internal::CaptureStdout();
  result = RunHeadlessDemo();
  std::istringstream in(::testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// rfind with position 0 matches only at the start, so the "camera at frame 6" line is not taken
// for a frame row.
std::vector<std::string> FrameLines(const std::vector<std::string>& lines) {
  std::vector<std::string> frames;
  for (const std::string& l : lines)
    if (l.rfind("  frame ", 0) == 0) frames.push_back(l);
  return frames;
}

TEST(HeadlessDemo, PrintsTheFilmAndSucceeds) {
  int result = -1;
  const auto lines = RunAndSplit(result);
  EXPECT_EQ(result, 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Velmo - headless demo");
  EXPECT_EQ(lines[1], std::string(48, '-'));
  EXPECT_EQ(lines[2], "document: 512x512, 12 fps, 2 cuts, 19 frames assembled");
  EXPECT_EQ(lines.back(), "ok.");
}

TEST(HeadlessDemo, TheBuiltInBackEndIsTheOnlyActiveReadyOne) {
  int result = -1;
  const auto lines = RunAndSplit(result);
  std::vector<std::string> backends;
  for (const std::string& l : lines)
    if (l.rfind("  [", 0) == 0) backends.push_back(l);
  // The filter takes active and inactive rows alike, so a single row that carries the star leaves
  // no other back end listed.
  ASSERT_EQ(backends.size(), 1u);
  EXPECT_EQ(backends[0].rfind("  [*] ", 0), 0u);
  EXPECT_NE(backends[0].find(" ready "), std::string::npos);
  EXPECT_NE(backends[0].find("inbetween=yes"), std::string::npos);
}

struct FrameCase {
  int index;
  const char* cut;  // "SC 01:6 " and so on
  const char* marker;
  const char* cel;
};
class HeadlessFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(HeadlessFrameTest, MarksKeysHoldsAndEmptyFrames) {
  int result = -1;
  const auto frames = FrameLines(RunAndSplit(result));
  ASSERT_EQ(frames.size(), 19u);
  const FrameCase& c = GetParam();
  const std::string& line = frames[std::size_t(c.index)];
  EXPECT_NE(line.find(std::string(c.cut) + " " + c.marker + " cel=" + c.cel), std::string::npos) << line;
}
// Frames 0 to 12 belong to SC 01 and 13 to 18 to SC 02, 13 + 6 = 19, so index 13 is frame 0 of the
// second cut. The trailing spaces are part of the match.
INSTANTIATE_TEST_SUITE_P(Timeline, HeadlessFrameTest,
                         ::testing::Values(FrameCase{0, "SC 01:0 ", "KEY ", "0  "},
                                           FrameCase{1, "SC 01:1 ", "--- ", "-1 "},
                                           FrameCase{6, "SC 01:6 ", "KEY ", "2  "},
                                           FrameCase{7, "SC 01:7 ", "--- ", "-1 "},
                                           FrameCase{12, "SC 01:12", "KEY ", "1  "},
                                           FrameCase{13, "SC 02:0 ", "KEY ", "1  "},
                                           FrameCase{14, "SC 02:1 ", "--- ", "-1 "},
                                           FrameCase{18, "SC 02:5 ", "--- ", "-1 "}));

TEST(HeadlessDemo, TheCameraLiesBetweenItsTwoKeys) {
  int result = -1;
  const auto lines = RunAndSplit(result);
  // The view is centred in the 512x512 document: 64 + 384 + 64 = 512.
  bool found = false;
  for (const std::string& l : lines)
    if (l == "camera at frame 6: 64,64 384x384 (tweened between 2 keys)") found = true;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmo::harness
