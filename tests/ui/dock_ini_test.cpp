/*
 * Checks the text form of the dock layout in both directions: what the parser takes, clamps or
 * ignores, and whether a formatted layout reads back the same. The plain tests feed strings
 * through Parsed and touch no file. The fixture tests work on the process-wide Dock() settings and
 * a dock.ini in a scratch folder, so options, saving and loading run against a real file. The last
 * test follows a failed save from the posted failure to the notice and the log line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "editor/app_state.h"
#include "editor/write_failure.h"
#include "platform/path_ops.h"
#include "ui/dock_settings.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

// Parsing starts from a default DockSettings, so a line the parser ignores shows up as the default
// value in the result.
DockSettings Parsed(const std::string& text) {
  DockSettings s;
  ParseDockIni(text, s);
  return s;
}

// The cards not named follow in their default order, so a short list still yields all seven.
TEST(DockIni, OrderNamingSomeCardsAppendsTheRest) {
  const DockSettings s = Parsed("[dock]\norder=camera,color\n");
  const std::array<std::int32_t, 7> want{kCardCamera, kCardColor, kCardPalette, kCardValues, kCardTools, kCardBrush, kCardScenes};
  EXPECT_EQ(s.order, want);
}

// One repeated or unknown name rejects the whole order line. The folded, side and shown values are
// matched to cards by position in that line, so without it they are dropped too. In the second
// text, scenes is a valid first name, yet shown=0 must not hide it.
TEST(DockIni, RejectedOrderIgnoresTheLinesThatDependOnIt) {
  const DockSettings s = Parsed("order=color,color\nfolded=1,1\nside=R,R\nshown=0,0\n");
  EXPECT_EQ(s.order, DockSettings{}.order);
  EXPECT_FALSE(s.folded[0]);
  EXPECT_EQ(s.side[0], kSideLeft);
  EXPECT_TRUE(s.shown[0]);
  const DockSettings t = Parsed("order=scenes,bogus\nshown=0\n");
  EXPECT_TRUE(t.shown[kCardScenes]);
}

// The nth value belongs to the nth name in the order line: camera takes 1, L, 1 and color takes 0,
// R, 0. Both sides differ from the defaults, where color is left and camera right.
TEST(DockIni, FoldedSideShownFollowTheOrder) {
  const DockSettings s = Parsed("order=camera,color\nfolded=1,0\nside=L,R\nshown=1,0\n");
  EXPECT_TRUE(s.folded[kCardCamera]);
  EXPECT_EQ(s.side[kCardCamera], kSideLeft);
  EXPECT_EQ(s.side[kCardColor], kSideRight);
  EXPECT_FALSE(s.shown[kCardColor]);
}

struct ValueCase {
  const char* name;
  const char* line;
  std::function<bool(const DockSettings&)> check;
};

TEST(DockIni, Values) {
  // Out-of-range values are treated in two ways. A timeline height outside 165 to 2000 is ignored
  // and leaves the default 225, while onion numbers are clamped: a count of 5 becomes 3, and
  // strength, a percentage, goes from 1 up to 0.05 and from 400 down to 1.0.
  const ValueCase cases[] = {
      {"timeline taken", "timeline=300", [](const DockSettings& s) { return s.timelineHeight == 300; }},
      {"timeline below 165 ignored", "timeline=100", [](const DockSettings& s) { return s.timelineHeight == 225; }},
      {"timeline above 2000 ignored", "timeline=2500", [](const DockSettings& s) { return s.timelineHeight == 225; }},
      {"brushbox", "brushbox=40", [](const DockSettings& s) { return s.brushBox == 40; }},
      {"palbox 0 ignored", "palbox=0", [](const DockSettings& s) { return s.palBox == 0; }},
      {"flags by first character", "dim=1x\nsheet=0\ntlfold=1\nlock=1\ncolorhsv=1\ncamframe=0\nscrubaudio=0",
       [](const DockSettings& s) {
         return s.dim && !s.sheet && s.timelineFolded && s.transportLock && s.colorHsv && !s.cameraFrame && !s.scrubAudio;
       }},
      {"onion clamps", "onion=5,2,1,1",
       [](const DockSettings& s) { return s.onionBehind == 3 && s.onionAhead == 2 && s.onionStrength == 0.05f && s.onionAllLayers; }},
      {"onion strength above 100", "onion=0,0,400,0",
       [](const DockSettings& s) { return s.onionBehind == 0 && s.onionStrength == 1.0f && !s.onionAllLayers; }},
      {"toolorder of ten with a separator gains the node tool", "toolorder=6,7,8,4,9,10,3,5,11,-1",
       [](const DockSettings& s) {
         // Ten entries are one short of eleven slots. The list already has its separator, -1, so
         // the missing tool 12 goes last; the next case lacks the separator instead and gets -1 in
         // the last slot.
         return s.toolOrder == std::array<std::int32_t, 11>{6, 7, 8, 4, 9, 10, 3, 5, 11, -1, 12};
       }},
      {"toolorder of ten without a separator", "toolorder=6,7,8,4,9,10,3,5,11,12",
       [](const DockSettings& s) { return s.toolOrder[10] == -1; }},
      {"toolorder of nine", "toolorder=6,7,8,4,9,10,3,-1,5",
       [](const DockSettings& s) { return s.toolOrder[9] == 11 && s.toolOrder[10] == 12; }},
      {"toolorder with a bad tool", "toolorder=6,7,8,4,9,10,3,5,11,12,2",
       [](const DockSettings& s) { return s.toolOrder == DockSettings{}.toolOrder; }},
      {"toolorder with a repeat", "toolorder=6,6,8,4,9,10,3,5,11,12,-1",
       [](const DockSettings& s) { return s.toolOrder == DockSettings{}.toolOrder; }},
      {"sheetframe clamps", "sheetframe=9,300,-5,0,255",
       [](const DockSettings& s) {
         // Kind 9 is clamped to 3. Channels are clamped to 0 to 255 and scaled to 0 to 1, so 300
         // gives 1.0 and -5 gives 0.0.
         return s.sheetFrameKind == 3 && s.sheetFrameColor[0] == 1.0f && s.sheetFrameColor[1] == 0.0f &&
                s.sheetFrameColor[3] == 1.0f;
       }},
      {"collapsed", "collapsed=0,1", [](const DockSettings& s) { return !s.collapsed[0] && s.collapsed[1]; }},
      {"binary junk", "\x01\xff\x00=,,,\nzz", [](const DockSettings& s) { return s.timelineHeight == 225; }},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.check(Parsed(std::string(c.line) + "\n")));
  }
}

// The rest of an over-long line is thrown away, not read as a line of its own.
TEST(DockIni, OverlongLineRestIsDiscarded) {
  const std::string line = "zz=" + std::string(124, 'x') + "dim=1\n";  // 127 characters, then the tail
  EXPECT_FALSE(Parsed(line).dim);
  // Discarding stops at the newline, so the next line is read normally.
  EXPECT_TRUE(Parsed(line + "dim=1\n").dim);
}

TEST(DockIni, WrittenFileReadsBackTheSame) {
  DockSettings s;
  s.order = {6, 5, 4, 3, 2, 1, 0};
  // The folded line is written in card order, not by card index: brush is third in this reversed
  // order, hence 0,0,1,0,0,0,0 below.
  s.folded[kCardBrush] = true;
  s.side[kCardColor] = kSideRight;
  s.shown[kCardValues] = false;
  s.collapsed = {true, false};
  // The height is written as a whole number with the fraction cut off, so 333.7 comes back as 333.
  s.timelineHeight = 333.7f;
  s.dim = true;
  s.scrubAudio = false;
  s.brushBox = 120;
  s.sheetFrameKind = 2;
  s.sheetFrameColor = {1.0f, 0.0f, 0.2f, 0.882f};
  s.onionBehind = 2;
  s.onionStrength = 0.55f;
  s.toolOrder = {3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 12};
  const std::string text = FormatDockIni(s);
  // Searching backwards from position 0 can only match at the start, so this checks the opening
  // lines and their sequence.
  EXPECT_EQ(text.rfind("[dock]\norder=camera,scenes,brush,tools,values,palette,color\nfolded=0,0,1,0,0,0,0\n", 0), 0u);
  EXPECT_NE(text.find("timeline=333\n"), std::string::npos);
  const DockSettings back = Parsed(text);
  EXPECT_EQ(back.order, s.order);
  EXPECT_EQ(back.folded, s.folded);
  EXPECT_EQ(back.side, s.side);
  EXPECT_EQ(back.shown, s.shown);
  EXPECT_EQ(back.collapsed, s.collapsed);
  EXPECT_EQ(back.timelineHeight, 333.0f);
  EXPECT_EQ(back.toolOrder, s.toolOrder);
  EXPECT_EQ(back.onionBehind, 2);
  EXPECT_FLOAT_EQ(back.onionStrength, 0.55f);
  // Formatting again also covers the fields not compared above, such as the frame colour, where
  // 0.882 falls between two byte values and would not come back exactly.
  EXPECT_EQ(FormatDockIni(back), text);
}

class DockFileTest : public ::testing::Test {
 protected:
  test::Scratch scratch;
  void SetUp() override {
    // Dock() outlives each test, so it is reset before and after; otherwise one test's layout
    // would leak into the next.
    Dock() = DockSettings{};
    SetDockIniPathForTest(scratch.File("dock.ini"));
  }
  void TearDown() override {
    Dock() = DockSettings{};
    SetDockIniPathForTest("");
  }
  // Gives the file's bytes unchanged, or an empty string when it cannot be opened.
  std::string FileText() {
    std::ifstream in(scratch.File("dock.ini"), std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
  }
};

TEST_F(DockFileTest, SetUiOptionShowsAndRewrites) {
  EXPECT_TRUE(SetUiOption("show.values", 0));
  EXPECT_FALSE(IsCardShown(kCardValues));
  // No save is called here: setting the option has already rewritten the file. Values is third in
  // the default order, hence the third 0.
  EXPECT_NE(FileText().find("shown=1,1,0,1,1,1,1"), std::string::npos);
  EXPECT_FALSE(SetUiOption("show.nothing", 1));
  EXPECT_FALSE(SetUiOption("bogus", 1));
  EXPECT_FALSE(SetUiOption(nullptr, 1));
  EXPECT_TRUE(SetUiOption("timelineh", 90));
  EXPECT_EQ(Dock().timelineHeight, 90);  // the chrome clamps it
  EXPECT_TRUE(SetUiOption("collapse.right", 1));
  // Five cards are on the left by default and values is hidden, which leaves four.
  EXPECT_EQ(CountShownCards(kSideLeft), 4);
  UiState state;
  CaptureUiState(state);
  EXPECT_TRUE(state.rightCollapsed);
  EXPECT_EQ(state.order, "color,palette,values,tools,brush,scenes,camera");
  EXPECT_EQ(state.sides, "L,L,L,L,L,R,R");
  EXPECT_EQ(state.shown, "1,1,0,1,1,1,1");
}

// The bridge asks IsUiOption before it says a key is not there: it knows exactly the keys that
// SetUiOption takes, and asking changes nothing.
TEST_F(DockFileTest, IsUiOptionKnowsTheKeysSetUiOptionTakes) {
  const char* const keys[] = {"tlfold",     "lock",        "dim",           "sheet",          "colorhsv",
                              "scrubaudio", "camframe",    "collapse.left", "collapse.right", "timelineh",
                              "show.values", "show.nothing", "bogus",       "", "timelineh2"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::string before = FormatDockIni(Dock());
    const bool known = IsUiOption(key);
    EXPECT_EQ(FormatDockIni(Dock()), before) << "asking changed a setting";
    // Setting comes after the comparison because it may change the layout. The two functions are
    // checked against each other, not against a fixed list of valid keys.
    EXPECT_EQ(SetUiOption(key, 0), known);
  }
  EXPECT_FALSE(IsUiOption(nullptr));
}

TEST_F(DockFileTest, LoadReadsWhatSaveWrote) {
  Dock().dim = true;
  Dock().timelineHeight = 400;
  ASSERT_TRUE(SaveDockIni());
  // Resetting in between means the values checked below can only come from the file.
  Dock() = DockSettings{};
  LoadDockIni();
  EXPECT_TRUE(Dock().dim);
  EXPECT_EQ(Dock().timelineHeight, 400);
}

// dock.ini in a folder whose name is not ASCII is read, not overwritten with the defaults.
TEST_F(DockFileTest, LoadReadsFromAFolderWithANonAsciiName) {
  const std::string folder = scratch.dir.generic_string() + "/\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE6\x98\xA0\xE7\x94\xBB";
  ASSERT_TRUE(MakeFolder(folder));
  SetDockIniPathForTest(folder + "/dock.ini");
  Dock().timelineHeight = 400;
  ASSERT_TRUE(SaveDockIni());
  Dock() = DockSettings{};
  LoadDockIni();
  EXPECT_EQ(Dock().timelineHeight, 400);
}

// A file that cannot be written is told in the window at the next frame, with its cause, once
// however often the layout is written meanwhile.
TEST_F(DockFileTest, WriteFailureIsReported) {
  AppState app;
  TellPostedWriteFailures(app);  // what earlier tests left waiting
  // Cleared after the draining call, which may itself have filled the notice.
  app.requests.imports = ImportRequests{};
  SetDockIniPathForTest(scratch.File("missing-folder/dock.ini"));
  EXPECT_FALSE(SaveDockIni());
  EXPECT_FALSE(SaveDockIni());
  ::testing::internal::CaptureStdout();
  TellPostedWriteFailures(app);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(app.requests.imports.importNotice,
            "Couldn't save the layout of the cards to dock.ini: the folder it goes into isn't there any more. It "
            "applies until Velmo quits; the earlier file, if any, is kept as it was.");
  // Matching the whole captured output proves that two failed saves gave a single line.
  EXPECT_EQ(log, "[app] " + app.requests.imports.importNotice + "\n") << "told once";
}

}  // namespace
}  // namespace velmo
