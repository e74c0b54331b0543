#include "harness/main_entry.h"

#include <gtest/gtest.h>

#include <regex>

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
            "       a bare path opens a project; the flags are the strcmp chain in main().\n");
}

TEST(Main, EveryOfferedModeIsAParsedOption) {
  for (const Mode& m : Modes()) {
    bool known = false;
    for (const OptionSpec& o : AllOptions()) known = known || std::string(o.name) == m.flag;
    EXPECT_TRUE(known) << m.flag;
  }
}

}  // namespace
}  // namespace velmo
