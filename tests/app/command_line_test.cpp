#include "app/command_line.h"

#include <gtest/gtest.h>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

CommandLine Parse(std::vector<std::string> args) {
  return ParseCommandLine(args, [](std::string_view) { return true; });
}

TEST(CommandLine, DefaultsWithNoArguments) {
  const CommandLine cl = Parse({});
  EXPECT_TRUE(cl.flags.empty());
  EXPECT_EQ(cl.width, 1600);
  EXPECT_EQ(cl.height, 1000);
  EXPECT_FALSE(cl.demo);
  EXPECT_TRUE(cl.projectPath.empty());
  EXPECT_EQ(cl.screenshotPath, "velmo_ui.png");
  EXPECT_EQ(cl.roundtripPath, "") << "without a path the round trip runs in a folder of its own";
  EXPECT_EQ(cl.exportFolder, "export_test");
}

struct ParseCase {
  const char* what;
  std::vector<std::string> args;
  std::string project, unknown, screenshotPath, exportFolder, mp3Out, packFolder, packOut;
  int width, height;
  bool demo;
  std::size_t notes;
};

TEST(CommandLine, OptionTable) {
  const ParseCase cases[] = {
      {"screenshot keeps a project path", {"--screenshot", "film.velmo"},
       "film.velmo", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      // A name is read one way whatever the case of its letters: an extension says what a file is,
      // and on Windows "X.VELMO" and "x.velmo" are one file.
      {"screenshot keeps a project path in capitals", {"--screenshot", "X.VELMO"},
       "X.VELMO", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      {"screenshot keeps a project path in mixed case", {"--screenshot", "Walk.Velmo"},
       "Walk.Velmo", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      // A name ending in a separator names a folder, not a project file: the picture's writer
      // refuses it with what stands there.
      {"screenshot leaves a folder's name to the picture's writer", {"--screenshot", "walk.velmo/"},
       "", "", "walk.velmo/", "export_test", "", "", "", 1600, 1000, true, 0},
      {"screenshot takes a png in capitals", {"--screenshot", "SHOT.PNG"},
       "", "", "SHOT.PNG", "export_test", "", "", "", 1600, 1000, true, 0},
      {"screenshot takes a png", {"--screenshot", "shot.png"},
       "", "", "shot.png", "export_test", "", "", "", 1600, 1000, true, 0},
      {"screenshot alone opens the demo", {"--screenshot"},
       "", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, true, 0},
      {"size well formed", {"--size", "768x480"},
       "", "", "velmo_ui.png", "export_test", "", "", "", 768, 480, false, 0},
      {"size zero is ignored", {"--size", "0x480"},
       "0x480", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 1},
      {"size word becomes the project", {"--size", "film"},
       "film", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 1},
      {"size at the end", {"--size"},
       "", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 1},
      {"export folders are one variable", {"--recolorexport", "a", "--export", "b"},
       "", "", "velmo_ui.png", "b", "", "", "", 1600, 1000, false, 0},
      {"a dash argument is never an option value", {"--export", "-x"},
       "", "-x", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      {"optional value taken", {"--mp3test", "out.pcm"},
       "", "", "velmo_ui.png", "export_test", "out.pcm", "", "", 1600, 1000, false, 0},
      {"two bare paths", {"first.velmo", "second.velmo"},
       "first.velmo", "", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      {"first unknown wins", {"--nope", "--version", "--bogus"},
       "", "--nope", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
      {"pack folder and output", {"--pack", "dir", "out.velmo"},
       "", "", "velmo_ui.png", "export_test", "", "dir", "out.velmo", 1600, 1000, false, 0},
      {"pack folder only", {"--pack", "dir", "--seed"},
       "", "", "velmo_ui.png", "export_test", "", "dir", "", 1600, 1000, false, 0},
      {"options are case sensitive", {"--VERSION"},
       "", "--VERSION", "velmo_ui.png", "export_test", "", "", "", 1600, 1000, false, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandLine cl = Parse(c.args);
    EXPECT_EQ(cl.projectPath, c.project);
    EXPECT_EQ(cl.unknownOption, c.unknown);
    EXPECT_EQ(cl.screenshotPath, c.screenshotPath);
    EXPECT_EQ(cl.exportFolder, c.exportFolder);
    EXPECT_EQ(cl.mp3Out, c.mp3Out);
    EXPECT_EQ(cl.packFolder, c.packFolder);
    EXPECT_EQ(cl.packOut, c.packOut);
    EXPECT_EQ(cl.width, c.width);
    EXPECT_EQ(cl.height, c.height);
    EXPECT_EQ(cl.demo, c.demo);
    EXPECT_EQ(cl.notes.size(), c.notes);
  }
}

// A project is known by what stands there as well as by its name: one kept as "walk.bak", or an
// unpacked project's folder named anything, is the film to open, not the picture's path.
// The name alone says which argument is the project to open: a project kept under another name
// is still the picture's path, which the screenshot's writer then refuses as a project.
TEST(CommandLine, TheScreenshotsArgumentIsReadByItsNameAlone) {
  const testing::ScratchDir dir{"command-line"};
  const std::string folder = dir.File("unpacked");
  ASSERT_TRUE(MakeFolder(folder));
  ASSERT_TRUE(testing::WriteWhole(folder + PathSeparator() + "project.json", "{}"));
  const CommandLine unnamed = Parse({"--screenshot", folder});
  EXPECT_EQ(unnamed.screenshotPath, folder) << "left for the writer to refuse";
  EXPECT_TRUE(unnamed.projectPath.empty());
  const CommandLine named = Parse({"--screenshot", dir.File("walk.VeLmO")});
  EXPECT_EQ(named.projectPath, dir.File("walk.VeLmO"));
  EXPECT_EQ(named.screenshotPath, "velmo_ui.png");
  const CommandLine picture = Parse({"--screenshot", dir.File("shot.png")});
  EXPECT_EQ(picture.screenshotPath, dir.File("shot.png")) << "a new file's name is the picture's";
}

TEST(CommandLine, SizeMessageIsExact) {
  const CommandLine cl = Parse({"--size", "12"});
  ASSERT_EQ(cl.notes.size(), 1u);
  EXPECT_EQ(cl.notes[0], "--size wants WxH, e.g. --size 768x480 - ignoring");
}

TEST(CommandLine, OptionsThisBuildLacksAreUnknown) {
  const CommandLine cl =
      ParseCommandLine({"--structtest", "--version"}, [](std::string_view n) { return n == "--version"; });
  EXPECT_EQ(cl.unknownOption, "--structtest");
  EXPECT_TRUE(cl.Has("--version"));
}

}  // namespace
}  // namespace velmo
