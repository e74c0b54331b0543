#include "app/seed_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "paint/brush_files.h"
#include "paint/brush_library.h"

namespace velmo {
namespace {

class SeedModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmo_seed_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(SeedModeTest, InstallsTheBuiltinsAndReportsTheCount) {
  const std::string folder = PathToUtf8(dir_ / "brushes");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedBrushFolder(folder), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[seed] " + folder + " - 15 presets\n");
}

TEST_F(SeedModeTest, LeavesTheUsersTuningAlone) {
  const std::string folder = PathToUtf8(dir_ / "brushes");
  ASSERT_EQ(BrushLibrary::InstallDefaults(folder, false), 0);
  BrushLibrary lib;
  lib.Load(folder);
  lib.presets[0].radius = 99;
  ASSERT_EQ(lib.SavePreset(0), 0);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedBrushFolder(folder), 0);
  ::testing::internal::GetCapturedStdout();
  lib.Load(folder);
  EXPECT_EQ(lib.Count(), 15);
  EXPECT_EQ(lib.presets[0].radius, 99.0f);
}

TEST_F(SeedModeTest, FailsWhenNoPresetCanBeHad) {
  std::ofstream(dir_ / "brushes") << "a file, not a folder";
  const std::string folder = PathToUtf8(dir_ / "brushes");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedBrushFolder(folder), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[seed] " + folder + " - 0 presets\n");
}

}  // namespace
}  // namespace velmo
