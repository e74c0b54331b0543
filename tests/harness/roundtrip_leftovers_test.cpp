// The round trip takes away what it wrote when it ends, and only that: a project saved over one
// of its names while it ran (the editor's Save As answered at that moment) stays, and is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/output_folder.h"
#include "harness/roundtrip_test.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// The user's save lands while the round trip runs: as the round trip begins to write one of its
// files (`when`: a part of that temporary's name), a whole new file is renamed over one of its names.
struct SavedMeanwhile {
  const char* name;
  const char* when;   // the round trip's write under way
  const char* saved;  // the name the user's save lands on, after the path
  int status;         // the round trip's
  const char* words;  // what it says of the user's file, after "[harness] "
};

const SavedMeanwhile kSavedMeanwhile[] = {
    // Before the film is written: the round trip's save must not replace it.
    {"before_its_first_save", "S.velmo.", "", 1, "Couldn't write "},
    // After each was written, while its last file is: its cleanup must not remove it.
    {"the_film_at_the_end", "S.velmo.purge", "", 0, "Left "},
    {"its_folder_copy_at_the_end", "S.velmo.purge", ".unpacked", 0, "Left "},
};

class RoundTripWhileTheUserSaves : public ::testing::TestWithParam<SavedMeanwhile> {};

TEST_P(RoundTripWhileTheUserSaves, LeavesTheUsersFileAndNamesIt) {
  const SavedMeanwhile& c = GetParam();
  const testing::ScratchDir dir("roundtrip-leftovers");
  const std::string path = dir.File("S.velmo");
  const std::string saved = path + c.saved;
  bool landed = false;
  SetTemporaryMadeHookForTests([&](const std::string& temporary) {
    if (landed || FileNameOf(temporary).rfind(c.when, 0) != 0) return;
    landed = true;
    ASSERT_TRUE(testing::WriteWhole(dir.File("user.tmp"), "the user's drawing"));
    std::error_code ec;
    std::filesystem::rename(dir.File("user.tmp"), saved, ec);
    ASSERT_FALSE(ec) << ec.message();
  });
  ::testing::internal::CaptureStdout();
  const int status = harness::RunRoundTripTest(path);
  const std::string out = ::testing::internal::GetCapturedStdout();
  SetTemporaryMadeHookForTests({});
  ASSERT_TRUE(landed) << out;
  EXPECT_EQ(status, c.status) << out;
  EXPECT_EQ(testing::ReadWhole(saved), "the user's drawing") << out;
  EXPECT_NE(out.find(std::string("[harness] ") + c.words + saved + ": "), std::string::npos) << out;
  // Everything else the run wrote is gone.
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(dir.path(), names));
  EXPECT_EQ(names, std::vector<std::string>{FileNameOf(saved)}) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTripWhileTheUserSaves, ::testing::ValuesIn(kSavedMeanwhile),
                         [](const ::testing::TestParamInfo<SavedMeanwhile>& info) { return std::string(info.param.name); });

// A failed mode's output folder: what the run wrote goes, a file saved over one of its names
// meanwhile stays and is named, in a folder the run made and in one that stood before.
TEST(OutputFolderOfAFailedRun, LeavesAFileSavedOverOneOfItsNames) {
  for (const bool stood : {false, true}) {
    SCOPED_TRACE(stood ? "the folder stood before" : "the run made the folder");
    const testing::ScratchDir dir("output-folder");
    const std::string folder = dir.File("out");
    if (stood) {
      ASSERT_TRUE(MakeFolder(folder));
    }
    ::testing::internal::CaptureStdout();
    int result = 1;
    {
      harness::OutputFolder output;
      ASSERT_TRUE(output.Ready(folder));
      ASSERT_TRUE(WriteWholeFile(folder + "/frame.png", "the run's").ok());
      ASSERT_TRUE(WriteWholeFile(folder + "/palette.vpal", "the run's").ok());
      ASSERT_TRUE(testing::WriteWhole(folder + "/user.tmp", "the user's"));
      std::error_code ec;
      std::filesystem::rename(folder + "/user.tmp", folder + "/palette.vpal", ec);
      ASSERT_FALSE(ec);
      result = output.Finish(1);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(testing::ReadWhole(folder + "/palette.vpal"), "the user's") << out;
    EXPECT_EQ(QueryPath(folder + "/frame.png"), PathKind::kMissing) << out;
    EXPECT_NE(out.find("[harness] Left " + folder + PathSeparator() + "palette.vpal: it changed after this run wrote it"),
              std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace velmo
