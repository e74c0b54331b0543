/*
 * Exercises the key bindings from end to end: the named keys, chords turned into text, the table
 * of commands and slots, the ini text it is read from and written to, and the commands a key press
 * fires. The bindings sit behind static calls and outlive a test, so the fixture puts the defaults
 * back before and after each one. Most tests change a slot or parse some text and then read slots
 * back. The press tests add a private interface context and feed key events through whole frames,
 * because presses are only seen there.
 */
#include "ui/keymap.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "editor/app_state.h"
#include "editor/write_failure.h"
#include "platform/path_ops.h"
#include "tests/io/protected_file.h"
#include "ui/line_reader.h"
#include "ui_test_support.h"

namespace velmo {
namespace {

class KeymapTest : public ::testing::Test {
 protected:
  void SetUp() override { Keymap::ResetAll(); }
  // Suspension and the conditions outlive a test just as the bindings do.
  // ConditionsAndSuspensionSilenceCommands ends suspended, and without this Press would find no
  // command in the tests run after it.
  void TearDown() override {
    Keymap::ResetAll();
    Keymap::SetSuspended(false);
    for (int c = 0; c < 3; ++c) Keymap::SetConditionEnabled(c, true);
  }
  // The flags come as ctrl, shift, alt, while chord text prints Ctrl, Alt, Shift; mind the order
  // when adding a case.
  static Chord C(ImGuiKey key, bool ctrl = false, bool shift = false, bool alt = false) {
    return Chord{key, std::uint8_t(ctrl), std::uint8_t(shift), std::uint8_t(alt), 0};
  }
  // Passing an empty Chord{} as the wanted one asks that the slot be unbound.
  static bool Is(std::int32_t command, std::int32_t slot, Chord want) {
    return SameChord(Keymap::GetChord(command, slot), want);
  }
};

TEST_F(KeymapTest, KeyNameTableHasNinetyDistinctKeys) {
  const auto names = Keymap::KeyNames();
  ASSERT_EQ(names.size(), 90u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_NE(names[i].file, nullptr) << i;
    EXPECT_NE(names[i].key, 0) << i;
    // Each pair is compared once. Two names for one key would leave the text written for that key
    // ambiguous.
    for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i].key, names[j].key) << names[i].file;
  }
  EXPECT_EQ(Keymap::FindKey("numdecimal"), ImGuiKey_KeypadDecimal);
  EXPECT_EQ(Keymap::FindKey("Frobnicate"), 0);
}

TEST_F(KeymapTest, ChordTexts) {
  struct Case {
    Chord chord;
    bool files;
    const char* text;
  };
  // The flag picks the spelling: on screen a bracket shows as its sign, in the file as a word. A
  // key without a name gives an empty text even with Ctrl set, not a lone "Ctrl+".
  const Case cases[] = {
      {C(ImGuiKey_S, true, true), false, "Ctrl+Shift+S"},
      {C(ImGuiKey_RightBracket, true), false, "Ctrl+]"},
      {C(ImGuiKey_RightBracket, true), true, "Ctrl+RightBracket"},
      {C(ImGuiKey_KeypadDecimal), false, "Num."},
      {C(ImGuiKey_Z, true, true, true), false, "Ctrl+Alt+Shift+Z"},
      {C(ImGuiKey_Space), false, "Space"},
      {Chord{}, false, ""},
      {Chord{ImGuiKey_MouseLeft, 1, 0, 0, 0}, false, ""},  // not among the named keys
  };
  for (const Case& c : cases) EXPECT_EQ(Keymap::ChordString(c.chord, c.files), c.text);
  // "Ctrl+S" needs seven bytes with its terminator; in four it is cut to "Ctr" and still
  // terminated.
  char tiny[4] = "xyz";
  Keymap::ChordText(C(ImGuiKey_S, true), tiny, sizeof tiny, false);
  EXPECT_STREQ(tiny, "Ctr");
  // With a capacity of zero not even a terminator may be written, so the old "q" has to survive.
  char untouched[2] = "q";
  Keymap::ChordText(C(ImGuiKey_S), untouched, 0, false);
  EXPECT_STREQ(untouched, "q");
}

TEST_F(KeymapTest, KeyLabelOfBadNumbersIsEmpty) {
  EXPECT_STREQ(KeyLabel(62), "");
  EXPECT_STREQ(KeyLabel(-1), "");
  EXPECT_STREQ(KeyLabel(kCmdFileSaveAs), "Ctrl+Shift+S");
}

TEST_F(KeymapTest, SetChordStealsAndAnswersTheLoser) {
  // Ctrl+Z is Undo's primary by default, so giving it to Redo unbinds Undo and answers Undo as the
  // loser.
  EXPECT_EQ(Keymap::SetChord(kCmdEditRedo, kSlotAlternate, C(ImGuiKey_Z, true)), kCmdEditUndo);
  EXPECT_FALSE(Keymap::GetChord(kCmdEditUndo, kSlotPrimary).Bound());
  // Setting the same chord on the same slot again takes it from nobody, and kCmdCount is the
  // answer for that.
  EXPECT_EQ(Keymap::SetChord(kCmdEditRedo, kSlotAlternate, C(ImGuiKey_Z, true)), kCmdCount);
  EXPECT_STREQ(KeyLabel(kCmdEditUndo), "");
}

// A slot other than primary and alternate is refused, not written past the table.
TEST_F(KeymapTest, BadSlotsAreRefused) {
  for (std::int32_t slot : {-1, 2, 7, 1000}) {
    // A refusal answers kCmdCount too, the same as a chord set without a loser, so the slot is
    // read back and the neighbouring bindings are checked after the loop.
    EXPECT_EQ(Keymap::SetChord(kCmdFileSave, slot, C(ImGuiKey_F5)), kCmdCount);
    EXPECT_FALSE(Keymap::GetChord(kCmdFileSave, slot).Bound());
  }
  EXPECT_TRUE(Is(kCmdFileSave, kSlotPrimary, C(ImGuiKey_S, true)));
  EXPECT_TRUE(Is(kCmdFileNew, kSlotPrimary, C(ImGuiKey_N, true)));
  EXPECT_EQ(Keymap::SetChord(62, 0, C(ImGuiKey_F5)), kCmdCount);
}

// Restore without an earlier snapshot leaves the bindings alone instead of unbinding them all.
TEST_F(KeymapTest, RestoreWithoutSnapshotDoesNothing) {
  static_cast<void>(Keymap::SetChord(kCmdFileSave, kSlotPrimary, C(ImGuiKey_F9)));
  Keymap::Restore();
  // F9 still being there tells "left alone" from a reset to the defaults; Undo's Ctrl+Z tells it
  // from a table wiped empty.
  EXPECT_TRUE(Is(kCmdFileSave, kSlotPrimary, C(ImGuiKey_F9)));
  EXPECT_TRUE(Is(kCmdEditUndo, kSlotPrimary, C(ImGuiKey_Z, true)));
}

TEST_F(KeymapTest, ResetCommandTakesItsDefaultsBack) {
  static_cast<void>(Keymap::SetChord(kCmdToolBrush, kSlotPrimary, C(ImGuiKey_Y, true)));  // steals Redo's primary
  // Both of Redo's slots come back, and Ctrl+Y is taken from the brush again. The brush ends
  // unbound: it does not fall back to its own default B.
  Keymap::ResetCommand(kCmdEditRedo);
  EXPECT_TRUE(Is(kCmdEditRedo, kSlotPrimary, C(ImGuiKey_Y, true)));
  EXPECT_TRUE(Is(kCmdEditRedo, kSlotAlternate, C(ImGuiKey_Z, true, true)));
  EXPECT_FALSE(Keymap::GetChord(kCmdToolBrush, kSlotPrimary).Bound());
}

// One text to parse and the single slot to look at afterwards; a text that settles two slots
// appears as two cases.
struct IniCase {
  const char* name;
  const char* text;
  std::int32_t command;
  std::int32_t slot;
  Chord expect;
};

TEST_F(KeymapTest, KeysIniLines) {
  // A chord claimed twice goes by rank, not by line order. A file line beats a default, so
  // tool.eraser=B takes B from the brush. Between two file lines the lower command number wins:
  // tool.fill=Q comes first, yet the eraser on the second line keeps Q. Within one command the
  // primary beats the alternate.
  const IniCase cases[] = {
      {"empty alternate unbinds", "[keys]\nedit.redo.alt=\n", kCmdEditRedo, kSlotAlternate, Chord{}},
      {"empty primary unbinds", "edit.redo=\r\n", kCmdEditRedo, kSlotPrimary, Chord{}},
      {"case-blind names", "tool.brush=ctrl+shift+b\n", kCmdToolBrush, kSlotPrimary, C(ImGuiKey_B, true, true)},
      {"ids are case-sensitive", "Tool.Brush=Q\n", kCmdToolBrush, kSlotPrimary, C(ImGuiKey_B)},
      {"leading spaces and repeats", "tool.fill=  Alt+alt+Shift+F3  \n", kCmdToolFill, kSlotPrimary,
       C(ImGuiKey_F3, false, true, true)},
      {"file beats a default", "tool.eraser=B\n", kCmdToolBrush, kSlotPrimary, Chord{}},
      {"file line keeps it", "tool.eraser=B\n", kCmdToolEraser, kSlotPrimary, C(ImGuiKey_B)},
      {"lower number keeps a duplicate", "tool.fill=Q\ntool.eraser=Q\n", kCmdToolEraser, kSlotPrimary, C(ImGuiKey_Q)},
      {"higher number loses it", "tool.fill=Q\ntool.eraser=Q\n", kCmdToolFill, kSlotPrimary, Chord{}},
      {"primary beats its own alternate", "view.fit=F4\nview.fit.alt=F4\n", kCmdViewFit, kSlotAlternate, Chord{}},
      {"a lone .alt is an id", ".alt=F4\n", kCmdFileNew, kSlotPrimary, C(ImGuiKey_N, true)},
      {"junk keeps defaults", "\x01\x02\xff=\xfe\n=\n==\n", kCmdFileSave, kSlotPrimary, C(ImGuiKey_S, true)},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Chords taken over in one case must not decide the next, so each starts from the defaults.
    Keymap::ResetAll();
    Keymap::ParseText(c.text);
    EXPECT_TRUE(Is(c.command, c.slot, c.expect)) << Keymap::ChordString(Keymap::GetChord(c.command, c.slot), true);
  }
}

// The rest of an over-long line is thrown away, not read as a line of its own.
TEST_F(KeymapTest, OverlongLineRestIsDiscarded) {
  // 255 characters fit; the tail starts exactly where a piecewise reader would begin a new line.
  const std::string text = "sel.all=Ctrl+Q" + std::string(241, ' ') + "file.save=F7\n";
  Keymap::ParseText(text);
  EXPECT_TRUE(Is(kCmdFileSave, kSlotPrimary, C(ImGuiKey_S, true)));
  // The part that fitted still counts, with its trailing spaces ignored.
  EXPECT_TRUE(Is(kCmdSelAll, kSlotPrimary, C(ImGuiKey_Q, true)));
  const std::string longText = std::string(600, 'x') + "\nab";  // the views point into it
  // A limit of 256 keeps 255 characters, as a buffer with a terminator would. Of the 600 letters
  // 345 are dropped, and "ab" is a line although no newline ends it.
  const auto lines = SplitIniLines(longText, 256);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[1], "ab");
}

TEST_F(KeymapTest, WrittenFileBeginsAsDocumentedAndRoundTrips) {
  test::Scratch scratch;
  const std::string path = scratch.File("keys.ini");
  static_cast<void>(Keymap::SetChord(kCmdCelOnion, kSlotPrimary, C(ImGuiKey_F10, true)));
  // An unbound slot has to be written as an empty value. Were its line left out, reading the file
  // over the defaults would bring Ctrl+S back.
  static_cast<void>(Keymap::SetChord(kCmdFileSave, kSlotPrimary, Chord{}));
  static_cast<void>(Keymap::SetChord(kCmdLayerLock, kSlotAlternate, C(ImGuiKey_KeypadAdd, false, true)));
  ASSERT_TRUE(Keymap::WriteFile(path.c_str()));
  // Opened as binary so that a carriage return would not be translated away before the check for
  // one.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // rfind from position 0 answers 0 only when the text begins with this prefix.
  EXPECT_EQ(bytes.str().rfind("[keys]\nfile.new=Ctrl+N\nfile.new.alt=\nfile.open=Ctrl+O\n", 0), 0u);
  EXPECT_EQ(bytes.str().find('\r'), std::string::npos);
  // Without the reset the checks below would pass on the bindings still in memory, even if nothing
  // were read.
  Keymap::ResetAll();
  Keymap::LoadFrom(path.c_str());
  EXPECT_TRUE(Is(kCmdCelOnion, kSlotPrimary, C(ImGuiKey_F10, true)));
  EXPECT_FALSE(Keymap::GetChord(kCmdFileSave, kSlotPrimary).Bound());
  EXPECT_TRUE(Is(kCmdLayerLock, kSlotAlternate, C(ImGuiKey_KeypadAdd, false, true)));
  EXPECT_EQ(Keymap::FormatText(), bytes.str());
}

// The program folder may have any name: keys.ini there is read back through the same UTF-8 path
// it was written to (on Windows a narrow fopen would look for it in the ANSI code page).
TEST_F(KeymapTest, ReadsBackFromAFolderWithANonAsciiName) {
  test::Scratch scratch;
  const std::string folder = scratch.dir.generic_string() + "/\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC \xE6\x98\xA0\xE7\x94\xBB";
  ASSERT_TRUE(MakeFolder(folder));
  const std::string path = folder + "/keys.ini";
  static_cast<void>(Keymap::SetChord(kCmdCelOnion, kSlotPrimary, C(ImGuiKey_F10, true)));
  ASSERT_TRUE(Keymap::WriteFile(path.c_str()));
  std::string text;
  ASSERT_TRUE(ReadSettingsFile(path.c_str(), text));
  // FormatText gives the bindings as they are now, so this comparison has to come before the
  // reset.
  EXPECT_EQ(text, Keymap::FormatText());
  Keymap::ResetAll();
  Keymap::LoadFrom(path.c_str());
  EXPECT_TRUE(Is(kCmdCelOnion, kSlotPrimary, C(ImGuiKey_F10, true)));
}

// A file that cannot be written is told in the window at the next frame, with its cause: a folder
// that is gone, and a keys file its owner made read-only (kept byte for byte, root's run too).
TEST_F(KeymapTest, WriteFailureIsReported) {
  const struct {
    const char* file;
    bool readOnly;
    const char* cause;
  } cases[] = {
      {"no-such-folder/keys.ini", false, "the folder it goes into isn't there any more"},
      {"keys.ini", true, "the file is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    test::Scratch scratch;
    const std::string path = scratch.File(c.file);
    std::optional<testing::ReadOnlyFile> readOnly;
    if (c.readOnly) {
      // The temporary stream closes at the end of the statement, so the bytes are in the file
      // before it is made read-only.
      std::ofstream(path, std::ios::binary) << "mine";
      readOnly.emplace(path);
      ASSERT_TRUE(readOnly->ok());
    }
    AppState app;
    TellPostedWriteFailures(app);  // what earlier tests left waiting
    // WriteFile is given no AppState. The failure waits in shared state until
    // TellPostedWriteFailures puts it into this app's notice.
    EXPECT_FALSE(Keymap::WriteFile(path.c_str()));
    TellPostedWriteFailures(app);
    EXPECT_TRUE(app.requests.imports.importNoticeOpen);
    // The notice names the file without its folder, so both cases expect plain "keys.ini".
    EXPECT_EQ(app.requests.imports.importNotice,
              std::string("Couldn't save the shortcuts to keys.ini: ") + c.cause +
                  ". They apply until Velmo quits; the earlier file, if any, is kept as it was.");
    if (c.readOnly) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      EXPECT_EQ(bytes.str(), "mine");
    }
  }
}

TEST_F(KeymapTest, MissingFileKeepsTheBindings) {
  // A missing file, an empty path and a null path are each accepted and change nothing.
  Keymap::LoadFrom("/no/such/keys.ini");
  Keymap::LoadFrom("");
  Keymap::LoadFrom(nullptr);
  EXPECT_TRUE(Is(kCmdFileSave, kSlotPrimary, C(ImGuiKey_S, true)));
}

// Key presses through a private interface context.
class KeymapPressTest : public KeymapTest {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so the context is there for
  // the whole test.
  test::ImGuiScope scope;
  // Answers every command that fired for one press, in ascending order. Comparing the whole list
  // therefore also shows that no second command reacted.
  std::vector<std::int32_t> Press(ImGuiKey key, bool ctrl = false, bool shift = false, bool alt = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, ctrl);
    io.AddKeyEvent(ImGuiMod_Shift, shift);
    io.AddKeyEvent(ImGuiMod_Alt, alt);
    io.AddKeyEvent(key, true);
    std::vector<std::int32_t> fired;
    // Dear ImGui applies queued key events when a frame starts, so the commands are asked inside
    // the frame.
    test::Frame([&] {
      for (std::int32_t c = 0; c < kCmdCount; ++c)
        if (Keymap::IsPressed(c)) fired.push_back(c);
    });
    io.AddKeyEvent(key, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    io.AddKeyEvent(ImGuiMod_Shift, false);
    io.AddKeyEvent(ImGuiMod_Alt, false);
    // This frame takes in the releases. Otherwise the key would still be down at the next call,
    // which would not count as a new press.
    test::Frame();
    return fired;
  }
};

TEST_F(KeymapPressTest, ModifiersMustMatchExactly) {
  EXPECT_EQ(Press(ImGuiKey_Z, true), std::vector<std::int32_t>{kCmdEditUndo});
  EXPECT_EQ(Press(ImGuiKey_Z, true, true), std::vector<std::int32_t>{kCmdEditRedo});
  EXPECT_TRUE(Press(ImGuiKey_Z).empty());
  EXPECT_EQ(Press(ImGuiKey_Keypad0), std::vector<std::int32_t>{kCmdViewFit});
}

TEST_F(KeymapPressTest, ConditionsAndSuspensionSilenceCommands) {
  Keymap::SetConditionEnabled(kConditionLinework, false);
  EXPECT_TRUE(Press(ImGuiKey_A).empty());
  Keymap::SetConditionEnabled(kConditionLinework, true);
  // A condition number out of range must not disturb the real ones: A fires the node tool right
  // after.
  Keymap::SetConditionEnabled(7, false);  // ignored
  EXPECT_EQ(Press(ImGuiKey_A), std::vector<std::int32_t>{kCmdToolNode});
  Keymap::SetSuspended(true);
  EXPECT_TRUE(Press(ImGuiKey_S, true).empty());
}

TEST_F(KeymapPressTest, CaptureTakesTheFirstNamedKeyWithModifiers) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(ImGuiMod_Shift, true);
  io.AddKeyEvent(ImGuiKey_F6, true);
  Chord got;
  bool captured = false;
  test::Frame([&] { captured = Keymap::CaptureChord(got); });
  EXPECT_TRUE(captured);
  // Shift went down first but is recorded as a modifier; F6 is the key.
  EXPECT_TRUE(SameChord(got, C(ImGuiKey_F6, false, true)));
  Chord none;
  // F6 is still held in this second frame, and a held key is not captured again.
  test::Frame([&] { captured = Keymap::CaptureChord(none); });
  EXPECT_FALSE(captured);
}

}  // namespace
}  // namespace velmo
