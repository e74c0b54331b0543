// The plug-in registry over fixture libraries built for each way of being refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "editor/plugin_host.h"
#include "editor/plugin_menus.h"
#include "platform/dynamic_library.h"
#include "platform/main_loop_wake.h"
#include "platform/paths.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

// Every log line a plug-in sends, so a test can see which inits and shutdowns ran, in order.
std::mutex g_pluginLogMutex;
std::vector<std::string> g_pluginLog;

PluginHostTable RecordingHost() {
  PluginHostTable host = MakePluginHostTable();
  host.log = [](const char* id, const char* text) {
    std::lock_guard<std::mutex> lock(g_pluginLogMutex);
    g_pluginLog.push_back(std::string(id) + " " + text);
  };
  return host;
}

std::string FixtureTree(const char* name) { return std::string(VELMO_TEST_PLUGINS) + PathSeparator() + name; }

struct LoadCase {
  const char* tree;
  std::int32_t loaded;
  bool shutdownRan;  // shut down at once after a successful init (table refused)
};

class PluginLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PluginLoadTest, TakesOrRefusesEachFixture) {
  const LoadCase& c = GetParam();
  g_pluginLog.clear();
  const PluginHostTable host = RecordingHost();
  PluginRegistry registry;
  EXPECT_EQ(registry.LoadAll(FixtureTree(c.tree), &host, false), c.loaded);
  EXPECT_EQ(registry.Count(), c.loaded);
  bool shutdown = false;
  for (const std::string& line : g_pluginLog) shutdown |= line.find(" shutdown") != std::string::npos;
  EXPECT_EQ(shutdown, c.shutdownRan);
  registry.UnloadAll();
  EXPECT_EQ(registry.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PluginLoadTest,
    ::testing::Values(LoadCase{"missing_export", 0, false},  // not a velmo plugin
                      LoadCase{"api6", 0, false},             // wants a newer host
                      LoadCase{"api4", 1, false},             // older versions are accepted
                      LoadCase{"wrong_folder", 0, false},     // an exporter among the effects
                      LoadCase{"init_fails", 0, false},       // no shutdown after a failed init
                      LoadCase{"null_table", 0, true},
                      LoadCase{"tiny_table", 0, true},        // size below 4
                      LoadCase{"short_effect", 0, true},      // 24 < 32: apply would be read past the table
                      LoadCase{"short_exporter", 0, true},    // 56 < 64
                      LoadCase{"null_apply", 0, true},        // a required operation is null
                      LoadCase{"no_such_tree", 0, false}));

// A file that is no library at all: one line naming the file and the system's reason, which on
// Windows is the bare error number (193: not a valid program).
TEST(PluginRegistry, AFileThatIsNoLibrarySaysWhyInOneLine) {
  const std::string name = "velmo-not-a-library-" + velmo::testing::RunToken() + DynamicLibraryExtension();
  const std::string path = TempFolder() + PathSeparator() + name;
  {
    std::ofstream junk(path, std::ios::binary);
    junk << "this is text, not a library";
  }
  const PluginHostTable host = RecordingHost();
  PluginRecord record;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(PluginRegistry::LoadOne(path, kPluginEffect, &host, record));
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
#if defined(_WIN32)
  EXPECT_EQ(err, "[plugin] " + name + ": LoadLibrary failed (193)\n");
#else
  EXPECT_EQ(err.rfind("[plugin] " + name + ": LoadLibrary failed (", 0), 0u) << err;
  EXPECT_EQ(err.find("LoadLibrary failed (LoadLibrary"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
#endif
}

TEST(PluginRegistry, SecondOfTwoEqualIdsIsShutDownAndTheFirstStays) {
  g_pluginLog.clear();
  const PluginHostTable host = RecordingHost();
  PluginRegistry registry;
  EXPECT_EQ(registry.LoadAll(FixtureTree("duplicate"), &host, false), 1);
  ASSERT_NE(registry.FindById("zav.sample_invert"), nullptr);
  EXPECT_EQ(g_pluginLog, (std::vector<std::string>{"zav.sample_invert init", "zav.sample_invert init",
                                             "zav.sample_invert shutdown"}));
}

TEST(PluginRegistry, CategoriesLoadInOrderServicesOnlyWhenAskedAndUnloadNewestFirst) {
  g_pluginLog.clear();
  const PluginHostTable host = RecordingHost();
  PluginRegistry registry;
  EXPECT_EQ(registry.LoadAll(FixtureTree("order"), &host, false), 2);
  ASSERT_EQ(registry.Count(), 2);
  EXPECT_EQ(registry.At(0)->id, "zav.first");
  EXPECT_EQ(registry.At(1)->id, "zav.second");
  EXPECT_EQ(registry.At(2), nullptr);
  EXPECT_EQ(registry.At(-1), nullptr);
  EXPECT_EQ(registry.ByCategory(kPluginExporter).size(), 1u);
  EXPECT_EQ(registry.FindById(nullptr), nullptr);
  EXPECT_EQ(registry.FindById("zav.firs"), nullptr);
  // The service fixture offers no table, so when it is scanned it is refused after its init.
  EXPECT_EQ(std::count(g_pluginLog.begin(), g_pluginLog.end(), "zav.service init"), 0);
  registry.UnloadAll();
  EXPECT_EQ(g_pluginLog.back(), "zav.first shutdown");
  EXPECT_EQ(g_pluginLog[g_pluginLog.size() - 2], "zav.second shutdown");

  g_pluginLog.clear();
  PluginRegistry withServices;
  EXPECT_EQ(withServices.LoadAll(FixtureTree("order"), &host, true), 2);
  EXPECT_EQ(std::count(g_pluginLog.begin(), g_pluginLog.end(), "zav.service init"), 1);
}

TEST(PluginMenus, ExporterEntriesCarryExtensionsAndOptions) {
  const PluginHostTable host = RecordingHost();
  PluginRegistry registry;
  ASSERT_EQ(registry.LoadAll(FixtureTree("order"), &host, false), 2);
  PluginMenus menus;
  BuildPluginMenus(registry, menus);
  ASSERT_EQ(menus.effectEntries.size(), 1u);
  ASSERT_EQ(menus.exporterEntries.size(), 1u);
  EXPECT_EQ(menus.effectEntries[0].extensions, "");
  EXPECT_EQ(menus.exporterEntries[0].extensions, "fix");
  EXPECT_EQ(menus.exporterEntries[0].optionCount, 1);
  EXPECT_NE(menus.exporterEntries[0].options, nullptr);
  EXPECT_FALSE(menus.importerAvailable);
}

// The loader lines and --doctor list plug-ins by display name: the video importer and the video
// exporter must read as two different things there.
TEST(PluginRegistry, TheVideoImporterAndExporterHaveTheirOwnNames) {
  const PluginHostTable host = MakePluginHostTable();
  PluginRecord exporter, importer;
  ASSERT_TRUE(PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, exporter));
  ASSERT_TRUE(PluginRegistry::LoadOne(VELMO_VIDIN, kPluginImporter, &host, importer));
  EXPECT_EQ(exporter.name, "Video (ffmpeg)");
  EXPECT_EQ(importer.name, "Video import (ffmpeg)");
  for (PluginRecord* r : {&exporter, &importer}) {
    reinterpret_cast<VelmoPluginShutdownFn>(FindExport(r->library, kExportShutdown))();
    UnloadDynamicLibrary(r->library);
  }
}

TEST(PluginMenus, SplitDropsEmptyPieces) {
  EXPECT_EQ(SplitSemicolons("a;;b;"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitSemicolons(nullptr).empty());
}

TEST(PluginHostProgress, StoresTheFractionAndAnswersZeroOnceCancelled) {
  EXPECT_EQ(PluginHostProgress(nullptr, 0.5f), 1);
  PluginCallJob job;
  EXPECT_EQ(PluginHostProgress(&job, 0.25f), 1);
  EXPECT_EQ(job.Progress(), 0.25f);
  job.cancel.store(1);
  EXPECT_EQ(PluginHostProgress(&job, 0.75f), 0);
  EXPECT_EQ(job.Progress(), 0.75f);
}

// A plug-in built before the tables grew a watch ends its table where watch would begin: the
// host must not read past it, and a session is watched only through a table that has one.
void WatchFixture(void* handle, PluginStopAsked stopAsked, void* context) {
  *static_cast<std::int32_t*>(handle) = stopAsked(context);
}

TEST(PluginSessionWatch, IsReadOnlyFromATableThatReachesIt) {
  struct Case {
    std::uint32_t exporterSize, importerSize;
    std::uint8_t cancel;
    std::int32_t answered;  // what the watch saw the stop answer; -1: never called
  };
  const Case cases[] = {
      {kExporterTableMinSize, kImporterTableMinSize, 1, -1},
      {sizeof(ExporterTable), sizeof(ImporterTable), 1, 1},
      {sizeof(ExporterTable), sizeof(ImporterTable), 0, 0},
  };
  for (const Case& c : cases) {
    ExporterTable exporter{};
    exporter.size = c.exporterSize;
    exporter.watch = &WatchFixture;
    ImporterTable importer{};
    importer.size = c.importerSize;
    importer.watch = &WatchFixture;
    const std::atomic<std::uint8_t> cancel{c.cancel};
    std::int32_t seenByExporter = -1, seenByImporter = -1;
    WatchPluginSession(&exporter, &seenByExporter, &cancel);
    WatchPluginSession(&importer, &seenByImporter, &cancel);
    EXPECT_EQ(seenByExporter, c.answered) << c.exporterSize;
    EXPECT_EQ(seenByImporter, c.answered) << c.importerSize;
  }
}

TEST(PluginHostTable, IsFilledAsThePluginsExpectIt) {
  const PluginHostTable t = MakePluginHostTable();
  EXPECT_EQ(t.size, 48u);  // the first 40 bytes as every host gives them, then the wake call
  EXPECT_EQ(t.apiVersion, 5u);
  EXPECT_TRUE(PluginHostHas(&t, offsetof(PluginHostTable, wake)));
  EXPECT_EQ(t.wake, &WakeMainLoop);
  PluginHostTable older = t;
  older.size = kPluginHostTableBaseSize;
  EXPECT_FALSE(PluginHostHas(&older, offsetof(PluginHostTable, wake))) << "an older host has no wake call";
  void* p = t.alloc(16);
  ASSERT_NE(p, nullptr);
  t.free(p);
  EXPECT_EQ(t.progress, &PluginHostProgress);
  EXPECT_FALSE(ExecutableFolder().empty());
}

}  // namespace
}  // namespace velmo
