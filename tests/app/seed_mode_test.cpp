/*
 * Seeds brush folders with the built-in presets and checks the exit code, the "[seed]" line on
 * stdout and what is left on disk. The fixture gives a test its own scratch folder. The tests
 * prepare a brush folder there or on a full disk, record file bytes or a list of paths, run the
 * seed, then compare. Most call SeedBrushFolder directly between the start and end of an output
 * capture; one runs a copy of the program as a child process instead.
 */
#include "app/seed_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/brush_files.h"
#include "assets/brush_library.h"
#include "assets/builtin_brushes.h"
#include "platform/process.h"
#include "tests/io/unwritable_place.h"

namespace velmo {
namespace {

class SeedModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name plus a clock count keeps repeated or parallel runs out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmo_seed_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // A parameterised test's name holds a slash, as in
    // "IntoAProjectIsRefused/brushes_into_a_subfolder", so the path can be two new levels deep and
    // needs the call that creates parents too.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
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

// Reads in binary so that comparisons see the exact bytes, with no newline translation. A file
// that can't be opened gives an empty string, which is why the user's files are asserted non-empty
// before the seed.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SeedModeTest, RestoresTheBuiltinsAndLeavesTheUsersOwnPresetsAlone) {
  const std::string folder = PathToUtf8(dir_ / "brushes");
  const std::string stock = PathToUtf8(dir_ / "stock");
  ASSERT_EQ(BrushLibrary::InstallDefaults(folder, false), kOk);
  // An untouched second installation, used below as the reference for the built-in files' bytes.
  ASSERT_EQ(BrushLibrary::InstallDefaults(stock, false), kOk);
  BrushLibrary lib;
  ASSERT_EQ(lib.Load(folder), kOk);
  // The edits go by index, so the name is asserted first: a reordered built-in table then stops
  // the test here instead of changing another preset.
  ASSERT_EQ(lib.presets[0].name, "Ink Pen");
  lib.presets[0].radius = 99;
  lib.presets[0].hardness = 0.9f;
  ASSERT_EQ(lib.SavePreset(0), kOk);
  ASSERT_EQ(lib.presets[11].name, "Watercolor");
  lib.presets[11].opacity = 0.25f;
  ASSERT_EQ(lib.SavePreset(11), kOk);
  // The user's own presets: one of a fresh name, one copied from a built-in and tuned.
  BrushPreset mine;
  mine.name = "Mine";
  mine.radius = 3;
  ASSERT_GE(lib.AddPreset(mine), 0);
  // Copied after the edit above, so it carries radius 99. The seed must put "Ink Pen" back to 7
  // while this copy keeps its 99.
  BrushPreset tunedCopy = lib.presets[0];
  tunedCopy.name = "Ink Pen (mine)";
  ASSERT_GE(lib.AddPreset(tunedCopy), 0);
  const std::filesystem::path presets = dir_ / "brushes" / "presets";
  const std::string mineBytes = ReadFile(presets / "160 Mine.ini");
  const std::string copyBytes = ReadFile(presets / "170 Ink Pen (mine).ini");
  ASSERT_FALSE(mineBytes.empty());
  ASSERT_FALSE(copyBytes.empty());

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedBrushFolder(folder), 0);
  // 15 built-ins plus the user's 2 make 17: the count covers the whole folder, not just what was
  // restored.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[seed] " + folder + " - 17 presets\n");

  // Every built-in file holds exactly what a fresh installation writes.
  for (const BuiltinBrush& b : BuiltinBrushes())
    EXPECT_EQ(ReadFile(presets / b.fileName), ReadFile(dir_ / "stock" / "presets" / b.fileName)) << b.fileName;
  EXPECT_EQ(ReadFile(presets / "160 Mine.ini"), mineBytes);
  EXPECT_EQ(ReadFile(presets / "170 Ink Pen (mine).ini"), copyBytes);
  BrushLibrary after;
  ASSERT_EQ(after.Load(folder), kOk);
  ASSERT_EQ(after.Count(), 17);
  EXPECT_EQ(after.presets[0].radius, 7.0f);
  EXPECT_FLOAT_EQ(after.presets[11].opacity, 0.85f);
  EXPECT_EQ(after.presets[15].name, "Mine");
  EXPECT_EQ(after.presets[16].name, "Ink Pen (mine)");
  EXPECT_EQ(after.presets[16].radius, 99.0f);
}

// `velmo --seed` as users run it: the brush folder sits beside the executable, so a copy of the
// program in the scratch folder seeds a folder of the test's own.
TEST_F(SeedModeTest, TheSeedSwitchRestoresStockBesideTheProgram) {
  // Keeps the program's own file name, including any extension the platform needs to run it.
  const std::filesystem::path exe = dir_ / std::filesystem::path(VELMO_EXE).filename();
  std::error_code ec;
  std::filesystem::copy_file(VELMO_EXE, exe, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string folder = PathToUtf8(dir_ / "brushes");
  ASSERT_EQ(BrushLibrary::InstallDefaults(folder, false), kOk);
  BrushLibrary lib;
  ASSERT_EQ(lib.Load(folder), kOk);
  lib.presets[3].radius = 77;  // Marker
  ASSERT_EQ(lib.SavePreset(3), kOk);
  BrushPreset mine;
  mine.name = "Mine";
  mine.radius = 3;
  ASSERT_GE(lib.AddPreset(mine), 0);

  auto child = StartProcess({PathToUtf8(exe), "--seed"}, ProcessOptions{false, true});
  ASSERT_NE(child, nullptr);
  // The folder may be loaded only once the child has ended; before that the restore could be half
  // done.
  EXPECT_EQ(child->Wait(), 0);
  BrushLibrary after;
  ASSERT_EQ(after.Load(folder), kOk);
  // 15 built-ins and "Mine". Marker's radius must be back from 77 to 14.
  ASSERT_EQ(after.Count(), 16);
  EXPECT_EQ(after.presets[3].name, "Marker");
  EXPECT_EQ(after.presets[3].radius, 14.0f);
  EXPECT_EQ(after.presets[15].name, "Mine");
  EXPECT_EQ(after.presets[15].radius, 3.0f);
}

TEST_F(SeedModeTest, FailsWhenNoPresetCanBeHad) {
  // A plain file takes the folder's name, so no directory can be made there. The temporary stream
  // closes at the end of this statement, before the seed runs.
  std::ofstream(dir_ / "brushes") << "a file, not a folder";
  const std::string folder = PathToUtf8(dir_ / "brushes");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedBrushFolder(folder), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[seed] " + folder + " - 0 presets\n");
}

// Everything under `folder`, as paths relative to it, sorted.
std::vector<std::string> Tree(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go to `ec` instead of being thrown and end the walk, so a folder that doesn't exist
  // gives an empty list.
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().lexically_relative(folder).generic_string());
  // Directory iteration has no specified order; without sorting, two equal trees could compare as
  // different.
  std::sort(names.begin(), names.end());
  return names;
}

// A seed on a full disk fails and leaves nothing it made (no presets, tips or textures folder); a
// brush folder that stood before keeps what it held and nothing more.
TEST_F(SeedModeTest, OnAFullDiskLeavesNothingItMade) {
  for (const bool stood : {false, true}) {
    SCOPED_TRACE(stood ? "a brush folder stood before" : "nothing stood before");
    testing::UnwritablePlace place(testing::Unwritable::kFullDisk, "brushes");
    if (!place.Skipped().empty()) GTEST_SKIP() << place.Skipped();
    const std::filesystem::path disk = std::filesystem::path(place.Target()).parent_path();
    if (stood) {
      // The disk is already full, so the filler must go to make room for the user's preset; it is
      // then written again to use up what remains.
      std::filesystem::remove(disk / "filler");
      std::filesystem::create_directories(disk / "brushes" / "presets");
      std::ofstream(disk / "brushes" / "presets" / "160 Mine.ini") << "[brush]\nname=Mine\n";
      std::ofstream filler(disk / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      // Writes 4096-byte blocks until one fails. The flush pushes each block out of the stream's
      // buffer, so the full disk shows up in the loop condition.
      while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
      }
    }
    // Taken after the setup, so the filler and the user's preset count as things that must remain.
    const std::vector<std::string> before = Tree(disk);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SeedBrushFolder(place.Target()), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Tree(disk), before) << out;
  }
}

// A brush folder that leads into a project through a link (the folder itself, or one of the
// subfolders the seed writes into) is refused as every writing mode refuses a project: nothing of
// the seed's lands in the project, and the run ends with 1.
struct LinkedIntoProject {
  // Becomes the test's name suffix, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* link;    // made under the scratch folder
  const char* leadsTo; // under the project folder ("" for the project folder itself)
};

class SeedThroughALink : public SeedModeTest, public ::testing::WithParamInterface<LinkedIntoProject> {};

TEST_P(SeedThroughALink, IntoAProjectIsRefused) {
  const LinkedIntoProject& c = GetParam();
  const std::filesystem::path project = dir_ / "film";
  std::filesystem::create_directories(project / "cels");
  std::ofstream(project / "project.json") << "{}";
  // Appending an empty path would add a trailing separator, so the project folder is used as it
  // is.
  const std::filesystem::path target = std::string(c.leadsTo).empty() ? project : project / c.leadsTo;
  // A link such as "brushes/presets" needs a real parent folder, but when the link is "brushes"
  // itself, a folder there would occupy its name.
  if (std::string(c.link) != "brushes") std::filesystem::create_directories(dir_ / "brushes");
  std::error_code ec;
  std::filesystem::create_directory_symlink(target, dir_ / c.link, ec);
  // Creating links can need a privilege, as on Windows, so a refusal skips the test instead of
  // failing it.
  if (ec) GTEST_SKIP() << "no links here: " << ec.message();
  const std::vector<std::string> before = Tree(project);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SeedBrushFolder(PathToUtf8(dir_ / "brushes")), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Tree(project), before) << out << err;
  EXPECT_NE(err.find("Won't write"), std::string::npos) << err;
  EXPECT_NE(err.find("it is a Velmo project (or inside one)"), std::string::npos) << err;
}

// The rows vary where the link sits and how deep it leads: in the third, "brushes/presets" points
// to "film/cels" while "brushes" itself is a real folder.
INSTANTIATE_TEST_SUITE_P(Table, SeedThroughALink,
                         ::testing::Values(LinkedIntoProject{"brushes_into_a_subfolder", "brushes", "cels"},
                                           LinkedIntoProject{"brushes_is_the_project", "brushes", ""},
                                           LinkedIntoProject{"presets_into_a_subfolder", "brushes/presets", "cels"},
                                           LinkedIntoProject{"textures_is_the_project", "brushes/textures", ""}),
                         [](const ::testing::TestParamInfo<LinkedIntoProject>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo
