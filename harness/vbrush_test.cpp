/*
 * Sends brushes from a seeded library through pack files into empty ones, then checks what seeding
 * the same folder again does to edited brushes. Each import goes to a library with a folder of its
 * own, so a tip or paper that resolves there must have come from the pack. The second half works
 * through the disk: changes are saved, the static installer runs on the folder, and a fresh
 * library is loaded to see the outcome. The plain seeding has to be checked before the restoring
 * one, which resets the tuning the first must keep.
 */
#include "harness/vbrush_test.h"

#include <filesystem>
#include <system_error>

#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "assets/brush_files.h"
#include "assets/brush_library.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace fs = std::filesystem;

std::int32_t BrushIndexByName(const BrushLibrary& library, const std::string& name) {
  for (std::int32_t i = 0; i < library.Count(); ++i)
    if (library.PresetAt(i)->name == name) return i;
  return -1;
}

namespace {

// The error_code overload does not throw, so a missing or unreadable path simply answers false.
bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// An unknown name hands -1 to PresetAt, so callers test the pointer before reading the preset.
const BrushPreset* Named(const BrushLibrary& library, const char* name) {
  return library.PresetAt(BrushIndexByName(library, name));
}

}  // namespace

int RunVbrushTest() {
  PrintTitle(".vbrush share round-trip");
  Checks check(34);

  const ScratchFolder scratch("velmo_vbrushtest");
  const fs::path work = PathFromUtf8(scratch.Path());
  const std::string src = PathToUtf8(work / "src");
  const std::string dst = PathToUtf8(work / "dst");
  const std::string dst2 = PathToUtf8(work / "dst2");
  const fs::path share = work / "share.vbrush";
  const fs::path pencilPack = work / "pencil.vbrush";
  const std::string nope = PathToUtf8(work / "nope.vbrush");

  // Sharing a tipped brush into an empty library.
  check(BrushLibrary::InstallDefaults(src, false) == 0, "seed the source library");
  BrushLibrary source;
  check(source.Load(src) == 0, "load the source library");
  const std::int32_t splatter = BrushIndexByName(source, "Splatter Ink");
  const std::int32_t pencil = BrushIndexByName(source, "Textured Pencil");
  check(splatter >= 0 && pencil >= 0, "the seeded brushes are present");
  const BrushPreset* splatterPreset = source.PresetAt(splatter);
  check(splatterPreset && !splatterPreset->tip.empty(), "the source brush names a tip");
  check(splatterPreset && splatterPreset->tipImage != nullptr, "the source tip resolves");
  check(source.ExportPack(splatter, PathToUtf8(share)) == 0, "export packs a .vbrush");
  check(IsRegularFile(share), "the .vbrush lands on disk");
  std::error_code ec;
  const std::uintmax_t packSize = fs::file_size(share, ec);
  // The size floor is a rough sign that image data went in; the import below shows whether it can
  // be used.
  check(!ec && packSize > 512, "the bundle carries the mask");
  check(source.ExportPack(999, PathToUtf8(work / "bad.vbrush")) != 0, "a bad index won't export");

  BrushLibrary dest;
  // Nothing here creates the destination folder first, so Load has to accept that and come up with
  // zero brushes.
  check(dest.Load(dst) == 0, "load the bare destination");
  check(dest.Count() == 0, "the destination starts empty");
  // Ruling the tip out beforehand is what lets the later check show that the pack brought it.
  check(dest.FindTip("splatter") == nullptr, "and has no tip named splatter");
  const int imported = dest.ImportPack(PathToUtf8(share));
  check(imported >= 0, "import adds the brush");
  check(dest.Count() == 1, "the shelf grew by one");
  const BrushPreset* got = dest.PresetAt(imported);
  check(got && got->name == "Splatter Ink", "the imported brush keeps its name");
  check(got && !got->tip.empty(), "it still names a tip");
  check(got && got->tipImage != nullptr, "and the tip resolves - it travelled");
  // A preset names its tip without an extension, so the file is looked for as tips/<tip>.png
  // inside the library's folder.
  check(got && IsRegularFile(work / "dst" / "tips" / PathFromUtf8(got->tip + ".png")), "the tip png is written home");
  check(dest.ImportPack(nope) < 0, "a missing .vbrush fails cleanly");

  // A papered brush.
  check(source.ExportPack(pencil, PathToUtf8(pencilPack)) == 0, "export the paper brush");
  BrushLibrary dest2;
  // The result is dropped because the import just below is the real check on this library.
  static_cast<void>(dest2.Load(dst2));
  const int paperIndex = dest2.ImportPack(PathToUtf8(pencilPack));
  check(paperIndex >= 0, "import the paper brush");
  const BrushPreset* papered = dest2.PresetAt(paperIndex);
  check(papered && !papered->texture.empty(), "it names a paper");
  check(papered && papered->textureImage != nullptr, "and the paper resolves");

  // Re-seeding leaves the user's tuning and own brushes alone; only a restore resets stock.
  check(source.Load(src) == 0, "reload the seeded library");
  const std::int32_t inkPen = BrushIndexByName(source, "Ink Pen");
  check(inkPen >= 0, "the stock Ink Pen seeded");
  const std::int32_t last = source.Count() - 1;
  // Away from its seeded position, the pen would probably be duplicated by a re-seed that went by
  // position alone, and the later count would show it.
  check(source.Reorder(inkPen, last) == 0, "shove it off its seeded number");
  BrushPreset nib;
  nib.name = "My Nib";
  nib.radius = 3;
  check(source.AddPreset(nib) >= 0, "a hand-made brush joins it");
  // The index is looked up again because the pen has been moved and a brush added since inkPen was
  // read.
  const std::int32_t tuned = BrushIndexByName(source, "Ink Pen");
  BrushPreset tuning;
  static_cast<void>(source.GetPreset(tuned, tuning));
  tuning.radius = 99;
  // SetPreset changes the loaded library; SavePreset then has to put the new radius on disk, where
  // the fresh libraries below read it.
  check(source.SetPreset(tuned, tuning) == 0, "somebody tunes the Ink Pen");
  check(source.SavePreset(tuned) == 0, "and it rides home on exit");
  // The count includes the hand-made brush. No SavePreset is called for it, so AddPreset itself
  // must have stored it for the fresh libraries to reach the same number.
  const std::int32_t before = source.Count();

  check(BrushLibrary::InstallDefaults(src, false) == 0, "seed again, the plain way");
  BrushLibrary reseeded;
  check(reseeded.Load(src) == kOk && reseeded.Count() == before, "no second Ink Pen appears");
  const BrushPreset* pen = Named(reseeded, "Ink Pen");
  check(pen && pen->radius == 99, "and the tuning is left alone");

  // The flag is the only difference from the previous seeding: with true, a stock brush loses its
  // tuned radius of 99.
  check(BrushLibrary::InstallDefaults(src, true) == 0, "seed again, restoring stock");
  BrushLibrary restored;
  check(restored.Load(src) == kOk && restored.Count() == before, "still no duplicate brush");
  pen = Named(restored, "Ink Pen");
  // Exact comparison works here because 7, 0.5 and 3 are all exact in binary floating point.
  check(pen && pen->radius == 7.0f, "the Ink Pen is factory again");
  check(pen && pen->hardness == 0.5f, "soft edge, not a hard disc");
  check(pen && pen->flow == 0.5f, "and the flow with it");
  const BrushPreset* myNib = Named(restored, "My Nib");
  check(myNib && myNib->radius == 3.0f, "the hand-made brush is untouched");

  return PrintSummary(".vbrush share round-trip", check.failures());
}

}  // namespace velmo::harness
