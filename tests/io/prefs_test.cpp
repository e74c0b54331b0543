/*
 * Tests reading and writing the preferences file, a text of key=value lines under a [prefs]
 * header. Loading starts from the record the caller passes in, changes just the keys it recognises
 * and pulls their values into range; a missing file is no error. Saving goes through a temporary
 * beside the target, so the tests also provoke failures and check that the old file survives. Each
 * test works in its own ScratchDir.
 */
#include "io/prefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ReadWhole;
using testing::ScratchDir;
using testing::WriteWhole;

// Writes the text over prefs.ini in dir and loads it into a default record, so keys absent from
// the text show their defaults. It uses EXPECT because the ASSERT macros need a function that
// returns void.
Prefs ReadText(const ScratchDir& dir, const std::string& text, std::uint8_t* existed = nullptr) {
  const std::string path = dir.File("prefs.ini");
  EXPECT_TRUE(WriteWhole(path, text));
  Prefs p;
  EXPECT_EQ(LoadPrefsFile(path, p, existed), kOk);
  return p;
}

TEST(Prefs, MissingFileKeepsFactoryDefaults) {
  ScratchDir dir("prefs");
  Prefs p;
  p.newW = 5;  // no bounds are applied either when nothing was read
  // Neither 0 nor 1, so the check below proves that the loader wrote the flag.
  std::uint8_t existed = 7;
  EXPECT_EQ(LoadPrefsFile(dir.File("prefs.ini"), p, &existed), kOk);
  EXPECT_EQ(existed, 0);
  EXPECT_EQ(p.newW, 5);
}

TEST(Prefs, HeaderOnlyFileExistsAndChangesNothing) {
  ScratchDir dir("prefs");
  std::uint8_t existed = 0;
  const Prefs p = ReadText(dir, "[prefs]\n", &existed);
  EXPECT_EQ(existed, 1);
  EXPECT_EQ(p, Prefs{});
}

TEST(Prefs, ValuesAreReadAndBounded) {
  ScratchDir dir("prefs");
  struct Case {
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*check)(const Prefs&);
  };
  // Numbers out of range go to the nearer bound, but nan, inf and text without digits go to the
  // lower one: inf gives a grace of 1, not the maximum. Leading blanks and trailing letters around
  // a number are ignored. A key followed by a blank is not recognised, the last of two equal keys
  // wins, and an empty path keeps the default.
  const Case cases[] = {
      {"new.w=0\n", [](const Prefs& p) { EXPECT_EQ(p.newW, 1); }},
      {"new.w=9000\n", [](const Prefs& p) { EXPECT_EQ(p.newW, 8192); }},
      {"new.h=-5\n", [](const Prefs& p) { EXPECT_EQ(p.newH, 1); }},
      {"new.fps=500\n", [](const Prefs& p) { EXPECT_EQ(p.newFps, 120.0f); }},
      {"new.fps=29.97\n", [](const Prefs& p) { EXPECT_EQ(p.newFps, 29.97f); }},
      {"new.fps=nan\n", [](const Prefs& p) { EXPECT_EQ(p.newFps, 1.0f); }},
      {"autosave.grace=0.2\n", [](const Prefs& p) { EXPECT_EQ(p.autosaveGrace, 1.0); }},
      {"autosave.grace=inf\n", [](const Prefs& p) { EXPECT_EQ(p.autosaveGrace, 1.0); }},
      {"autosave.cool=letters\n", [](const Prefs& p) { EXPECT_EQ(p.autosaveCool, 1.0); }},
      {"undo.budgetmb=letters\n", [](const Prefs& p) { EXPECT_EQ(p.undoBudgetMb, 16); }},
      {"undo.budgetmb=99999999999999\n", [](const Prefs& p) { EXPECT_EQ(p.undoBudgetMb, 4096); }},
      {"whatsnew.build=  348xyz\n", [](const Prefs& p) { EXPECT_EQ(p.whatsNewBuild, 348); }},
      {"autosave=0\r\ntheme.light=7\r\n", [](const Prefs& p) {
         EXPECT_EQ(p.autosave, 0);
         EXPECT_EQ(p.themeLight, 1);
       }},
      {"autosave = 0\n; comment\n\nnew.w\n", [](const Prefs& p) { EXPECT_EQ(p, Prefs{}); }},
      {"new.w=100\nnew.w=200\n", [](const Prefs& p) { EXPECT_EQ(p.newW, 200); }},
      {"ffmpeg.path=\n", [](const Prefs& p) { EXPECT_STREQ(p.ffmpegPath, "ffmpeg"); }},
      {"ffmpeg.path=C:\\tools\\ffmpeg.exe\r\n",
       [](const Prefs& p) { EXPECT_STREQ(p.ffmpegPath, "C:\\tools\\ffmpeg.exe"); }},
      {"ffmpeg.path=a=b\n", [](const Prefs& p) { EXPECT_STREQ(p.ffmpegPath, "a=b"); }},
  };
  for (const Case& c : cases) {
    // Adds the case's text to a failure message, since the failing line lies inside a lambda of
    // the table.
    SCOPED_TRACE(c.text);
    c.check(ReadText(dir, c.text));
  }
}

TEST(Prefs, LongLinesArriveInPiecesAndPathIsCut) {
  ScratchDir dir("prefs");
  const Prefs p = ReadText(dir, "ffmpeg.path=" + std::string(300, 'p') + "\n");
  // The whole line is 12 + 300 = 312 bytes, short enough to arrive in one piece, so the cut to 259
  // comes from the path field and not from the line reader.
  EXPECT_EQ(std::strlen(p.ffmpegPath), 259u);
  // A 600-byte line: its second piece carries a key of its own.
  const Prefs q = ReadText(dir, "x=" + std::string(509, 'y') + "new.w=640\n");
  // "x=" and 509 filler bytes make 511, exactly one piece, so the next piece starts at
  // "new.w=640". The filler must change with the piece length.
  EXPECT_EQ(q.newW, 640);
}

// The text is compared byte for byte, so key order and number format are fixed too: whole values
// such as 8 and 24 carry no decimals.
TEST(Prefs, FactoryDefaultsWriteTwelveLines) {
  ScratchDir dir("prefs");
  const std::string path = dir.File("prefs.ini");
  ASSERT_EQ(SavePrefsFile(Prefs{}, path), kOk);
  EXPECT_EQ(ReadWhole(path),
            "[prefs]\nautosave=1\nautosave.grace=8\nautosave.cool=30\nsmallerfiles=1\n"
            "undo.budgetmb=256\nnew.w=1754\nnew.h=1240\nnew.fps=24\ntheme.light=0\n"
            "whatsnew.build=0\nffmpeg.path=ffmpeg\n");
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));
}

TEST(Prefs, RecordsWithinBoundsRoundTrip) {
  ScratchDir dir("prefs");
  const std::string path = dir.File("prefs.ini");
  // Each number sits on or inside its bounds, because loading would change others: a width of 9000
  // would come back as 8192.
  Prefs a;
  a.autosave = 0;
  a.autosaveGrace = 8.123456789;  // more digits than %g keeps
  a.autosaveCool = 1.0;
  a.smallerFiles = 0;
  a.undoBudgetMb = 4096;
  a.newW = 1;
  a.newH = 8192;
  a.newFps = 29.97f;
  std::strcpy(a.ffmpegPath, "/opt/ff mpeg/bin/ffmpeg");
  a.themeLight = 1;
  // Negative build numbers are kept, not raised to 0.
  a.whatsNewBuild = -3;
  ASSERT_EQ(SavePrefsFile(a, path), kOk);
  Prefs b;
  ASSERT_EQ(LoadPrefsFile(path, b), kOk);
  EXPECT_EQ(a, b);
}

TEST(Prefs, FailedWriteKeepsTheOldFile) {
  ScratchDir dir("prefs");
  const std::string path = dir.File("prefs.ini");
  ASSERT_TRUE(WriteWhole(path, "[prefs]\nnew.w=640\n"));
  // The temporary cannot be made (a folder the user may not write): the old file stays.
  {
    const testing::TemporaryFaultScope refused(TemporaryFault::kCannotCreate);
    EXPECT_EQ(SavePrefsFile(Prefs{}, path), kStatusBadFormat);
    EXPECT_EQ(ReadWhole(path), "[prefs]\nnew.w=640\n");
  }
  // A disk that fills up while the temporary is written: the old file stays, nothing is left over.
  {
    const testing::TemporaryFaultScope full(TemporaryFault::kDiskFull);
    // Where the fault could not be set up, these checks are skipped and the test still passes.
    if (full.ok()) {
      EXPECT_EQ(SavePrefsFile(Prefs{}, path), kStatusWriteFailed);
      EXPECT_EQ(ReadWhole(path), "[prefs]\nnew.w=640\n");
      EXPECT_FALSE(testing::TemporaryLeftBeside(path));
    }
  }
  // A folder standing at the target itself: nothing can be put in place, nothing is left over.
  const std::string folder = dir.File("taken");
  ASSERT_TRUE(MakeFolder(folder));
  // The file inside shows at the end that the folder's content was left alone.
  ASSERT_TRUE(WriteWhole(folder + "/keep", "x"));
  EXPECT_EQ(SavePrefsFile(Prefs{}, folder), kStatusBadFormat);
  EXPECT_FALSE(testing::TemporaryLeftBeside(folder));
  EXPECT_EQ(ReadWhole(folder + "/keep"), "x");
}

}  // namespace
}  // namespace velmo
