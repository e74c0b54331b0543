// A self-test run without a path works in a folder of its own: a file of the user's that happens
// to carry the name the test uses, in the folder the program was started from, is left as it was,
// and nothing the test wrote stays in the system's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/brush_files.h"
#include "harness/blend_test.h"
#include "harness/roundtrip_test.h"
#include "harness/scratch_folder.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

struct OwnFolderCase {
  const char* name;
  const char* usersFile;  // the name the test writes, when run in the current folder
  std::function<int()> run;
};

const OwnFolderCase kOwnFolderCases[] = {
    {"blendtest", "blendtest.velmo", [] { return harness::RunBlendTest(); }},
    {"roundtrip", "roundtrip.velmo", [] { return harness::RunRoundTripTest(""); }},
};

// The process's current folder, set for one scope and given back after.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const std::string& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(PathFromUtf8(folder));
  }
  ~CurrentFolderScope() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

 private:
  std::filesystem::path before_;
};

#if !defined(_WIN32)
// TMPDIR pointed at `folder` for one scope, so what a test leaves there can be seen.
class TempFolderScope {
 public:
  explicit TempFolderScope(const std::string& folder) {
    if (const char* t = std::getenv("TMPDIR")) {
      had_ = true;
      before_ = t;
    }
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderScope() {
    if (had_) setenv("TMPDIR", before_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  TempFolderScope(const TempFolderScope&) = delete;
  TempFolderScope& operator=(const TempFolderScope&) = delete;

 private:
  bool had_ = false;
  std::string before_;
};
#endif

class SelfTestInItsOwnFolder : public ::testing::TestWithParam<OwnFolderCase> {};

TEST_P(SelfTestInItsOwnFolder, LeavesTheUsersFileAndNothingBehind) {
  const OwnFolderCase& c = GetParam();
  const harness::ScratchFolder here("velmo-own-folder-here");
  const harness::ScratchFolder temp("velmo-own-folder-temp");
  ASSERT_FALSE(here.Path().empty() || temp.Path().empty());
  const std::string usersFile = here.File(c.usersFile);
  ASSERT_TRUE(testing::WriteWhole(usersFile, "the user's own film"));
  int status = -1;
  std::string out;
  {
    const CurrentFolderScope inHere(here.Path());
#if !defined(_WIN32)
    const TempFolderScope inTemp(temp.Path());
#endif
    ::testing::internal::CaptureStdout();
    status = c.run();
    out = ::testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(testing::ReadWhole(usersFile), "the user's own film");
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(here.Path(), names));
  EXPECT_EQ(names, std::vector<std::string>{c.usersFile});
#if !defined(_WIN32)
  ASSERT_TRUE(ListFolder(temp.Path(), names));
  EXPECT_TRUE(names.empty()) << names.size() << " left, the first " << (names.empty() ? "" : names[0]);
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, SelfTestInItsOwnFolder, ::testing::ValuesIn(kOwnFolderCases),
                         [](const ::testing::TestParamInfo<OwnFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
