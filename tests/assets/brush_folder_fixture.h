/*
 * Gives each test its own folder under the system's temporary directory, named after the test and
 * a clock stamp so that runs do not meet. SetUp makes only that folder: Root() names a "lib"
 * folder inside it that does not exist until WritePresetFile or the code under test creates it.
 * The static helpers read back what is on disk or in a loaded library.
 */
#pragma once
// A scratch brush-library folder per test, removed afterwards, with helpers to write and list
// the files a test cares about.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/brush_files.h"
#include "assets/brush_ini.h"
#include "assets/brush_library.h"

namespace velmo::testing {

class BrushFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("velmo_brushlib_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(stamp));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The error code form does not throw, so a file that cannot be removed does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Root() const { return PathToUtf8(dir_ / "lib"); }
  std::filesystem::path Presets() const { return dir_ / "lib" / "presets"; }
  std::filesystem::path At(const std::string& rel) const { return dir_ / rel; }
  std::string Scratch() const { return PathToUtf8(dir_ / "scratch"); }

  // A preset file in the presets folder with the given name line and radius.
  void WritePresetFile(const std::string& fileName, const std::string& name, float radius = 8) {
    std::filesystem::create_directories(Presets());
    BrushPreset p;
    p.name = name;
    p.radius = radius;
    // ASSERT leaves only this helper; the calling test runs on after a failure.
    ASSERT_EQ(WriteBrushIni(PathToUtf8(Presets() / fileName), p), 0);
  }

  // File names of a folder, sorted.
  static std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that does not exist sets ec and gives an empty list. Directory order is
    // unspecified, hence the sort.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      names.push_back(PathToUtf8(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Slurp(const std::filesystem::path& file) {
    // Binary mode keeps the line ends as they are on disk, so files can be compared byte for byte.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string NameIn(const std::filesystem::path& file) {
    BrushPreset p;
    // The marker text makes a failed parse show up in a comparison instead of passing as an empty
    // name.
    if (ParseBrushIni(PathToUtf8(file), p) != 0) return "<unreadable>";
    return p.name;
  }

  static std::vector<std::string> Names(const BrushLibrary& lib) {
    std::vector<std::string> names;
    for (const BrushPreset& p : lib.presets) names.push_back(p.name);
    return names;
  }

  std::filesystem::path dir_;
};

}  // namespace velmo::testing
