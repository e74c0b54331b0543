// A service plug-in left running when the program exits without stopping it (Xlib's exit on an
// X error, a library's exit(1), a signal handler's) must let the exit finish: a static of the
// plug-in still holding a joinable thread would abort the program on its way out instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/bridge.h"
#include "editor/plugin_host.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

TEST(ServiceExit, AnExitThatSkipsTheServicesStopEndsWithItsOwnStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::ScratchDir dir("service-exit");
  const std::string socket = dir.path() + "/bridge.sock";
  const std::string log = dir.path() + "/bridge.txt";
  EXPECT_EXIT(
      {
        setenv("VELMO_BRIDGE_SOCKET", socket.c_str(), 1);
        SetBridgeLogPath(log);
        // Never destroyed: what matters is what the plug-in's own statics do at exit.
        PluginHostTable* host = new PluginHostTable(MakePluginHostTable());
        auto* registry = new PluginRegistry;
        auto* bridge = new Bridge;
        if (registry->LoadAll(VELMO_PLUGINS_DIR, host, true) < 1) std::_Exit(3);
        if (!bridge->Start(*registry, [](const std::string&) { return std::string("ok\n"); })) std::_Exit(4);
        bridge->Poll();  // the watcher now sleeps on the socket
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace velmo
