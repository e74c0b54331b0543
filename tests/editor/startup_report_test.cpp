// The start-up report's lines and its plug-ins section.
#include "editor/startup_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/app/fake_renderer.h"

namespace velmo {
namespace {

std::string InstallTree(const char* name) { return std::string(VELMO_TEST_PLUGINS) + PathSeparator() + name; }

TEST(ReportLine, FormatsAndCutsLongLinesBetweenCharacters) {
  std::string out;
  AppendReportLine(out, "  %-14s %d-bit", "pointer size", 64);
  EXPECT_EQ(out, "  pointer size   64-bit\n");

  // 'a' then two-byte characters: a cut at byte 511 would fall inside one.
  std::string path = "a";
  for (int i = 0; i < 400; ++i) path += "\xC3\xA9";
  out.clear();
  AppendReportLine(out, "%s", path.c_str());
  ASSERT_EQ(out.back(), '\n');
  const std::string line = out.substr(0, out.size() - 1);
  EXPECT_EQ(line.size(), 511u);
  EXPECT_EQ(line, path.substr(0, 511));
  EXPECT_EQ(static_cast<unsigned char>(line.back()), 0xA9u);  // a whole character ends it

  path = "ab" + path.substr(1);
  out.clear();
  AppendReportLine(out, "%s", path.c_str());
  EXPECT_EQ(out.size() - 1, 510u);  // the character across byte 511 is left out whole
}

TEST(InstallSection, MissingFolderSaysWhatWillBeMissing) {
  std::string out;
  AppendInstallSection(out, InstallTree("no-such-tree"));
  EXPECT_EQ(out,
            "[install]\n"
            "  plugins        NO plugins folder beside the exe.\n"
            "                 Effects and the ffmpeg export will be missing.\n"
            "                 Copy the whole build folder, not just velmo.exe.\n");
}

TEST(InstallSection, ListsLoadedPluginsInLoadOrderWithoutServices) {
  std::string out;
  const std::string root = InstallTree("order");
  AppendInstallSection(out, root);
  EXPECT_EQ(out, "[install]\n"
                 "  plugins        2 loaded from " + root + "\n"
                 "                 zav.first\n"
                 "                 zav.second\n");
}

std::vector<std::string> g_installLog;

TEST(InstallSection, RunningPluginsAreListedNotLoadedAgain) {
  // A second load of a library already in use would call its init and shutdown again, and the
  // shutdown would leave the running plug-in without its host.
  PluginHostTable host = MakePluginHostTable();
  host.log = [](const char* id, const char* text) { g_installLog.push_back(std::string(id) + " " + text); };
  PluginRegistry registry;
  const std::string root = InstallTree("order");
  ASSERT_EQ(registry.LoadAll(root, &host, false), 2);
  g_installLog.clear();
  std::string out;
  AppendInstallSection(out, root, &registry);
  EXPECT_EQ(out, "[install]\n"
                 "  plugins        2 loaded from " + root + "\n"
                 "                 zav.first\n"
                 "                 zav.second\n");
  EXPECT_TRUE(g_installLog.empty()) << g_installLog.front();
  registry.UnloadAll();
  EXPECT_EQ(g_installLog, (std::vector<std::string>{"zav.second shutdown", "zav.first shutdown"}));
}

TEST(StartupReport, SectionsInOrderWithAVerdict) {
  // A running renderer: the report describes it and opens no window of its own.
  test::FakeRenderer renderer;
  std::string out;
  BuildStartupReport(out, &renderer);
  std::size_t at = 0;
  for (const char* part : {"Velmo - startup report\nbuilt ", "\n\n[system]\n  exe            ",
                           "  pointer size   64-bit\n", "\n\n[libraries]\n", "\n\n[graphics]\n",
                           "  VERDICT        the app is running here.\n", "\n[install]\n"}) {
    const std::size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << out;
    at = found;
  }
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");  // a blank line ends it
}

}  // namespace
}  // namespace velmo
