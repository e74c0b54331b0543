// Check for Updates: the store's answer parsed for the newest build, and the check driven frame
// by frame through fixture updater plug-ins.
#include <gtest/gtest.h>

#include <string>

#include "editor/app_state.h"
#include "editor/plugin_menus.h"
#include "editor/update_check.h"
#include "platform/paths.h"

namespace velmo {
namespace {

struct ReplyCase {
  const char* text;
  UpdateReplyKind kind;
  std::int32_t build;
};

class UpdateReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// Digit runs are judged by length as well as value: 00000000001 is malformed although it equals 1,
// while 000000349 has nine digits and gives 349. In "velmo 1.2 build 351" the runs 1 and 2 lose to
// the later 351.
TEST_P(UpdateReplyTest, FindsTheLastPositiveRunOrRefuses) {
  const ReplyCase& c = GetParam();
  const UpdateReply reply = ParseUpdateReply(c.text);
  EXPECT_EQ(reply.kind, c.kind) << c.text;
  // The build number is compared for kBuild replies alone; the 0 in the other cases is a filler
  // that is not checked.
  if (c.kind == UpdateReplyKind::kBuild) {
    EXPECT_EQ(reply.build, c.build) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateReplyTest,
    ::testing::Values(ReplyCase{"build 348", UpdateReplyKind::kBuild, 348},
                      ReplyCase{"velmo 1.2 build 351", UpdateReplyKind::kBuild, 351},
                      ReplyCase{"351 is newest, 0", UpdateReplyKind::kBuild, 351},  // a final 0 is no build
                      ReplyCase{"999999999", UpdateReplyKind::kBuild, 999999999},   // nine digits: the most
                      ReplyCase{"build 000000349", UpdateReplyKind::kBuild, 349},
                      ReplyCase{"no number here", UpdateReplyKind::kNoBuild, 0},
                      ReplyCase{"", UpdateReplyKind::kNoBuild, 0},
                      ReplyCase{"0", UpdateReplyKind::kNoBuild, 0},
                      ReplyCase{"build 000", UpdateReplyKind::kNoBuild, 0},
                      // Malformed: a ten-digit run is refused whole, wherever it stands.
                      ReplyCase{"1234567890", UpdateReplyKind::kMalformed, 0},
                      ReplyCase{"build 351 serial 00000000001", UpdateReplyKind::kMalformed, 0},
                      ReplyCase{"99999999999999999999999999999999", UpdateReplyKind::kMalformed, 0}));

std::string UpdaterTree(const char* name) { return std::string(VELMO_TEST_PLUGINS) + PathSeparator() + name; }

// The application with the updater of one fixture tree loaded, as start-up would load it.
class UpdateCheckTest : public ::testing::Test {
 protected:
  // The order matters: the host table is filled before its address goes to the plug-ins, and the
  // menus are built from the registry once it is loaded. A failed assertion here leaves this
  // helper but does not by itself stop the calling test.
  void Load(const std::string& root) {
    app_.pluginHostTable = MakePluginHostTable();
    ASSERT_GE(app_.pluginRegistry.LoadAll(root, &app_.pluginHostTable, false), 1);
    BuildPluginMenus(app_.pluginRegistry, app_.pluginMenus);
  }
  UpdateCheckState& State() { return app_.requests.updateCheck; }
  void Request() { State().updateRequested = true; }

  AppState app_;
};

TEST_F(UpdateCheckTest, NewerBuildIsAnswered) {
  // The fixture updater answers a newer build.
  Load(UpdaterTree("updater_newer"));
  // A request just sets a flag. The next poll clears it and starts the check, and this updater
  // answers within that same poll.
  Request();
  PollUpdateCheck(app_);
  EXPECT_FALSE(State().updateRequested);
  EXPECT_TRUE(State().updaterAvailable);
  EXPECT_EQ(State().updateState, UpdateState::kAnswered);
  EXPECT_EQ(State().newestBuild, 349);
}

// An equal build ends in kAnswered just as a newer one does; newestBuild, 348 here against 349
// above, tells the two apart.
TEST_F(UpdateCheckTest, SameBuildIsAnswered) {
  Load(UpdaterTree("updater_same"));
  Request();
  PollUpdateCheck(app_);
  EXPECT_EQ(State().updateState, UpdateState::kAnswered);
  EXPECT_EQ(State().newestBuild, 348);
}

TEST_F(UpdateCheckTest, SlowCheckWaitsFrameByFrameAndCanBeRestarted) {
  Load(UpdaterTree("updater_slow"));
  Request();
  // Three polls leave the check running and the fourth gets the answer, so a slow updater is asked
  // again once a frame instead of being waited for inside one poll.
  for (int frame = 0; frame < 3; ++frame) {
    PollUpdateCheck(app_);
    EXPECT_EQ(State().updateState, UpdateState::kRunning) << "frame " << frame;
  }
  PollUpdateCheck(app_);
  EXPECT_EQ(State().updateState, UpdateState::kAnswered);
  EXPECT_EQ(State().newestBuild, 351);
  // A new request starts again from the answered state, waiting as before.
  Request();
  PollUpdateCheck(app_);
  EXPECT_EQ(State().updateState, UpdateState::kRunning);
  // Restarting clears the 351 of the earlier answer, so an old result cannot be taken for the new
  // one.
  EXPECT_EQ(State().newestBuild, 0);
}

TEST_F(UpdateCheckTest, FailuresCarryTheirReason) {
  struct Case {
    const char* tree;
    std::string message;
  };
  const Case cases[] = {
      {"updater_fails", "the store could not be reached"},
      {"updater_refuses", kUpdaterRefusedMessage},
      {"updater_malformed", kUpdateMalformedMessage},
  };
  for (const Case& c : cases) {
    // A fresh application for each tree, in place of app_, keeps the plug-ins and the state of one
    // failure out of the next. That is why the steps of Load are repeated here.
    AppState app;
    app.pluginHostTable = MakePluginHostTable();
    ASSERT_EQ(app.pluginRegistry.LoadAll(UpdaterTree(c.tree), &app.pluginHostTable, false), 1) << c.tree;
    BuildPluginMenus(app.pluginRegistry, app.pluginMenus);
    app.requests.updateCheck.updateRequested = true;
    PollUpdateCheck(app);
    EXPECT_EQ(app.requests.updateCheck.updateState, UpdateState::kFailed) << c.tree;
    EXPECT_EQ(app.requests.updateCheck.updateMessage, c.message) << c.tree;
  }
}

TEST_F(UpdateCheckTest, ReasonFillingTheBufferIsCutBetweenCharacters) {
  Load(UpdaterTree("updater_long"));
  Request();
  PollUpdateCheck(app_);
  ASSERT_EQ(State().updateState, UpdateState::kFailed);
  const std::string& m = State().updateMessage;
  // "xy" and whole two-byte characters: the one that byte 255 would have split is left out.
  EXPECT_EQ(m.size(), 254u);
  // The size adds up as 2 bytes for "xy" and 126 characters of 2 bytes, 254 in all. A further
  // character would need bytes 255 and 256.
  EXPECT_EQ(m.substr(0, 2), "xy");
  // 0xA9 is a UTF-8 continuation byte, so the text ends on the second half of a character and not
  // on a lone lead byte.
  EXPECT_EQ(static_cast<unsigned char>(m.back()), 0xA9u);
}

// Nothing is loaded, so the poll finds no updater. It still clears the flag, or the request would
// stay pending in later frames, and the state stays idle instead of turning into a failure.
TEST_F(UpdateCheckTest, WithoutAnUpdaterTheRequestIsDropped) {
  Request();
  PollUpdateCheck(app_);
  EXPECT_FALSE(State().updateRequested);
  EXPECT_FALSE(State().updaterAvailable);
  EXPECT_EQ(State().updateState, UpdateState::kIdle);
}

}  // namespace
}  // namespace velmo
