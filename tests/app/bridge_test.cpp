#include "app/bridge.h"
#include "io/read_file.h"
#include "tests/io/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(BridgeDispatch, RefusesWhatItCannotServe) {
  Bridge bridge;
  char out[8];
  EXPECT_EQ(BridgeDispatch(nullptr, "ping", out, 8), -1);
  EXPECT_EQ(BridgeDispatch(&bridge, "ping", out, 8), -1);  // no handler
  bridge.handler = [](const std::string&) { return std::string("ok\n"); };
  EXPECT_EQ(BridgeDispatch(&bridge, "ping", nullptr, 8), -1);
  EXPECT_EQ(BridgeDispatch(&bridge, "ping", out, 0), -1);
}

TEST(BridgeDispatch, ALongReplyIsCutNulEndedAndItsFullLengthAnswered) {
  Bridge bridge;
  std::string seen = "unset";
  bridge.handler = [&seen](const std::string& r) {
    seen = r;
    return std::string("0123456789\n");
  };
  char out[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(BridgeDispatch(&bridge, nullptr, out, 5), 11);
  EXPECT_EQ(seen, "");  // a missing request counts as empty
  EXPECT_STREQ(out, "0123");
  char one[1] = {'x'};
  EXPECT_EQ(BridgeDispatch(&bridge, "a", one, 1), 11);
  EXPECT_EQ(one[0], '\0');
}

TEST(BridgeStart, WithoutAServicePluginItSaysWhereItLookedAndStaysDown) {
  const std::string log = ::testing::TempDir() + "bridge-log-" + testing::RunToken() + ".txt";
  SetBridgeLogPath(log);
  PluginRegistry none;
  Bridge bridge;
  EXPECT_FALSE(bridge.Start(none, [](const std::string&) { return std::string(); }));
  EXPECT_FALSE(bridge.running);
  BridgeLog("[bridge] second line\n");
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("[bridge] no service plugin in ", 0), 0u);
  EXPECT_NE(text.str().find("services\n[bridge] second line\n"), std::string::npos);
  // A new run starts the file afresh.
  SetBridgeLogPath(log);
  BridgeLog("[bridge] fresh\n");
  std::ifstream again(log);
  std::stringstream fresh;
  fresh << again.rdbuf();
  EXPECT_EQ(fresh.str(), "[bridge] fresh\n");
  std::remove(log.c_str());
  SetBridgeLogPath("");
}

// The log goes beside the program, whatever its folder is called: a UTF-8 path is written as
// such on every system (on Windows the C library would read it in the ANSI code page).
TEST(BridgeLog, IsWrittenInAFolderWithANonAsciiName) {
  testing::ScratchDir scratch("bridge-log");
  const std::string folder = scratch.File("Фильм 映画");
  ASSERT_TRUE(MakeFolder(folder));
  const std::string log = folder + PathSeparator() + "velmo-bridge.txt";
  SetBridgeLogPath(log);
  BridgeLog("[bridge] first\n");
  BridgeLog("[bridge] second\n");
  SetBridgeLogPath("");
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(log, 1024, bytes), ReadFileResult::kOk);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[bridge] first\n[bridge] second\n");
}

}  // namespace
}  // namespace velmo
