/*
 * Checks that a wide Windows command line is split into UTF-8 arguments by the system's quoting
 * rules, and that the program's own name is left out of its arguments.
 */
#include "platform/win32/wide_command_line.h"

#include <gtest/gtest.h>

#include "platform/program_arguments.h"

namespace velmo {
namespace {

TEST(WideCommandLine, CyrillicAndCjkPathsArriveWholeAsUtf8) {
  const std::vector<std::string> args =
      SplitWideCommandLine(L"velmo.exe --pack \"\u0424\u0438\u043b\u044c\u043c \u6620\u753b\" out.velmo");
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1], "--pack");
  EXPECT_EQ(args[2], "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE6\x98\xA0\xE7\x94\xBB");  // "Фильм 映画"
  EXPECT_EQ(args[3], "out.velmo");
}

TEST(WideCommandLine, QuotesAndBackslashesFollowTheSystemsRules) {
  // Unescaped, the second argument ends in two backslashes and a quote: the pair becomes one
  // backslash and the quote still closes the argument, so x stays separate.
  const std::vector<std::string> args = SplitWideCommandLine(L"\"C:\\Program Files\\velmo.exe\" \"C:\\a b\\\\\" x");
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "C:\\Program Files\\velmo.exe");
  EXPECT_EQ(args[1], "C:\\a b\\");
  EXPECT_EQ(args[2], "x");
}

TEST(ProgramArguments, LeaveOutTheProgramsOwnName) {
  // The test runner's own command line: whatever it holds, its name is not among the arguments.
  char name[] = "velmo_tests_platform.exe";
  char* argv[] = {name, nullptr};
  // An empty list passes too.
  for (const std::string& arg : ProgramArguments(1, argv)) EXPECT_EQ(arg.find("velmo_tests_platform"), std::string::npos);
}

}  // namespace
}  // namespace velmo
