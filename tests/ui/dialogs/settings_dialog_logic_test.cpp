// Preferences, the keyboard editor and Check for Updates without a window: the memory and
// history lines, Cancel putting keys and record back, the taken-from message (silent for a
// command whose condition is off), the filter, the update lines and the report request.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialogs/settings_dialog_logic.h"

namespace velmo {
namespace {

class KeyEditor : public ::testing::Test {
 protected:
  void SetUp() override { Keymap::ResetAll(); }
  void TearDown() override {
    Keymap::ResetAll();
    Keymap::DropSnapshot();
    Keymap::SetSuspended(false);
    for (int c = 0; c < 3; ++c) Keymap::SetConditionEnabled(c, true);
    PrefsDialogSession() = PrefsSession{};
  }
  static Chord Key(ImGuiKey key, bool ctrl = false) { return Chord{key, std::uint8_t(ctrl), 0, 0, 0}; }
};

TEST(PrefsTexts, MemoryAndHistory) {
  MemoryStats m;
  EXPECT_EQ(MemorySummary(m), "Nothing drawn yet.");
  m.liveCels = 1;
  m.rasters = 10240;
  EXPECT_EQ(MemorySummary(m), "10 KB across 1 drawing.");
  EXPECT_EQ(MemoryBreakdown(m), "");  // images only: no breakdown
  m.liveCels = 3;
  m.rasters = 3 * 1048576;
  m.audio = 1048576;
  EXPECT_EQ(MemorySummary(m), "4 MB across 3 drawings.");
  EXPECT_EQ(MemoryBreakdown(m), "images 3 MB   audio 1 MB");
  m.rasters = 0;
  m.indices = 2 * 1048576;
  EXPECT_EQ(MemoryBreakdown(m), "color 2 MB   audio 1 MB");
  EXPECT_EQ(HistorySummary(5 * 1048576, 12),
            "Holding 5 MB across 12 steps right now. Older steps are let go once the log passes the ceiling.");
}

TEST_F(KeyEditor, CancelPutsBindingsAndRecordBack) {
  auto app = test::FilmApp();
  PrefsSession s;
  app->prefs.themeLight = 0;
  OpenPrefsSession(s, app->prefs);
  StartKeyCapture(s, kCmdToolBrush, kSlotPrimary);
  EXPECT_TRUE(Keymap::IsSuspended());
  FinishKeyCapture(s, Key(ImGuiKey_G));
  EXPECT_FALSE(Keymap::IsSuspended());
  EXPECT_EQ(s.captureCommand, -1);
  EXPECT_EQ(Keymap::GetChord(kCmdToolBrush, 0).key, ImGuiKey_G);
  app->prefs.themeLight = 1;
  app->prefs.undoBudgetMb = 1024;
  app->requests.preferences.prefsDialogOpen = true;
  CancelPrefsSession(s, *app);
  EXPECT_EQ(Keymap::GetChord(kCmdToolBrush, 0).key, ImGuiKey_B);
  EXPECT_EQ(app->prefs.themeLight, 0);
  EXPECT_EQ(app->prefs.undoBudgetMb, 256);
  EXPECT_FALSE(app->requests.preferences.prefsDialogOpen);
  EXPECT_FALSE(app->requests.preferences.prefsChanged);
  EXPECT_FALSE(s.initialised);
  // The snapshot went with the dialog: a stray Restore later changes nothing.
  static_cast<void>(Keymap::SetChord(kCmdToolBrush, kSlotPrimary, Key(ImGuiKey_J)));
  Keymap::Restore();
  EXPECT_EQ(Keymap::GetChord(kCmdToolBrush, 0).key, ImGuiKey_J);
}

TEST_F(KeyEditor, TakenMessageOnlyForEnabledCommands) {
  PrefsSession s;
  OpenPrefsSession(s, Prefs{});
  // E belongs to the eraser: stolen, with a message.
  StartKeyCapture(s, kCmdToolBrush, kSlotAlternate);
  FinishKeyCapture(s, Key(ImGuiKey_E));
  EXPECT_EQ(s.takenMessage, "E was taken from Eraser.");
  EXPECT_FALSE(Keymap::GetChord(kCmdToolEraser, 0).Bound());
  // A belongs to the node tool, whose condition is off: taken silently.
  Keymap::SetConditionEnabled(kConditionLinework, false);
  StartKeyCapture(s, kCmdToolBrush, kSlotPrimary);
  EXPECT_TRUE(s.takenMessage.empty());
  FinishKeyCapture(s, Key(ImGuiKey_A));
  EXPECT_TRUE(s.takenMessage.empty());
  EXPECT_EQ(Keymap::GetChord(kCmdToolBrush, 0).key, ImGuiKey_A);
}

// Preferences > Keyboard lists each command under the heading of the menu that holds it, every
// heading once: the loop marks sit under PLAYBACK with Play / Stop, as in the Playback menu.
TEST(KeyboardList, EachCommandUnderItsMenusHeadingEveryHeadingOnce) {
  const std::vector<KeyCommandRow> rows = KeyRowsByHeading(Keymap::CommandTable());
  ASSERT_EQ(rows.size(), Keymap::CommandTable().size());
  std::vector<std::string> headings;
  for (const KeyCommandRow& row : rows)
    if (headings.empty() || headings.back() != row.group) headings.emplace_back(row.group);
  for (std::size_t i = 0; i < headings.size(); ++i)
    for (std::size_t k = i + 1; k < headings.size(); ++k) EXPECT_NE(headings[i], headings[k]) << "twice: " << headings[i];
  const struct {
    const char* label;
    const char* heading;
  } cases[] = {{"Play / Stop", "PLAYBACK"},     {"Mark Loop Start", "PLAYBACK"}, {"Mark Loop End", "PLAYBACK"},
               {"Fit Canvas", "VIEW"},          {"Fullscreen", "VIEW"},          {"Generate Inbetweens", "ANIMATION"},
               {"Preferences", "EDIT"},         {"Select All", "SELECT"},        {"Brush", "TOOLS"}};
  for (const auto& c : cases) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const KeyCommandRow& r) { return std::string(r.label) == c.label; });
    ASSERT_NE(row, rows.end()) << c.label;
    EXPECT_EQ(KeyRowHeading(*row), c.heading) << c.label;
  }
}

TEST(KeyFilter, LowerCasedContainment) {
  EXPECT_TRUE(KeyRowMatches("Magic wand", ""));
  EXPECT_TRUE(KeyRowMatches("Magic wand", "WAND"));
  EXPECT_TRUE(KeyRowMatches("Magic wand", "c w"));
  EXPECT_FALSE(KeyRowMatches("Magic wand", "zzz"));
  int shown = 0;
  for (const KeyCommandRow& row : Keymap::CommandTable()) shown += KeyRowMatches(row.label, "qqqq") ? 1 : 0;
  EXPECT_EQ(shown, 0);  // a filter that matches nothing shows no row (and so no heading)
}

TEST(UpdateDialog, LinesAndTheFirstCheck) {
  EXPECT_EQ(UpdateAnswerLine(350, 348), "Build 350 is available - you're on build 348.");
  EXPECT_EQ(UpdateAnswerLine(348, 348), "You're up to date.");
  EXPECT_EQ(UpdateAnswerLine(300, 348), "You're on build 348, ahead of the public channel's 300.");
  UpdateCheckState u;
  StartUpdateCheckIfIdle(u);
  EXPECT_TRUE(u.updateRequested);
  UpdateCheckState answered;
  answered.updateState = UpdateState::kAnswered;
  StartUpdateCheckIfIdle(answered);
  EXPECT_FALSE(answered.updateRequested);  // reopening shows the answer without asking again
}

// Without the add-on the dialog names the library file and folder as this platform has them.
TEST(UpdateDialog, MissingAddOnNamesThisPlatformsLibrary) {
  const struct {
    const char* ending;
    const char* file;
    const char* folder;
    const char* program;
  } cases[] = {
      {".dll", "uplark.dll", "plugins\\updater\\", "velmo.exe"},
      {".so", "uplark.so", "plugins/updater/", "velmo program"},
  };
  for (const auto& c : cases) {
    const std::string text = UpdaterMissingText(c.ending);
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    EXPECT_NE(text.find(c.folder), std::string::npos) << text;
    EXPECT_NE(text.find(c.program), std::string::npos) << text;
  }
  const std::string here = UpdaterMissingText(DynamicLibraryExtension());
#ifdef _WIN32
  EXPECT_NE(here.find("plugins\\updater\\"), std::string::npos) << here;
#else
  EXPECT_EQ(here.find(".dll"), std::string::npos) << here;
  EXPECT_EQ(here.find(".exe"), std::string::npos) << here;
  EXPECT_EQ(here.find('\\'), std::string::npos) << here;
#endif
}

TEST(ReportDialog, CreateCopiesTheInputs) {
  BugReportState b;
  b.reportDialogOpen = true;
  b.reportText = "the fill leaked";
  b.reportIncludeProject = true;
  b.reportIncludePenLog = false;
  b.reportMessage = "old result";
  CreateBugReport(b);
  EXPECT_TRUE(b.reportRequested);
  EXPECT_EQ(b.reportRequest.text, "the fill leaked");
  EXPECT_TRUE(b.reportRequest.includeProject);
  EXPECT_TRUE(b.reportRequest.includeScreenshot);
  EXPECT_FALSE(b.reportRequest.includePenLog);
  EXPECT_TRUE(b.reportMessage.empty());
  EXPECT_FALSE(b.reportDialogOpen);
}

}  // namespace
}  // namespace velmo
