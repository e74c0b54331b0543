/*
 * Pins the stock brushes and the way InstallDefaults puts them into a folder. kRows and Expected
 * build the fifteen presets from hand-written values; these are compared with BuiltinBrushes() and
 * with what Load reads back after an install. The other tests prepare a folder that was edited,
 * reordered, partly occupied or cannot be created, run the install and check what changed. A stock
 * brush is looked up by its preset name and, if that is absent, written under its stock file name
 * unless the name is held. A plain run keeps what is there, while a forced one restores stock
 * values.
 */
#include "assets/builtin_brushes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/brush_tip_io.h"
#include "assets/brush_library.h"
#include "tests/assets/brush_folder_fixture.h"

namespace velmo {
namespace {

using testing::BrushFolderTest;
using Strings = std::vector<std::string>;

// The stock table as the product defines it, written out independently of the code.
struct Row {
  const char* file;
  const char* name;
  std::int32_t mode;
  float radius, hardness, flow, opacity, spacing;
  std::int32_t stabilizer;
};
// Rows stand in file name order, so kRows[i] matches both entry i of the table and preset i after
// a Load. A new row has to keep that order, and the counts and indices written into the tests
// below have to follow.
constexpr Row kRows[] = {
    {"010 Ink Pen.ini", "Ink Pen", 0, 7, 0.5f, 0.5f, 1, 0.08f, 7},
    {"020 Textured Pencil.ini", "Textured Pencil", 0, 4, 0.55f, 0.85f, 1, 0.1f, 3},
    {"030 Splatter Ink.ini", "Splatter Ink", 0, 12, 0.8f, 0.9f, 1, 0.22f, 2},
    {"040 Marker.ini", "Marker", 1, 14, 0.4f, 0.35f, 0.9f, 0.12f, 4},
    {"050 Airbrush.ini", "Airbrush", 3, 24, 0, 0.06f, 1, 0.15f, 0},
    {"060 Eraser.ini", "Eraser", 2, 12, 0.85f, 1, 1, 0.1f, 0},
    {"070 Sketch Pencil.ini", "Sketch Pencil", 0, 3.5f, 0.65f, 0.9f, 1, 0.08f, 2},
    {"080 Charcoal.ini", "Charcoal", 0, 11, 0.3f, 0.8f, 1, 0.14f, 2},
    {"090 Dry Ink.ini", "Dry Ink", 0, 7, 0.85f, 1, 1, 0.08f, 5},
    {"100 Soft Round.ini", "Soft Round", 0, 16, 0.05f, 0.55f, 1, 0.12f, 0},
    {"110 Flat Brush.ini", "Flat Brush", 0, 20, 0.95f, 1, 1, 0.1f, 0},
    {"120 Watercolor.ini", "Watercolor", 1, 16, 0.25f, 0.3f, 0.85f, 0.12f, 3},
    {"130 Water.ini", "Water", 1, 14, 0.2f, 0.15f, 1, 0.1f, 2},
    {"140 Soft Eraser.ini", "Soft Eraser", 2, 18, 0, 0.4f, 1, 0.1f, 0},
    {"150 Smudge.ini", "Smudge", 4, 13, 0.35f, 0.7f, 1, 0.07f, 3},
};

// Fills in the row's columns first and then the extras by name, so one brush can collect several:
// Marker gets blend, dilution and persistence from its own line and the flow curve from the list
// at the end. The image pointers stay null until a library resolves them.
BrushPreset Expected(const Row& r) {
  BrushPreset p;  // every value not set below keeps the preset default
  p.name = r.name;
  p.mode = r.mode;
  p.radius = r.radius;
  p.hardness = r.hardness;
  p.flow = r.flow;
  p.opacity = r.opacity;
  p.spacing = r.spacing;
  p.stabilizer = r.stabilizer;
  const std::string n = r.name;
  const DynamicsCurve pressureFlow{0, 1, 0, 1}, steadySize{0, 1, 1, 1};
  if (n == "Textured Pencil") p.texture = "paper1", p.textureStrength = 0.55f, p.textureScale = 1;
  if (n == "Splatter Ink") p.tip = "splatter";
  if (n == "Marker") p.blend = 0.55f, p.dilution = 0.25f, p.persistence = 0.85f;
  if (n == "Airbrush") p.airRate = 120, p.sizeCurve = steadySize;
  if (n == "Charcoal") p.tip = "chalk", p.texture = "paper1", p.textureStrength = 0.4f, p.textureScale = 1;
  if (n == "Dry Ink") p.texture = "paper1", p.textureStrength = 0.7f, p.textureScale = 1, p.velCurve = {0, 1, 1, 0.45f};
  if (n == "Flat Brush") p.sizeCurve = steadySize;
  if (n == "Watercolor") p.blend = 0.45f, p.dilution = 0.5f, p.persistence = 0.7f;
  if (n == "Water") p.blend = 0.9f, p.dilution = 0.7f, p.persistence = 0.95f;
  for (const char* f : {"Marker", "Airbrush", "Sketch Pencil", "Charcoal", "Soft Round", "Watercolor", "Water",
                        "Soft Eraser", "Smudge"})
    if (n == f) p.flowCurve = pressureFlow;
  return p;
}

// The three-digit prefixes make row order equal to sorted order, so the result can be compared
// directly with a folder listing.
Strings StockFiles() {
  Strings files;
  for (const Row& r : kRows) files.push_back(r.file);
  return files;
}

TEST(BuiltinBrushes, TableMatchesTheStockValuesFieldByField) {
  const auto table = BuiltinBrushes();
  // This has to stop the test on a mismatch, because the loop uses the table's size to index
  // kRows.
  ASSERT_EQ(table.size(), std::size(kRows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kRows[i].name);
    EXPECT_STREQ(table[i].fileName, kRows[i].file);
    const BrushPreset want = Expected(kRows[i]);
    const BrushPreset& got = table[i].preset;
    // Fields are compared one by one before the whole preset, so that a failure names the value
    // that is off.
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.radius, want.radius);
    EXPECT_EQ(got.hardness, want.hardness);
    EXPECT_EQ(got.flow, want.flow);
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.spacing, want.spacing);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.sizeCurve, want.sizeCurve);
    EXPECT_EQ(got.flowCurve, want.flowCurve);
    EXPECT_EQ(got.velCurve, want.velCurve);
    EXPECT_EQ(got.tiltCurve, want.tiltCurve);
    EXPECT_EQ(got.blend, want.blend);
    EXPECT_EQ(got.dilution, want.dilution);
    EXPECT_EQ(got.persistence, want.persistence);
    EXPECT_EQ(got.airRate, want.airRate);
    EXPECT_EQ(got.tip, want.tip);
    EXPECT_EQ(got.texture, want.texture);
    EXPECT_EQ(got.textureStrength, want.textureStrength);
    EXPECT_EQ(got.textureScale, want.textureScale);
    EXPECT_EQ(got.stabilizer, want.stabilizer);
    // The table holds raster names only; the pointers come from ResolveAssets once a library has
    // loaded its files.
    EXPECT_EQ(got.tipImage, nullptr);
    EXPECT_EQ(got.textureImage, nullptr);
    EXPECT_EQ(got, want);  // and nothing else differs
  }
}

class InstallDefaultsTest : public BrushFolderTest {
 protected:
  void Install(bool force) { ASSERT_EQ(BrushLibrary::InstallDefaults(Root(), force), 0); }
  // Every file under the library root with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ / "lib"))
      if (e.is_regular_file()) all[PathToUtf8(e.path())] = Slurp(e.path());
    return all;
  }
};

TEST_F(InstallDefaultsTest, FillsAnEmptyFolderWithTheStockSet) {
  Install(false);
  EXPECT_EQ(Files(Presets()), StockFiles());
  EXPECT_EQ(Files(dir_ / "lib" / "tips"), (Strings{"chalk.png", "splatter.png"}));
  EXPECT_EQ(Files(dir_ / "lib" / "textures"), (Strings{"paper1.png"}));

  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  ASSERT_EQ(lib.Count(), 15);
  for (int i = 0; i < 15; ++i) {
    BrushPreset want = Expected(kRows[i]);
    // Load has already bound the library's presets to its rasters, so the expected preset is bound
    // to the same library before the two are compared.
    lib.ResolveAssets(want);
    EXPECT_EQ(lib.presets[i], want) << kRows[i].name;
  }
  // The generated rasters are written exactly.
  BrushTip chalk, splatter, paper;
  ASSERT_EQ(OpenBrushTipPng(PathToUtf8(dir_ / "lib" / "tips" / "chalk.png"), chalk), 0);
  ASSERT_EQ(OpenBrushTipPng(PathToUtf8(dir_ / "lib" / "tips" / "splatter.png"), splatter), 0);
  ASSERT_EQ(OpenBrushTipPng(PathToUtf8(dir_ / "lib" / "textures" / "paper1.png"), paper), 0);
  // The generators are called again with the same arguments and must give the same texels each
  // time, or the written file could not match.
  EXPECT_EQ(chalk.texels, MakeRoundTip(64, 827845).texels);
  EXPECT_EQ(splatter.texels, MakeShapedTip(64, 853665).texels);
  EXPECT_EQ(paper.width, 256);
  EXPECT_EQ(paper.texels, MakeNoiseTip(256, 782069).texels);
  // Index 7 is Charcoal, the one stock brush that uses both a tip and a texture.
  EXPECT_NE(lib.presets[7].tipImage, nullptr);
  EXPECT_NE(lib.presets[7].textureImage, nullptr);
}

TEST_F(InstallDefaultsTest, ASecondPlainRunChangesNothing) {
  Install(false);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  lib.presets[3].radius = 77;  // the user tunes the Marker
  ASSERT_EQ(lib.SavePreset(3), 0);
  // These bytes are no valid PNG, and a plain install has to keep them all the same: what counts
  // is that the file exists, not that it can be read.
  std::ofstream(dir_ / "lib" / "tips" / "chalk.png", std::ios::trunc) << "user bytes";
  const auto before = Snapshot();
  Install(false);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(InstallDefaultsTest, ForceRestoresStockValuesWhereverThePresetMoved) {
  Install(false);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  // Moving from 3 to 10 renames the file to "110 Marker.ini", so the stock name "040 Marker.ini"
  // is no longer in use.
  ASSERT_EQ(lib.Reorder(3, 10), 0);  // the Marker moves to another file name
  lib.presets[10].radius = 77;
  ASSERT_EQ(lib.SavePreset(10), 0);
  BrushPreset mine;
  mine.name = "Mine";
  mine.radius = 3;
  ASSERT_GE(lib.AddPreset(mine), 0);
  const std::string markerFile = PathFromUtf8(lib.paths[10]).filename().string();
  ASSERT_EQ(markerFile, "110 Marker.ini");

  // The forced run must find the Marker by its preset name and write into its present file.
  // Writing "040 Marker.ini" instead would leave two files with that name.
  Install(true);
  BrushLibrary after;
  EXPECT_EQ(after.Load(Root()), kOk);
  // Fifteen stock brushes and the user's own make 16; a forced install neither removes nor changes
  // a preset that is not in the table.
  EXPECT_EQ(after.Count(), 16);
  int markers = 0;
  for (const BrushPreset& p : after.presets) markers += p.name == "Marker";
  EXPECT_EQ(markers, 1);
  EXPECT_EQ(after.presets[10].name, "Marker");
  // The tuned radius of 77 is back at the stock 14, while the place in the list stays as the user
  // set it.
  EXPECT_EQ(after.presets[10].radius, 14.0f);
  EXPECT_EQ(after.presets[15].name, "Mine");
  EXPECT_EQ(after.presets[15].radius, 3.0f);
  EXPECT_EQ(Files(Presets()).size(), 16u);
}

TEST_F(InstallDefaultsTest, ARenamedOrDeletedBuiltinComesBack) {
  Install(false);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  ASSERT_EQ(lib.RenamePreset(0, "My Pen"), 0);
  ASSERT_EQ(lib.DeletePreset(5), 0);  // Eraser
  Install(false);
  EXPECT_EQ(lib.Load(Root()), kOk);
  // After the rename and the delete, 14 presets are left. Ink Pen and Eraser are absent by name
  // and are written again, which gives 16.
  EXPECT_EQ(lib.Count(), 16);
  // Both files carry the prefix 010, so the rest of the name decides the order: "Ink Pen" sorts
  // before "My Pen".
  EXPECT_EQ(lib.presets[0].name, "Ink Pen");
  EXPECT_EQ(lib.presets[1].name, "My Pen");
  EXPECT_TRUE(std::filesystem::exists(Presets() / "010 My Pen.ini"));
  EXPECT_TRUE(std::filesystem::exists(Presets() / "060 Eraser.ini"));
}

TEST_F(InstallDefaultsTest, AFileHeldByAnotherPresetBlocksThatBuiltin) {
  for (const char* file : {"010 Ink Pen.ini", "060 eraser.INI", "040 marker.ini"})
    WritePresetFile(file, std::string("User ") + file, 2);
  Install(false);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  // On a case-folding system "040 marker.ini" is "040 Marker.ini", and "060 eraser.INI" is
  // "060 Eraser.ini" although it is no preset file: none of the three may be written over.
  for (const char* name : {"Ink Pen", "Marker", "Eraser"})
    EXPECT_EQ(std::count_if(lib.presets.begin(), lib.presets.end(), [&](const BrushPreset& p) { return p.name == name; }), 0)
        << name;
  // Three of the fifteen stock brushes are blocked, which leaves 12. Two user files load as
  // presets and make 14; "060 eraser.INI" does not, because Load takes only the exact extension.
  EXPECT_EQ(lib.Count(), 14);
  EXPECT_EQ(NameIn(Presets() / "010 Ink Pen.ini"), "User 010 Ink Pen.ini");
  EXPECT_EQ(NameIn(Presets() / "040 marker.ini"), "User 040 marker.ini");
  EXPECT_EQ(NameIn(Presets() / "060 eraser.INI"), "User 060 eraser.INI");
  // The folder holds one file more than the list, 12 + 3 = 15, since the .INI file counts here.
  EXPECT_EQ(Files(Presets()).size(), 15u);
}

TEST_F(InstallDefaultsTest, RecoversAStrandedReorderBeforeLookingForNames) {
  // If names were checked before the stranded file is recovered, Ink Pen would seem to be absent
  // and a stock copy would be written beside the user's version.
  WritePresetFile("__reorder_4.tmp", "Ink Pen", 50);
  Install(false);
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  EXPECT_EQ(lib.Count(), 15);
  const auto it = std::find_if(lib.presets.begin(), lib.presets.end(), [](const BrushPreset& p) { return p.name == "Ink Pen"; });
  ASSERT_NE(it, lib.presets.end());
  EXPECT_EQ(it->radius, 50.0f);
  // The recovered file does not return to the stock name, and its presence under another one is
  // enough to keep the stock file from being written. The radius of 50 shows that the user's
  // values survived.
  EXPECT_FALSE(std::filesystem::exists(Presets() / "010 Ink Pen.ini"));
}

TEST_F(InstallDefaultsTest, AFolderThatCannotBeMadeReportsTwo) {
  // A regular file in the place of the library root makes creating the folders below it fail. The
  // install reports that as 2 and must not remove the file to make room.
  std::ofstream(dir_ / "lib") << "a file where the folder should be";
  EXPECT_EQ(BrushLibrary::InstallDefaults(Root(), false), 2);
  EXPECT_EQ(Slurp(dir_ / "lib"), "a file where the folder should be");
}

}  // namespace
}  // namespace velmo
