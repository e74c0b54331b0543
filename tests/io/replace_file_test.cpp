/*
 * Checks that replacing a file's contents either puts the new bytes in place and leaves no
 * temporary beside them, or fails without creating anything. Both tests work in folders under the
 * system's temporary folder and clear them first, so remains of an earlier run cannot affect the
 * result.
 */
#include "io/replace_file.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmo {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ReplaceFile, ReplacesAnExistingFileAndLeavesNoTemporary) {
  const fs::path dir = fs::temp_directory_path() / ("velmo_replace_file_test_" + velmo::testing::RunToken());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "prefs.ini";
  // The unnamed stream closes at the end of this statement, so the old bytes are on file before
  // the replacement starts.
  std::ofstream(target, std::ios::binary) << "old";
  EXPECT_EQ(ReplaceFileContents(target.string(), "new contents"), ReplaceResult::kOk);
  EXPECT_EQ(Slurp(target), "new contents");
  EXPECT_FALSE(velmo::testing::TemporaryLeftBeside(target.string()));
  fs::remove_all(dir);
}

TEST(ReplaceFile, AFileThatCannotBeCreatedLeavesTheTargetAlone) {
  const fs::path dir = fs::temp_directory_path() / ("velmo_replace_file_missing_" + velmo::testing::RunToken());
  fs::remove_all(dir);
  EXPECT_EQ(ReplaceFileContents((dir / "sub" / "a.ini").string(), "x"), ReplaceResult::kCannotCreate);
  // The missing parent folders must not be created on the way to the failure.
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace velmo
