/*
 * Checks saving and opening of palette files, which are JSON text marked by a "velmo_palette"
 * member. One group of tests saves a palette and reads it back, another writes JSON by hand to see
 * which gaps and bad values the reader mends, drops or refuses. The rest make opening or saving
 * fail and check that the palette in memory, or the file on disk, is as it was. Each test works in
 * its own scratch folder.
 */
#include "io/palette_io.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"
#include "tests/io/temporary_fault.h"

namespace velmo {
namespace {

using testing::ReadWhole;
using testing::ScratchDir;
using testing::WriteWhole;

// The swatches get ids 0, 1 and 2, and erasing the middle one leaves 0 and 2. One swatch is half
// transparent and sits in the added group 1, so alpha and group are both put to the test.
Palette TwoGroupPalette() {
  Palette p("Skin tones");
  p.AddGroup("Shadows");
  p.Add("ink", 0xFF181414u, 0);
  p.Add("gone", 0xFF030201u, 0);
  p.Add("shade", 0x80AAC8F0u, 1);
  p.EraseIndex(1);  // leaves a hole in the ids
  return p;
}

// The size checks are ASSERTs because the loops index both palettes by the size of the first. A
// failed one leaves just this function; the calling test goes on.
void ExpectSamePalette(const Palette& a, const Palette& b) {
  EXPECT_EQ(a.name, b.name);
  ASSERT_EQ(a.groups.size(), b.groups.size());
  for (std::size_t i = 0; i < a.groups.size(); ++i) EXPECT_EQ(a.groups[i].name, b.groups[i].name);
  ASSERT_EQ(a.swatches.size(), b.swatches.size());
  for (std::size_t i = 0; i < a.swatches.size(); ++i) {
    EXPECT_EQ(a.swatches[i].id, b.swatches[i].id);
    EXPECT_EQ(a.swatches[i].name, b.swatches[i].name);
    EXPECT_EQ(a.swatches[i].rgba, b.swatches[i].rgba);
    EXPECT_EQ(a.swatches[i].group, b.swatches[i].group);
  }
}

TEST(PaletteIo, RoundTripKeepsIdsHolesAndGroups) {
  ScratchDir dir("vpal");
  const std::string path = dir.File("skin.vpal");
  const Palette saved = TwoGroupPalette();
  ASSERT_EQ(SavePaletteFile(saved, path), kOk);
  const std::string text = ReadWhole(path);
  // Compares positions: the quote that opens the tag must be the first quote in the text.
  EXPECT_EQ(text.find("\"velmo_palette\": 1"), text.find('"'));  // the first member
  EXPECT_EQ(text.find("\"group\": 0"), std::string::npos);        // group 0 is not written
  Palette loaded;
  ASSERT_EQ(OpenPaletteFile(path, loaded), kOk);
  ExpectSamePalette(saved, loaded);
  // The hole stays a hole: the next new swatch does not reuse id 1 or 2.
  EXPECT_EQ(loaded.Add("new", 0, 0), 3u);
}

TEST(PaletteIo, ReadsTolerantly) {
  ScratchDir dir("vpal");
  struct Case {
    const char* what;
    const char* text;
    // A plain function pointer is enough, since the lambdas below capture nothing. An ASSERT
    // inside one ends that check, not the loop over the cases.
    void (*check)(const Palette&);
  };
  const Case cases[] = {
      {"only the tag", R"({"velmo_palette": 1})",
       [](const Palette& p) {
         EXPECT_EQ(p.name, "Palette");
         ASSERT_EQ(p.groups.size(), 1u);
         EXPECT_EQ(p.groups[0].name, "Colors");
         EXPECT_TRUE(p.swatches.empty());
       }},
      {"older file without groups", R"({"velmo_palette": 1, "name": "Old", "swatches": [
          {"index": 4, "name": "a", "rgba": [1, 2, 3, 4]}, {"index": 9, "rgba": [5, 6, 7]}]})",
       [](const Palette& p) {
         EXPECT_EQ(p.name, "Old");
         ASSERT_EQ(p.swatches.size(), 2u);
         // Red is the lowest byte and alpha the highest, so [1, 2, 3, 4] becomes 0x04030201.
         EXPECT_EQ(p.swatches[0].rgba, 0x04030201u);
         EXPECT_EQ(p.swatches[1].rgba, 0xFF070605u);  // missing alpha is opaque
         EXPECT_EQ(p.swatches[1].group, 0);
       }},
      {"positions stand in for missing ids", R"({"velmo_palette": 0, "swatches": [{}, {"name": "b"}]})",
       [](const Palette& p) {
         ASSERT_EQ(p.swatches.size(), 2u);
         EXPECT_EQ(p.swatches[0].id, 0u);
         EXPECT_EQ(p.swatches[1].id, 1u);
         // A swatch without "rgba" is opaque black.
         EXPECT_EQ(p.swatches[0].rgba, 0xFF000000u);
       }},
      {"colour bytes keep their low 8 bits", R"({"velmo_palette": 1, "swatches": [{"rgba": [300, -1, 0]}]})",
       [](const Palette& p) {
         ASSERT_EQ(p.swatches.size(), 1u);
         // 300 is 0x12C and keeps 0x2C as red, -1 becomes 0xFF as green, blue is 0, and the
         // missing alpha is 0xFF.
         EXPECT_EQ(p.swatches[0].rgba, 0xFF00FF2Cu);
       }},
      {"hostile ids and groups", R"({"velmo_palette": 1, "groups": ["A", 7], "swatches": [
          {"index": 70000}, {"index": -1}, {"index": 65535}, {"index": 65534, "group": 1},
          {"index": 5, "group": 9}, {"index": 5, "name": "again"}, {"index": 2.9, "group": -3}]})",
       [](const Palette& p) {
         ASSERT_EQ(p.groups.size(), 2u);
         EXPECT_EQ(p.groups[0].name, "A");
         // The 7 is not a string, yet it keeps its place as a group with an empty name. Dropping
         // it would shift the numbers of later groups.
         EXPECT_EQ(p.groups[1].name, "");
         // Of seven swatches three remain, in file order. 70000, -1 and 65535 are out of range,
         // 65534 being the highest id accepted, and the second 5 is a repeat. 2.9 is cut to 2, and
         // the groups 9 and -3, which do not exist, fall back to 0.
         ASSERT_EQ(p.swatches.size(), 3u);
         EXPECT_EQ(p.swatches[0].id, 65534u);
         EXPECT_EQ(p.swatches[0].group, 1);
         EXPECT_EQ(p.swatches[1].id, 5u);
         EXPECT_EQ(p.swatches[1].group, 0);
         EXPECT_EQ(p.swatches[1].name, "");  // the first of a repeated id is kept
         EXPECT_EQ(p.swatches[2].id, 2u);
         EXPECT_EQ(p.swatches[2].group, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("case.vpal");
    ASSERT_TRUE(WriteWhole(path, c.text));
    Palette p;
    ASSERT_EQ(OpenPaletteFile(path, p), kOk);
    c.check(p);
  }
}

TEST(PaletteIo, RefusalsLeaveThePaletteAlone) {
  ScratchDir dir("vpal");
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"a project, not a colour model", R"({"app": "velmo", "palette": {}})"},
      {"not an object", "[1, 2]"},
      {"not JSON", "{\"velmo_palette\": 1,"},
      {"empty file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("bad.vpal");
    ASSERT_TRUE(WriteWhole(path, c.text));
    // Starts from a filled palette, so that a reader which cleared or half filled it before
    // refusing would be noticed.
    Palette p = TwoGroupPalette();
    EXPECT_EQ(OpenPaletteFile(path, p), kStatusInvalid);
    ExpectSamePalette(TwoGroupPalette(), p);
  }
  Palette p;
  // A missing file gets the same status as an unreadable one; callers cannot tell them apart by
  // it.
  EXPECT_EQ(OpenPaletteFile(dir.File("missing.vpal"), p), kStatusInvalid);
}

TEST(PaletteIo, SaveReplacesWholeOrLeavesTheOldFile) {
  ScratchDir dir("vpal");
  const std::string path = dir.File("model.vpal");
  ASSERT_TRUE(WriteWhole(path, std::string(100000, 'x')));  // longer than the new file
  ASSERT_EQ(SavePaletteFile(TwoGroupPalette(), path), kOk);
  Palette p;
  // Any of the 100000 old bytes left behind the new text would not belong to the JSON.
  EXPECT_EQ(OpenPaletteFile(path, p), kOk);
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));

  // A target that cannot be replaced (a folder): 5, the folder untouched, nothing left over.
  const std::string folder = dir.File("folder.vpal");
  ASSERT_TRUE(MakeFolder(folder));
  // The file inside shows whether the folder survived, and keeps the folder from being empty, so
  // it cannot simply be removed to make room.
  ASSERT_TRUE(WriteWhole(folder + "/inside", "keep"));
  EXPECT_EQ(SavePaletteFile(TwoGroupPalette(), folder), kStatusBadFormat);
  EXPECT_EQ(ReadWhole(folder + "/inside"), "keep");
  EXPECT_FALSE(testing::TemporaryLeftBeside(folder));

  // A temporary file that cannot be created: 5 and the old file as it was.
  const std::string old = ReadWhole(path);
  // Declared after the saves that must succeed, since the fault stays in force for the rest of the
  // test.
  const testing::TemporaryFaultScope refused(TemporaryFault::kCannotCreate);
  // An empty palette differs from the one on disk, so even a partial write would show in the
  // comparison with the old text.
  EXPECT_EQ(SavePaletteFile(Palette{}, path), kStatusBadFormat);
  EXPECT_EQ(ReadWhole(path), old);
  EXPECT_FALSE(testing::TemporaryLeftBeside(path));
}

}  // namespace
}  // namespace velmo
