#include "harness/main_entry.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "harness/modes.h"
#include "app/product.h"

namespace velmo {
namespace {

struct MainRun {
  int code;
  std::string out, err;
};

MainRun RunMain(std::vector<std::string> args) {
  args.insert(args.begin(), "velmo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = Main(int(argv.size()), argv.data());
  return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

TEST(Main, VersionPrintsTheBuildLine) {
  const MainRun r = RunMain({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, BuildId() + "\n");
  EXPECT_TRUE(std::regex_match(BuildId(), std::regex(R"(Velmo BETA RELEASE - build 348 \([0-9a-f]{7}\))")));
  EXPECT_EQ(ProductTitle(), "Velmo BETA RELEASE - build 348");
}

TEST(Main, UnknownOptionBeatsEveryMode) {
  const MainRun r = RunMain({"--version", "--bogus"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "velmo: unknown option '--bogus'\n"
            "       'velmo --help' lists the options; a bare path opens a project.\n");
}

// The option names of the usage's option lines ("  --size WxH  ..."), each as often as it appears.
std::multiset<std::string> UsageOptions(const std::string& usage) {
  std::multiset<std::string> names;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    names.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  return names;
}

TEST(Main, HelpPrintsTheUsageAndNothingElse) {
  const MainRun help = RunMain({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: velmo", 0), 0u) << help.out;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"--version", "--help"}, {"--selftest", "-h"}, {"walk.velmo", "-h"}}) {
    const MainRun r = RunMain(args);
    EXPECT_EQ(r.code, 0) << args.front();
    EXPECT_EQ(r.out, help.out) << args.front();
  }
  // An unknown option still wins, and points at the usage.
  const MainRun both = RunMain({"--help", "--bogus"});
  EXPECT_EQ(both.code, 2);
  EXPECT_NE(both.err.find("--help"), std::string::npos);
}

// The usage has one line for each option the parser accepts, and none for anything else: an
// option added to the table gets its line, and one this build refuses is not offered.
TEST(Main, TheUsageListsExactlyTheAcceptedOptions) {
  const std::multiset<std::string> listed = UsageOptions(RunMain({"--help"}).out);
  std::multiset<std::string> accepted;
  for (const OptionSpec& o : AllOptions())
    if (ParseCommandLine({o.name}, OptionAvailable).unknownOption.empty()) accepted.insert(o.name);
  EXPECT_EQ(listed, accepted);
  EXPECT_EQ(listed.count("--help"), 1u);
  EXPECT_EQ(listed.count("-h"), 1u);
  EXPECT_EQ(listed.count("--size"), 1u);
}

TEST(Main, EveryOfferedModeIsAParsedOption) {
  for (const Mode& m : Modes()) {
    for (const char* flag : {m.flag, m.altFlag}) {
      if (flag == nullptr) continue;
      bool known = false;
      for (const OptionSpec& o : AllOptions()) known = known || std::string(o.name) == flag;
      EXPECT_TRUE(known) << flag;
    }
  }
  // And the other way: a console mode or self-test in the usage runs its mode, not the editor.
  for (const OptionSpec& o : AllOptions()) {
    if (o.kind == OptionKind::kEditor) continue;
    bool runs = false;
    for (const Mode& m : Modes()) runs = runs || o.name == std::string_view(m.flag) || (m.altFlag && o.name == std::string_view(m.altFlag));
    EXPECT_TRUE(runs) << o.name;
  }
}

}  // namespace
}  // namespace velmo
