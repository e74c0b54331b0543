/*
 * Runs BrushLibrary against a real folder on disk: most tests build a library under Root(), change
 * it through its public calls, then compare the presets vector, the paths vector and the files in
 * Presets(). Index i in presets and in paths stands for the same brush, and the sorted file names
 * carry the order from one Load to the next. Load has to come first, because it gives the library
 * the root that adding and importing write under. Calls that report a status give 0 on success and
 * 4 for an index out of range, while calls that return an index give -1 on failure.
 */
#include "assets/brush_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/brush_tip_io.h"
#include "assets/brush_files.h"
#include "tests/assets/brush_folder_fixture.h"

namespace velmo {
namespace {

using testing::BrushFolderTest;
using Strings = std::vector<std::string>;

class BrushLibraryTest : public BrushFolderTest {
 protected:
  // A loaded library of presets named after `names`, added in order (files 010, 020...).
  void AddAll(BrushLibrary& lib, const Strings& names) {
    // The folder need not exist yet: Load returns kOk for a missing one and still roots the
    // library, so the adds below can create it. ASSERT_GE leaves only this helper, so the calling
    // test goes on after a failed add.
    EXPECT_EQ(lib.Load(Root()), kOk);
    for (const std::string& n : names) {
      BrushPreset p;
      p.name = n;
      ASSERT_GE(lib.AddPreset(p), 0) << n;
    }
  }
  Strings PresetFiles() const { return Files(Presets()); }
};

// Outer spaces are trimmed, then each byte outside the allowed set becomes one underscore, so the
// two UTF-8 bytes of the accented letter give "caf__" and ".." cannot climb to a parent folder. A
// name with nothing left falls back to "Brush". Device names reserved by Windows get a trailing
// underscore in either case, but COM10 is not one of them. The result is cut to 100 bytes.
TEST(BrushFileNames, SafeFileNameKeepsPortableBytesOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ink Pen", "Ink Pen"},
      {"a/b:c", "a_b_c"},
      {"Dry (wet) - x_y", "Dry (wet) - x_y"},
      {"  pad  ", "pad"},
      {"   ", "Brush"},
      {"", "Brush"},
      {"caf\xc3\xa9", "caf__"},
      {"..", "__"},
      {"CON", "CON_"},
      {"lpt1", "lpt1_"},
      {"COM10", "COM10"},
      {std::string(300, 'x'), std::string(100, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
}

// A prefix needs both digits and a following space, so "42" has none. "010 " is all prefix, and it
// is kept whole as a stem because stripping it would leave an empty name. OrderPrefixFor(i) is (i
// + 1) * 10 padded to three digits: 0 gives "010 " and 15 gives "160 ".
TEST(BrushFileNames, OrderPrefixIsLeadingDigitsAndSpaces) {
  EXPECT_EQ(OrderPrefix("010 Ink Pen"), "010 ");
  EXPECT_EQ(OrderPrefix("1010  X"), "1010  ");
  EXPECT_EQ(OrderPrefix("Ink 010"), "");
  EXPECT_EQ(StemWithoutOrderPrefix("010 Ink Pen"), "Ink Pen");
  EXPECT_EQ(StemWithoutOrderPrefix("010 "), "010 ");
  EXPECT_EQ(StemWithoutOrderPrefix("42"), "42");
  EXPECT_EQ(OrderPrefixFor(0), "010 ");
  EXPECT_EQ(OrderPrefixFor(15), "160 ");
}

TEST_F(BrushLibraryTest, LoadSortsByFileNameAndKeepsTheFirstOfEachName) {
  WritePresetFile("010 Ink Pen.ini", "Ink Pen");
  WritePresetFile("005 Other.ini", "Other");
  WritePresetFile("020 X.ini", "Ink Pen", 3);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), 0);
  EXPECT_EQ(Names(lib), (Strings{"Other", "Ink Pen"}));
  // The radius of 8, not 3, shows that the entry came from "010 Ink Pen.ini" and not from the
  // later duplicate.
  EXPECT_EQ(lib.presets[1].radius, 8.0f);
  ASSERT_EQ(lib.paths.size(), 2u);
  EXPECT_EQ(PathFromUtf8(lib.paths[1]).filename(), "010 Ink Pen.ini");
  // The skipped duplicate stays on disk.
  EXPECT_TRUE(std::filesystem::exists(Presets() / "020 X.ini"));
}

TEST_F(BrushLibraryTest, LoadTakesOnlyExactExtensionsAndReadableRasters) {
  WritePresetFile("010 A.ini", "A");
  WritePresetFile("020 B.INI", "B");
  // A directory can carry a preset's extension, so Load has to check the kind of entry as well as
  // its name.
  std::filesystem::create_directories(Presets() / "030 Dir.ini");
  std::filesystem::create_directories(dir_ / "lib" / "tips");
  BrushTip tip;
  tip.width = tip.height = 2;
  tip.texels = {0, 64, 128, 255};
  ASSERT_EQ(SaveBrushTipPng(tip, PathToUtf8(dir_ / "lib" / "tips" / "good.png")), 0);
  ASSERT_EQ(SaveBrushTipPng(tip, PathToUtf8(dir_ / "lib" / "tips" / "upper.PNG")), 0);
  std::ofstream(dir_ / "lib" / "tips" / "junk.png") << "not a png";

  BrushLibrary lib;
  // Load still reports kOk: the upper-case extensions, the directory and the undecodable PNG are
  // passed over and do not count as errors.
  EXPECT_EQ(lib.Load(Root()), kOk);
  EXPECT_EQ(Names(lib), (Strings{"A"}));
  EXPECT_EQ(lib.TipNames(), (Strings{"good"}));
  EXPECT_TRUE(lib.TextureNames().empty());
  ASSERT_NE(lib.FindTip("good"), nullptr);
  EXPECT_EQ(lib.FindTip("good")->texels, tip.texels);
  EXPECT_EQ(lib.FindTip(""), nullptr);
}

// A folder that is not there counts as an empty library, so Load and SaveAll both succeed. A
// library that was never loaded has no place to write, so AddPreset returns -1 and ImportTip an
// empty name.
TEST_F(BrushLibraryTest, MissingFoldersLoadEmptyAndAnEmptyRootAddsNothing) {
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(PathToUtf8(dir_ / "nowhere")), 0);
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_EQ(lib.SaveAll(), 0);

  BrushLibrary unrooted;
  EXPECT_EQ(unrooted.AddPreset(BrushPreset{}), -1);
  EXPECT_TRUE(unrooted.ImportTip(PathToUtf8(dir_ / "x.png")).empty());
}

TEST_F(BrushLibraryTest, AddNumbersFromTheCountAndKeepsTheNameApartFromTheFile) {
  BrushLibrary lib;
  AddAll(lib, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11", "P12", "P13", "P14"});
  BrushPreset odd;
  odd.name = "a/b:c";
  // Fifteen presets are already there, so the new one gets index 15 and the prefix (15 + 1) * 10 =
  // 160. Only the file name loses the slash and colon; the name inside the ini stays exact, so a
  // reload gives it back unchanged.
  EXPECT_EQ(lib.AddPreset(odd), 15);
  EXPECT_EQ(lib.presets[15].name, "a/b:c");
  EXPECT_EQ(PathFromUtf8(lib.paths[15]).filename(), "160 a_b_c.ini");
  EXPECT_EQ(NameIn(Presets() / "160 a_b_c.ini"), "a/b:c");
}

TEST_F(BrushLibraryTest, AddMakesNamesUnique) {
  BrushLibrary lib;
  AddAll(lib, {"", "", "Marker", "Marker"});
  // An empty name becomes "Brush" before the uniqueness check, so the second one is numbered like
  // any other clash. Numbering starts at 2.
  EXPECT_EQ(Names(lib), (Strings{"Brush", "Brush 2", "Marker", "Marker 2"}));
  EXPECT_EQ(PresetFiles(), (Strings{"010 Brush.ini", "020 Brush 2.ini", "030 Marker.ini", "040 Marker 2.ini"}));
}

// No new or renamed preset may take a file that another preset or file already holds.
TEST_F(BrushLibraryTest, AddNeverTakesAnotherPresetsFile) {
  {  // Two names with one safe file name, and a prefix repeated after a deletion.
    BrushLibrary lib;
    AddAll(lib, {"A", "b/c"});
    // With A gone, "020 b_c.ini" sits at index 0 and the count is 1, so the next add gets the
    // prefix 020 again. "b:c" also turns into b_c, so the wanted file is taken and the stem gains
    // " 2".
    ASSERT_EQ(lib.DeletePreset(0), 0);
    BrushPreset p;
    p.name = "b:c";
    ASSERT_EQ(lib.AddPreset(p), 1);
    EXPECT_EQ(PathFromUtf8(lib.paths[1]).filename(), "020 b_c 2.ini");
    EXPECT_EQ(NameIn(Presets() / "020 b_c.ini"), "b/c");
  }
  // Without this wipe the next block's Load would pick up the two presets above and its prefixes
  // would shift.
  std::filesystem::remove_all(dir_ / "lib");
  {  // Names that differ only in case: one file on a case-folding file system.
    BrushLibrary lib;
    AddAll(lib, {"A", "INK PEN"});
    ASSERT_EQ(lib.DeletePreset(0), 0);
    BrushPreset p;
    p.name = "Ink Pen";
    ASSERT_EQ(lib.AddPreset(p), 1);
    // The suffix is expected on every platform, so the clash check has to ignore case itself;
    // asking a case-sensitive file system whether this exact name exists would find nothing.
    EXPECT_EQ(PathFromUtf8(lib.paths[1]).filename(), "020 Ink Pen 2.ini");
    EXPECT_EQ(NameIn(Presets() / "020 INK PEN.ini"), "INK PEN");
  }
  std::filesystem::remove_all(dir_ / "lib");
  {  // A file the library did not load (a duplicate name) is not the library's to replace.
    WritePresetFile("005 A.ini", "A");
    WritePresetFile("010 B.ini", "A", 5);
    BrushLibrary lib;
    EXPECT_EQ(lib.Load(Root()), kOk);
    // This empties the library, yet "010 B.ini" stays on disk because its preset name A was a
    // duplicate at load. The new preset B at index 0 wants exactly that file name and has to step
    // aside to "010 B 2.ini".
    ASSERT_EQ(lib.DeletePreset(0), 0);
    BrushPreset p;
    p.name = "B";
    ASSERT_EQ(lib.AddPreset(p), 0);
    EXPECT_EQ(PathFromUtf8(lib.paths[0]).filename(), "010 B 2.ini");
    EXPECT_EQ(NameIn(Presets() / "010 B.ini"), "A");
  }
}

TEST_F(BrushLibraryTest, RenameRewritesTheFileUnderItsPrefix) {
  BrushLibrary lib;
  AddAll(lib, {"Ink Pen", "Other"});
  // The new name is trimmed, and the file keeps its "010 " prefix so the brush holds its place in
  // the order. The file under the old name must be gone, or the next Load would find two presets.
  EXPECT_EQ(lib.RenamePreset(0, "  My Pen "), 0);
  EXPECT_EQ(lib.presets[0].name, "My Pen");
  EXPECT_EQ(PresetFiles(), (Strings{"010 My Pen.ini", "020 Other.ini"}));
  EXPECT_EQ(NameIn(Presets() / "010 My Pen.ini"), "My Pen");

  // A name that trims to nothing is refused with 2, a bad index with 4.
  EXPECT_EQ(lib.RenamePreset(0, " \t "), 2);
  EXPECT_EQ(lib.RenamePreset(2, "x"), 4);
  EXPECT_EQ(lib.RenamePreset(-1, "x"), 4);

  EXPECT_EQ(lib.RenamePreset(0, "Other"), 0);
  EXPECT_EQ(lib.presets[0].name, "Other 2");
  EXPECT_EQ(lib.RenamePreset(0, "Other 2"), 0);  // its own name is no clash
  EXPECT_EQ(PresetFiles(), (Strings{"010 Other 2.ini", "020 Other.ini"}));
}

TEST_F(BrushLibraryTest, RenameNeverTakesAnotherPresetsFile) {
  BrushLibrary lib;
  AddAll(lib, {"X", "Y"});
  ASSERT_EQ(lib.DeletePreset(0), 0);
  BrushPreset z;
  z.name = "Z";
  ASSERT_EQ(lib.AddPreset(z), 1);  // "020 Z.ini" beside "020 Y.ini"
  // Name and file clash by different rules here. "y" differs from "Y" as a preset name and is kept
  // as it is, but "020 y.ini" equals "020 Y.ini" once case is ignored, so only the file stem gets
  // a number.
  EXPECT_EQ(lib.RenamePreset(1, "y"), 0);
  EXPECT_EQ(lib.presets[1].name, "y");
  EXPECT_EQ(PathFromUtf8(lib.paths[1]).filename(), "020 y 2.ini");
  EXPECT_EQ(NameIn(Presets() / "020 Y.ini"), "Y");
  EXPECT_EQ(PresetFiles(), (Strings{"020 Y.ini", "020 y 2.ini"}));
}

TEST_F(BrushLibraryTest, RenameThatOnlyChangesCaseKeepsOneFile) {
  BrushLibrary lib;
  AddAll(lib, {"Ink Pen"});
  EXPECT_EQ(lib.RenamePreset(0, "ink pen"), 0);
  // The listing is read back instead of testing for a fixed name, because a case-folding file
  // system may keep the old spelling. There the old and new paths are one file, so removing the
  // old path after writing the new one would lose the preset.
  const Strings files = PresetFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(NameIn(Presets() / files[0]), "ink pen");
  BrushLibrary again;
  EXPECT_EQ(again.Load(Root()), kOk);
  EXPECT_EQ(Names(again), (Strings{"ink pen"}));
}

TEST_F(BrushLibraryTest, DeleteRemovesOnlyThatFile) {
  BrushLibrary lib;
  AddAll(lib, {"A", "B", "C"});
  EXPECT_EQ(lib.DeletePreset(1), 0);
  // Two presets are left after the first delete, so index 2 is now past the end. The remaining
  // files keep their prefixes, and the gap at 020 stays.
  EXPECT_EQ(lib.DeletePreset(2), 4);
  EXPECT_EQ(Names(lib), (Strings{"A", "C"}));
  EXPECT_EQ(PresetFiles(), (Strings{"010 A.ini", "030 C.ini"}));
  EXPECT_EQ(lib.paths.size(), 2u);
}

TEST_F(BrushLibraryTest, ReorderMovesAndRenumbersEveryFile) {
  BrushLibrary lib;
  AddAll(lib, {"A", "B", "C", "D"});
  // The target is the index the preset has once the move is done: taking A out of 0 and putting it
  // at 2 gives B, C, A, D.
  EXPECT_EQ(lib.Reorder(0, 2), 0);
  EXPECT_EQ(Names(lib), (Strings{"B", "C", "A", "D"}));
  EXPECT_EQ(PresetFiles(), (Strings{"010 B.ini", "020 C.ini", "030 A.ini", "040 D.ini"}));
  EXPECT_EQ(PathFromUtf8(lib.paths[2]).filename(), "030 A.ini");

  EXPECT_EQ(lib.Reorder(3, 0), 0);
  EXPECT_EQ(Names(lib), (Strings{"D", "B", "C", "A"}));
  // A fresh library knows only the files, so equal names prove that the prefixes alone carry the
  // new order.
  BrushLibrary again;
  EXPECT_EQ(again.Load(Root()), kOk);
  EXPECT_EQ(Names(again), Names(lib));

  // Moving a preset onto itself succeeds without effect. The target must be below the count, so 4
  // is refused in a list of four.
  EXPECT_EQ(lib.Reorder(1, 1), 0);
  EXPECT_EQ(lib.Reorder(0, 4), 4);
  EXPECT_EQ(lib.Reorder(-1, 0), 4);
  EXPECT_EQ(Names(lib), (Strings{"D", "B", "C", "A"}));
}

TEST_F(BrushLibraryTest, ReorderKeepsFileStemsNotPresetNames) {
  WritePresetFile("010 old stem.ini", "A");
  WritePresetFile("020 B.ini", "B");
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  // Only the prefix changes: the file whose preset is called A stays "old stem" and moves from 010
  // to 020.
  EXPECT_EQ(lib.Reorder(0, 1), 0);
  EXPECT_EQ(PresetFiles(), (Strings{"010 B.ini", "020 old stem.ini"}));
}

TEST_F(BrushLibraryTest, ReorderNeverReplacesAFileItDoesNotOwn) {
  WritePresetFile("010 A.ini", "A");
  WritePresetFile("015 B.ini", "B");
  WritePresetFile("020 A.ini", "A", 42);  // a skipped duplicate, still the user's file
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  ASSERT_EQ(Names(lib), (Strings{"A", "B"}));
  // B takes 010 and A should become "020 A.ini", but the skipped duplicate holds that name, so A
  // goes to "020 A 2.ini". In the listing below it comes first because a space sorts before a dot.
  EXPECT_EQ(lib.Reorder(1, 0), 0);
  EXPECT_EQ(PresetFiles(), (Strings{"010 B.ini", "020 A 2.ini", "020 A.ini"}));
  BrushPreset kept;
  ASSERT_EQ(ParseBrushIni(PathToUtf8(Presets() / "020 A.ini"), kept), 0);
  // The radius of 42 marks the user's own file, so this shows its content survived and not just
  // its name.
  EXPECT_EQ(kept.radius, 42.0f);
  EXPECT_EQ(PathFromUtf8(lib.paths[1]).filename(), "020 A 2.ini");
}

TEST_F(BrushLibraryTest, LoadRecoversPresetsStrandedByAnInterruptedReorder) {
  WritePresetFile("010 A.ini", "A");
  WritePresetFile("__reorder_1.tmp", "Lost", 5);
  WritePresetFile("__reorder_0.tmp", "A", 6);  // a twin name: both files stay on disk
  BrushLibrary lib;
  // Load turns the leftover files back into ini files before it lists the folder. Number 0 returns
  // under prefix 010 and number 1 under 020, each with its preset name as the stem. "010 A.ini" is
  // taken, so the twin becomes "010 A 2.ini"; both carry the name A, and the list shows it once.
  EXPECT_EQ(lib.Load(Root()), kOk);
  EXPECT_EQ(Names(lib), (Strings{"A", "Lost"}));
  EXPECT_EQ(lib.presets[1].radius, 5.0f);
  const Strings files = PresetFiles();
  EXPECT_EQ(files, (Strings{"010 A 2.ini", "010 A.ini", "020 Lost.ini"}));
}

TEST_F(BrushLibraryTest, DuplicateInsertsTheCopyAfterItsSource) {
  BrushLibrary lib;
  AddAll(lib, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11", "P12", "P13", "P14"});
  lib.presets[3].radius = 21;
  ASSERT_EQ(lib.SavePreset(3), 0);
  // The result is the index of the copy, one past its source.
  EXPECT_EQ(lib.DuplicatePreset(3), 4);
  ASSERT_EQ(lib.Count(), 16);
  EXPECT_EQ(lib.presets[4].name, "P3 copy");
  EXPECT_EQ(lib.presets[4].radius, 21.0f);
  EXPECT_EQ(lib.presets[5].name, "P4");
  // The insert shifts the later presets, so their files must be renumbered too: P4 goes from "050
  // P4.ini" to "060 P4.ini". Checking each path against its index would catch a file left behind.
  for (int i = 0; i < lib.Count(); ++i)
    EXPECT_EQ(PathFromUtf8(lib.paths[i]).filename(), OrderPrefixFor(i) + lib.presets[i].name + ".ini");
  EXPECT_EQ(PresetFiles().size(), 16u);
  EXPECT_EQ(lib.DuplicatePreset(16), -1);
}

TEST_F(BrushLibraryTest, DuplicatingTwiceNumbersTheCopies) {
  BrushLibrary lib;
  AddAll(lib, {"Marker", "Other"});
  EXPECT_EQ(lib.DuplicatePreset(0), 1);
  // The new copy again lands right after the source and pushes the first one to index 2. "Marker
  // copy" is taken by then, so this one is numbered.
  EXPECT_EQ(lib.DuplicatePreset(0), 1);
  EXPECT_EQ(Names(lib), (Strings{"Marker", "Marker copy 2", "Marker copy", "Other"}));
  EXPECT_EQ(PresetFiles(), (Strings{"010 Marker.ini", "020 Marker copy 2.ini", "030 Marker copy.ini", "040 Other.ini"}));
}

TEST_F(BrushLibraryTest, SetPresetTakesSettingsButNotIdentity) {
  BrushLibrary lib;
  AddAll(lib, {"Pen"});
  lib.presets[0].color = {1, 2, 3, 255};
  BrushPreset source;
  source.name = "Something Else";
  source.mode = kBrushEraser;
  source.color = {9, 9, 9, 9};
  source.radius = 33;
  source.stabilizer = 4;
  source.tip = "nothing";
  // Name, mode and color belong to the preset and stay, while radius, stabilizer and the tip name
  // are taken over. No raster is called "nothing", so the name is kept and the image pointer is
  // null.
  EXPECT_EQ(lib.SetPreset(0, source), 0);
  const BrushPreset& p = lib.presets[0];
  EXPECT_EQ(p.name, "Pen");
  EXPECT_EQ(p.mode, kBrushPen);
  EXPECT_EQ(p.color, (BrushColor{1, 2, 3, 255}));
  EXPECT_EQ(p.radius, 33.0f);
  EXPECT_EQ(p.stabilizer, 4);
  EXPECT_EQ(p.tip, "nothing");
  EXPECT_EQ(p.tipImage, nullptr);
  EXPECT_EQ(lib.SetPreset(1, source), 4);

  // Memory only until saved.
  BrushLibrary disk;
  EXPECT_EQ(disk.Load(Root()), kOk);
  EXPECT_EQ(disk.presets[0].radius, 8.0f);
  EXPECT_EQ(lib.SaveAll(), 0);
  // Loading again into a used library replaces its list, so index 0 now shows the saved radius of
  // 33.
  EXPECT_EQ(disk.Load(Root()), kOk);
  EXPECT_EQ(disk.presets[0].radius, 33.0f);
  EXPECT_EQ(lib.SavePreset(1), 4);
}

TEST_F(BrushLibraryTest, ImportedTipsGetNamesNoFileHolds) {
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  BrushTip tip;
  tip.width = tip.height = 3;
  tip.texels = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  const std::string source = PathToUtf8(dir_ / "Chalk Big.png");
  ASSERT_EQ(SaveBrushTipPng(tip, source), 0);
  EXPECT_EQ(lib.ImportTip(source), "Chalk Big");
  EXPECT_EQ(lib.ImportTip(source), "Chalk Big 2");
  EXPECT_EQ(lib.TipNames(), (Strings{"Chalk Big", "Chalk Big 2"}));
  ASSERT_NE(lib.FindTip("Chalk Big 2"), nullptr);
  EXPECT_EQ(lib.FindTip("Chalk Big 2")->texels, tip.texels);

  // A file of the same name in another case would be replaced on a case-folding system.
  const std::string lower = PathToUtf8(dir_ / "chalk big.png");
  // On a case-folding file system this overwrites "Chalk Big.png", which does no harm because both
  // hold the same tip; the texture import from `source` below still works.
  ASSERT_EQ(SaveBrushTipPng(tip, lower), 0);
  // With case ignored, both "chalk big" and "chalk big 2" are held, so the first free number is 3.
  EXPECT_EQ(lib.ImportTip(lower), "chalk big 3");

  // Textures live in their own folder, so the tips of the same name do not count as a clash.
  EXPECT_EQ(lib.ImportTexture(source), "Chalk Big");
  EXPECT_TRUE(lib.ImportTexture(PathToUtf8(dir_ / "missing.png")).empty());
  EXPECT_EQ(Files(dir_ / "lib" / "tips"), (Strings{"Chalk Big 2.png", "Chalk Big.png", "chalk big 3.png"}));
}

TEST_F(BrushLibraryTest, ResolveAssetsPointsIntoTheLibrary) {
  std::filesystem::create_directories(dir_ / "lib" / "textures");
  BrushTip paper;
  paper.width = paper.height = 2;
  paper.texels = {1, 2, 3, 4};
  ASSERT_EQ(SaveBrushTipPng(paper, PathToUtf8(dir_ / "lib" / "textures" / "grain.png")), 0);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  BrushPreset p;
  p.texture = "grain";
  p.tip = "grain";
  lib.ResolveAssets(p);
  // The preset borrows a pointer to the library's own entry and does not get a copy, so the
  // pointer is good only as long as the library keeps that entry. Tips and textures are looked up
  // apart: "grain" as a tip finds nothing.
  EXPECT_EQ(p.textureImage, &lib.textures.at("grain"));
  EXPECT_EQ(p.tipImage, nullptr);
}

}  // namespace
}  // namespace velmo
