/*
 * Carries single brushes between libraries as .vbrush files, which are ZIP archives with stored
 * entries. ExportPack writes brush.ini and, where the preset uses them and they exist, tip.png and
 * paper.png; ImportPack goes through a scratch folder and adds the brush as the last preset under
 * names that are still free. The tests check the archive's entries, the presets in memory and the
 * bytes on disk, since a failed import or export must leave the library and earlier files as they
 * were. scratchParent is set before those imports that are then checked for leftovers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/brush_tip_io.h"
#include "io/zip_reader.h"
#include "io/zip_writer.h"
#include "assets/brush_library.h"
#include "tests/assets/brush_folder_fixture.h"

namespace velmo {
namespace {

using testing::BrushFolderTest;
using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

class BrushPackTest : public BrushFolderTest {
 protected:
  // A library with the stock brushes, loaded.
  void Stock(BrushLibrary& lib, const std::string& root) {
    // InstallDefaults only writes files and fills no library, so Load has to follow it.
    ASSERT_EQ(BrushLibrary::InstallDefaults(root, false), 0);
    EXPECT_EQ(lib.Load(root), kOk);
    lib.scratchParent = Scratch();
  }
  // Gives -1 for an unknown name. ExportPack answers that with 4, so a missing stock brush fails
  // the calling test at the export.
  static int IndexOf(const BrushLibrary& lib, const std::string& name) {
    for (int i = 0; i < lib.Count(); ++i)
      if (lib.presets[i].name == name) return i;
    return -1;
  }
  static Bytes Entry(const ZipReader& zip, const char* name) {
    Bytes b;
    EXPECT_TRUE(zip.ReadStored(name, b)) << name;
    return b;
  }
  static Bytes FileBytes(const std::filesystem::path& p) {
    Bytes b;
    EXPECT_TRUE(ReadFileBytes(PathToUtf8(p), b)) << p;
    return b;
  }
  // Names are written just as given, so a test can build archives with repeated, misspelled or
  // unexpected entries that ExportPack would not produce.
  void WriteZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter zip;
    ASSERT_EQ(zip.Open(PathToUtf8(path)), 0);
    for (const auto& [name, data] : entries) ASSERT_EQ(zip.AddEntry(name, data.data(), data.size()), 0) << name;
    ASSERT_EQ(zip.Finish(), 0);
  }
  // Keyed by full path with the raw bytes as value, so comparing two snapshots shows added,
  // removed and changed files alike. Empty folders do not appear in it.
  std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) const {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file()) all[PathToUtf8(e.path())] = Slurp(e.path());
    return all;
  }
};

TEST_F(BrushPackTest, ExportCarriesThePresetFileAndItsRasters) {
  BrushLibrary lib;
  Stock(lib, Root());
  // Charcoal uses both a tip and a texture, so its pack holds all three entries. Ink Pen uses
  // neither and exports as brush.ini alone.
  const int charcoal = IndexOf(lib, "Charcoal");
  const std::string pack = PathToUtf8(At("charcoal.vbrush"));
  ASSERT_EQ(lib.ExportPack(charcoal, pack), 0);
  ZipReader zip;
  ASSERT_EQ(zip.Open(pack), 0);
  // Entry names state the role and not the raster: chalk.png travels as tip.png and paper1.png as
  // paper.png. The names chalk and paper1 are carried inside brush.ini.
  EXPECT_EQ(zip.EntryNames(), (Strings{"brush.ini", "tip.png", "paper.png"}));
  EXPECT_EQ(Entry(zip, "brush.ini"), FileBytes(Presets() / "080 Charcoal.ini"));
  EXPECT_EQ(Entry(zip, "tip.png"), FileBytes(dir_ / "lib" / "tips" / "chalk.png"));
  EXPECT_EQ(Entry(zip, "paper.png"), FileBytes(dir_ / "lib" / "textures" / "paper1.png"));

  const std::string inkPack = PathToUtf8(At("ink.vbrush"));
  ASSERT_EQ(lib.ExportPack(IndexOf(lib, "Ink Pen"), inkPack), 0);
  ASSERT_EQ(zip.Open(inkPack), 0);
  EXPECT_EQ(zip.EntryNames(), (Strings{"brush.ini"}));
  EXPECT_EQ(Files(dir_), (Strings{"charcoal.vbrush", "ink.vbrush", "lib"}));  // no leftovers
}

TEST_F(BrushPackTest, ImportBesideTheSameNamesRenamesEverything) {
  BrushLibrary lib;
  Stock(lib, Root());
  const std::string pack = PathToUtf8(At("charcoal.vbrush"));
  ASSERT_EQ(lib.ExportPack(IndexOf(lib, "Charcoal"), pack), 0);
  const auto before = Snapshot(dir_ / "lib");

  const int added = lib.ImportPack(pack);
  // The stock set fills indices 0 to 14, so the imported brush lands at 15.
  ASSERT_EQ(added, 15);
  const BrushPreset& p = lib.presets[added];
  EXPECT_EQ(p.name, "Charcoal 2");
  // The imported preset must refer to the renamed rasters. With its old names it would show the
  // library's own chalk and paper1 instead of those from the pack.
  EXPECT_EQ(p.tip, "chalk 2");
  EXPECT_EQ(p.texture, "paper1 2");
  EXPECT_EQ(p.tipImage, lib.FindTip("chalk 2"));
  EXPECT_NE(p.tipImage, nullptr);
  EXPECT_NE(p.textureImage, nullptr);
  EXPECT_EQ(p.radius, 11.0f);
  // The old preset and rasters are untouched; the new files sit beside them.
  const auto after = Snapshot(dir_ / "lib");
  // at() throws if an earlier file is gone, so this loop catches removed files as well as changed
  // ones.
  for (const auto& [path, bytes] : before) EXPECT_EQ(after.at(path), bytes) << path;
  // The three new files are the preset, the tip and the texture.
  EXPECT_EQ(after.size(), before.size() + 3);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "lib" / "tips" / "chalk 2.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "lib" / "textures" / "paper1 2.png"));
  EXPECT_FALSE(std::filesystem::exists(At("scratch/velmo_vbrush_import")));
}

TEST_F(BrushPackTest, ImportIntoAnEmptyLibraryKeepsNamesAndBringsTheTip) {
  BrushLibrary src;
  Stock(src, PathToUtf8(At("src")));
  const std::string pack = PathToUtf8(At("splatter.vbrush"));
  ASSERT_EQ(src.ExportPack(IndexOf(src, "Splatter Ink"), pack), 0);

  BrushLibrary dst;
  EXPECT_EQ(dst.Load(Root()), kOk);
  dst.scratchParent = Scratch();
  EXPECT_EQ(dst.ImportPack(pack), 0);
  ASSERT_EQ(dst.Count(), 1);
  EXPECT_EQ(dst.presets[0].name, "Splatter Ink");
  EXPECT_EQ(dst.presets[0].tip, "splatter");
  EXPECT_EQ(dst.FindTip("splatter")->texels, src.FindTip("splatter")->texels);
  // The prefix comes from the receiving library: the file was 030 in the source and is 010 here,
  // as the first preset.
  EXPECT_EQ(Files(Presets()), (Strings{"010 Splatter Ink.ini"}));
}

TEST_F(BrushPackTest, AMissingTipExportsWithoutItAndImportsWithout) {
  BrushLibrary lib;
  Stock(lib, Root());
  // The raster is removed after Load, so the library still has it in memory. The pack nevertheless
  // comes out without tip.png, because export takes its rasters from disk.
  std::filesystem::remove(dir_ / "lib" / "tips" / "splatter.png");
  const std::string pack = PathToUtf8(At("p.vbrush"));
  ASSERT_EQ(lib.ExportPack(IndexOf(lib, "Splatter Ink"), pack), 0);
  ZipReader zip;
  ASSERT_EQ(zip.Open(pack), 0);
  EXPECT_EQ(zip.EntryNames(), (Strings{"brush.ini"}));

  BrushLibrary dst;
  EXPECT_EQ(dst.Load(PathToUtf8(At("dst"))), kOk);
  dst.scratchParent = Scratch();
  const int i = dst.ImportPack(pack);
  ASSERT_EQ(i, 0);
  // The tip name is dropped when the pack brings no raster for it. If it stayed, the brush could
  // later pick up an unrelated tip that happens to be called the same.
  EXPECT_EQ(dst.presets[0].tip, "");
  EXPECT_EQ(dst.presets[0].tipImage, nullptr);
}

TEST_F(BrushPackTest, ABadPackFailsCleanlyAndChangesNothing) {
  BrushLibrary lib;
  Stock(lib, Root());
  const std::string ini = "[brush]\nname=Evil\n";
  // These archives each break one rule: brush.ini must be there, no entry outside the known names
  // may come along, brush.ini may appear only once, and its case must match exactly.
  WriteZip(At("noini.vbrush"), {{"tip.png", "x"}});
  WriteZip(At("extra.vbrush"), {{"brush.ini", ini}, {"tips/evil.png", "x"}});
  WriteZip(At("twice.vbrush"), {{"brush.ini", ini}, {"brush.ini", ini}});
  WriteZip(At("case.vbrush"), {{"Brush.ini", ini}});
  std::ofstream(At("text.vbrush")) << "this is not an archive at all, just some words";
  std::filesystem::create_directories(At("folder.vbrush"));
  // A pack whose one entry claims compression (method 8), as other tools write.
  WriteZip(At("deflated.vbrush"), {{"brush.ini", ini}});
  {
    std::string bytes = Slurp(At("deflated.vbrush"));
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // A local file header keeps the method at offset 8 and a central directory header at offset
    // 10. Both are changed so that the two headers agree and the method alone is the reason to
    // refuse; the data itself stays uncompressed.
    bytes[8] = 8;
    bytes[central + 10] = 8;
    std::ofstream(At("deflated.vbrush"), std::ios::binary | std::ios::trunc) << bytes;
  }
  // A damaged entry (CRC mismatch).
  WriteZip(At("damaged.vbrush"), {{"brush.ini", ini}});
  {
    std::string bytes = Slurp(At("damaged.vbrush"));
    // The local header takes 30 bytes and the name "brush.ini" 9, so with no extra field the data
    // starts at 39. The byte at 41 is the 'r' of "[brush]", which becomes 'R' while the stored CRC
    // still belongs to the old text.
    bytes[30 + 9 + 2] ^= 0x20;
    std::ofstream(At("damaged.vbrush"), std::ios::binary | std::ios::trunc) << bytes;
  }

  const auto before = Snapshot(dir_ / "lib");
  // missing.vbrush is never written, so the list also covers a path with no file behind it.
  for (const char* name : {"missing.vbrush", "noini.vbrush", "extra.vbrush", "twice.vbrush", "case.vbrush",
                           "text.vbrush", "folder.vbrush", "deflated.vbrush", "damaged.vbrush"}) {
    EXPECT_LT(lib.ImportPack(PathToUtf8(At(name))), 0) << name;
    EXPECT_EQ(lib.Count(), 15) << name;
  }
  EXPECT_EQ(Snapshot(dir_ / "lib"), before);
  EXPECT_FALSE(std::filesystem::exists(At("scratch/velmo_vbrush_import")));
  EXPECT_FALSE(std::filesystem::exists(At("tips")));
}

TEST_F(BrushPackTest, ARasterNameFromThePackNeverBecomesAPath) {
  BrushLibrary lib;
  EXPECT_EQ(lib.Load(Root()), kOk);
  lib.scratchParent = Scratch();
  BrushTip tip;
  tip.width = tip.height = 2;
  tip.texels = {9, 8, 7, 6};
  ASSERT_EQ(SaveBrushTipPng(tip, PathToUtf8(At("t.png"))), 0);
  const std::string png = Slurp(At("t.png"));
  WriteZip(At("sly.vbrush"), {{"brush.ini", "[brush]\nname=../../Sly\ntip=../../../escape\ntexture=NUL\n"},
                              {"tip.png", png},
                              {"paper.png", png}});
  const int i = lib.ImportPack(PathToUtf8(At("sly.vbrush")));
  ASSERT_EQ(i, 0);
  // The preset name is only text, so it stays as it came; the file below is built from its safe
  // form, with six underscores for "../../".
  EXPECT_EQ(lib.presets[0].name, "../../Sly");
  // Raster names double as file names, so here the name itself is made safe: the nine characters
  // of "../../../" become nine underscores, and the reserved NUL gains one.
  EXPECT_EQ(lib.presets[0].tip, "_________escape");
  EXPECT_EQ(lib.presets[0].texture, "NUL_");
  EXPECT_EQ(Files(Presets()), (Strings{"010 ______Sly.ini"}));
  // Had a name been used as a path, the raster could have landed outside its folder; the listing
  // shows only what the test made, the library and the scratch parent, which is left empty.
  EXPECT_EQ(Files(dir_), (Strings{"lib", "scratch", "sly.vbrush", "t.png"}));
  EXPECT_TRUE(Files(At("scratch")).empty());
}

TEST_F(BrushPackTest, AFailedExportLeavesTheEarlierFileInPlace) {
  BrushLibrary lib;
  Stock(lib, Root());
  std::ofstream(At("out.vbrush")) << "an earlier pack";
  std::ofstream(At("out.vbrush.partial")) << "somebody's file";
  // Export copies the preset's file from disk, so removing it makes the export fail although the
  // preset is still loaded.
  std::filesystem::remove(Presets() / "010 Ink Pen.ini");
  EXPECT_EQ(lib.ExportPack(0, PathToUtf8(At("out.vbrush"))), 3);
  EXPECT_EQ(Slurp(At("out.vbrush")), "an earlier pack");
  // A file that already sits under the .partial name belongs to someone else, so the export must
  // neither write over it nor remove it when it fails.
  EXPECT_EQ(Slurp(At("out.vbrush.partial")), "somebody's file");
  std::filesystem::remove(At("out.vbrush.partial"));
  EXPECT_EQ(Files(dir_), (Strings{"lib", "out.vbrush"}));

  // A target folder that does not exist gives 2 and is not created, as the listing below confirms.
  // An index out of range gives 4.
  EXPECT_EQ(lib.ExportPack(1, PathToUtf8(At("no/such/folder/x.vbrush"))), 2);
  EXPECT_EQ(lib.ExportPack(15, PathToUtf8(At("x.vbrush"))), 4);
  EXPECT_EQ(lib.ExportPack(-1, PathToUtf8(At("x.vbrush"))), 4);
  EXPECT_EQ(Files(dir_), (Strings{"lib", "out.vbrush"}));

  // And a successful export replaces it whole.
  ASSERT_EQ(lib.ExportPack(1, PathToUtf8(At("out.vbrush"))), 0);
  ZipReader zip;
  EXPECT_EQ(zip.Open(PathToUtf8(At("out.vbrush"))), 0);
}

TEST_F(BrushPackTest, ImportWithoutARootOrWhenAddingFailsLeavesNoScratch) {
  BrushLibrary src;
  Stock(src, Root());
  const std::string pack = PathToUtf8(At("ink.vbrush"));
  ASSERT_EQ(src.ExportPack(0, pack), 0);

  BrushLibrary unrooted;
  EXPECT_EQ(unrooted.ImportPack(pack), -1);

  // A library whose presets folder is a file: the preset cannot be added.
  std::filesystem::create_directories(At("broken"));
  // Load accepts this folder and reports an empty library, so the obstacle shows only when the
  // import tries to write the preset. The scratch folder must be removed on that path too.
  std::ofstream(At("broken/presets")) << "in the way";
  BrushLibrary broken;
  EXPECT_EQ(broken.Load(PathToUtf8(At("broken"))), kOk);
  broken.scratchParent = Scratch();
  EXPECT_EQ(broken.ImportPack(pack), -1);
  EXPECT_EQ(broken.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(At("scratch/velmo_vbrush_import")));
}

TEST_F(BrushPackTest, ALibraryInAFolderWithANonAsciiNameWorksThroughout) {
  // The folder name mixes two-byte and three-byte UTF-8 characters, so a step that treated the
  // path as text in a local code page could miss the folder.
  const std::string root = PathToUtf8(dir_) + "/J\xc3\xbcrgen \xe6\x97\xa5\xe6\x9c\xac";
  BrushLibrary lib;
  Stock(lib, root);
  ASSERT_EQ(lib.Count(), 15);
  EXPECT_NE(lib.presets[7].tipImage, nullptr);
  BrushPreset p;
  p.name = "Caf\xc3\xa9";
  ASSERT_EQ(lib.AddPreset(p), 15);
  EXPECT_EQ(lib.Reorder(15, 0), 0);
  EXPECT_EQ(lib.RenamePreset(0, "Caf\xc3\xa9 2"), 0);
  // The literal is split because a hex escape takes in all hex digits that follow it, and the 'c'
  // of "ck" is one.
  const std::string pack = root + "/p\xc3\xa4" "ck.vbrush";
  ASSERT_EQ(lib.ExportPack(8, pack), 0);  // Charcoal, now one place down
  // Fifteen stock brushes and the added one fill 0 to 15, so the import gets 16.
  EXPECT_EQ(lib.ImportPack(pack), 16);
  BrushLibrary again;
  EXPECT_EQ(again.Load(root), kOk);
  ASSERT_EQ(again.Count(), 17);
  EXPECT_EQ(again.presets[0].name, "Caf\xc3\xa9 2");
  EXPECT_EQ(again.presets[16].name, "Charcoal 2");
  EXPECT_NE(again.presets[16].tipImage, nullptr);
}

}  // namespace
}  // namespace velmo
