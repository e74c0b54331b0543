/*
 * Checks palettes on disk and in memory, with later steps leaning on earlier ones: the first model
 * saved is also the file the import step reads at the end, and the palette loaded from it is the
 * one the decoy file must leave alone. Load results are kept in flags that guard the checks after
 * them, so a failed load shows as failed checks and not as reads from a palette that lacks the
 * expected rows. The files are written under an OutputFolder, which takes them away again when the
 * run ends with a failure.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harness/color_index_tests.h"
#include "harness/output_folder.h"
#include "harness/report.h"
#include "harness/write_fault.h"
#include "io/palette_io.h"
#include "io/png_sequence_exporter.h"
#include "model/commands/palette_replace_command.h"
#include "model/history.h"
#include "model/palette.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

// --palettefile [dir]: colour-model files written and read back, group sections, the vintage
// group-less form, row and section moves, a JSON file that is no colour model, and the import
// as one undo step.

namespace velmo::harness {
namespace {

bool WriteText(const std::string& path, const char* text) { return WriteOutputFile(path, text); }

// A colour model saved for the checks; a failure names its cause once.
bool SaveModel(const Palette& palette, const std::string& path) {
  SaveFault fault = SaveFault::kNone;
  if (SavePaletteFile(palette, path, &fault) == kOk) return true;
  PrintWriteFault(path, fault);
  return false;
}

// Compares row by row, so the same swatches in another order count as different. Group tags are
// left out; GroupsAre checks those.
bool SameSwatches(const Palette& a, const Palette& b) {
  if (a.SwatchCount() != b.SwatchCount()) return false;
  for (std::int32_t i = 0; i < a.SwatchCount(); ++i) {
    const Swatch& x = a.swatches[std::size_t(i)];
    const Swatch& y = b.swatches[std::size_t(i)];
    if (x.id != y.id || x.name != y.name || x.rgba != y.rgba) return false;
  }
  return true;
}

// Joins the names in row order. With one-letter names the result reads as the order itself, such
// as "bca".
std::string OrderByName(const Palette& p) {
  std::string names;
  for (const Swatch& s : p.swatches) names += s.name;
  return names;
}

// Expects one group index per row, in row order. The size test comes first because the loop
// indexes swatches by the expected list's length.
bool GroupsAre(const Palette& p, std::vector<std::int32_t> groups) {
  if (p.SwatchCount() != std::int32_t(groups.size())) return false;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (p.swatches[i].group != groups[i]) return false;
  return true;
}

}  // namespace

// Returns the summary's result for the command line. A folder that can't be made ready counts as
// one failure and ends the run before any check.
int RunPaletteFileTest(const std::string& dir) {
  PrintTitle("palette file round-trip (" + dir + ")");
  Checks check(36);
  // Declared before the first write, since its scope notes the run's writes and a failed run
  // removes only what was noted.
  OutputFolder output;
  if (!output.Ready(dir)) return PrintSummary("palette file", 1);
  const std::string sep(1, PathSeparator());
  const std::string modelPath = dir + sep + "model.vpal";
  const std::string groupedPath = dir + sep + "grouped.vpal";
  const std::string vintagePath = dir + sep + "vintage.vpal";
  const std::string decoyPath = dir + sep + "decoy.json";

  Palette model("Ink & Wash");
  model.Add("line", 0xFF181414u, 0);
  const std::uint32_t shadow = model.Add("shadow", 0xFF8C6E5Au, 0);
  model.Add("skin", 0xFFAFC8EBu, 0);
  const std::uint32_t hair = model.Add("hair", 0xFF28468Cu, 0);
  // Four swatches go in and the second is erased, which leaves three rows and a gap in the ids.
  // The file has to keep that gap: renumbered ids would break pixels that refer to swatches by id.
  model.EraseIndex(shadow);
  check(SaveModel(model, modelPath), "save a model to .vpal");

  Palette loaded;
  // The junk swatch shows whether loading replaces the contents: were it kept, the count below
  // would be 4 and not 3.
  loaded.Add("junk", 0xFF030201u, 0);
  const bool read = OpenPaletteFile(modelPath, loaded) == kOk;
  check(read, "load it back into a fresh palette");
  check(read && loaded.name == model.name, "name survived the trip");
  check(read && loaded.SwatchCount() == model.SwatchCount() && loaded.SwatchCount() == 3,
        "swatch count matches (the hole too)");
  check(read && SameSwatches(loaded, model), "every swatch back with its stable index");
  check(read && loaded.FindById(shadow) == nullptr && loaded.FindById(hair) != nullptr,
        "erased index stays erased, live one lives");
  // No group was ever added to this model, so "Colors" is the group a palette has from the start.
  check(read && loaded.GroupCount() == 1 && loaded.groups[0].name == "Colors",
        "an ungrouped model loads as the one default group");

  Palette cast("Cast");
  cast.Add("hero skin", 0xFFAFC8EBu, 0);
  // The default group holds index 0, so "villain" becomes 1 and the tags read back as {0, 1}.
  const std::int32_t villain = cast.AddGroup("villain");
  cast.Add("villain cloak", 0xFF3C1428u, villain);
  check(SaveModel(cast, groupedPath), "save a two-group model");
  Palette grouped;
  const bool groupedRead = OpenPaletteFile(groupedPath, grouped) == kOk;
  check(groupedRead, "load the grouped model back");
  check(groupedRead && grouped.GroupCount() == 2 && grouped.groups[0].name == "Colors" &&
            grouped.groups[1].name == "villain",
        "both section names survived");
  check(groupedRead && GroupsAre(grouped, {0, 1}), "each chip landed back in its section");

  Palette vintage;
  const bool vintageRead =
      WriteText(vintagePath,
                "{ \"velmo_palette\": 1, \"name\": \"old\", \"swatches\": [{ \"index\": 0, \"name\": \"ink\", "
                "\"rgba\": [1,2,3,255] } ] }") &&
      OpenPaletteFile(vintagePath, vintage) == kOk;
  check(vintageRead && vintage.GroupCount() == 1 && GroupsAre(vintage, {0}),
        "a vintage group-less file lands in the default group");

  Palette rows;
  rows.Add("a", 0xFF00000Au, 0);
  rows.Add("b", 0xFF000014u, 0);
  rows.Add("c", 0xFF00001Eu, 0);
  // The target is the row's final index: "a" is lifted out and ends at 2, giving "bca". Inserting
  // before old row 2 would give "bac".
  rows.Move(0, 2);
  check(OrderByName(rows) == "bca", "Move re-seats the row, indices ride along");
  rows.Move(2, 0);
  check(OrderByName(rows) == "abc", "Move back restores the original order");
  // With three rows, 5 lies past the end and -1 before the start; neither may change the order or
  // the count.
  rows.Move(5, 0);
  rows.Move(0, -1);
  check(OrderByName(rows) == "abc" && rows.SwatchCount() == 3, "an out-of-range Move is a no-op");

  Palette sections;
  sections.Add("ink", 0xFF000001u, 0);
  sections.Add("m", 0xFF000002u, sections.AddGroup("mid"));
  sections.Add("e", 0xFF000003u, sections.AddGroup("end"));
  // Colors, mid, end becomes mid, end, Colors. Tags are positions in the group list, so they must
  // be rewritten with it: ink goes from 0 to 2, m from 1 to 0, e from 2 to 1.
  sections.MoveGroup(0, 2);
  check(sections.GroupCount() == 3 && sections.groups[0].name == "mid" && sections.groups[1].name == "end" &&
            sections.groups[2].name == "Colors",
        "MoveGroup re-seats the section");
  check(GroupsAre(sections, {2, 0, 1}), "every chip's tag chased its name");
  sections.MoveGroup(2, 0);
  check(sections.groups[0].name == "Colors" && GroupsAre(sections, {0, 1, 2}),
        "MoveGroup back restores names and tags both");
  // Index 3 is the first one past the end of three groups.
  sections.MoveGroup(3, 0);
  check(sections.groups[0].name == "Colors" && sections.GroupCount() == 3, "an out-of-range MoveGroup is a no-op");

  // Works on a copy, so that `loaded` stays as the reference for what a refused file must not
  // touch.
  Palette inHand = loaded;
  // Has the name and swatches keys of the vintage text above, but no velmo_palette key.
  const bool decoyWritten = WriteText(decoyPath, "{ \"name\": \"not a model\", \"swatches\": [] }");
  check(decoyWritten && OpenPaletteFile(decoyPath, inHand) != kOk, "a non-model json is turned away");
  check(inHand.SwatchCount() == loaded.SwatchCount() && inHand.name == loaded.name,
        "and the palette in hand is left untouched");

  Document doc(16, 16);
  doc.palette.Add("old", 0xFF1E1EC8u, 0);
  const std::string oldName = doc.palette.name;
  const std::int32_t oldCount = doc.palette.SwatchCount();
  Palette incoming;
  const bool imported = OpenPaletteFile(modelPath, incoming) == kOk;
  History history;
  if (imported) {
    // The old palette is copied before the first field is overwritten, because undo needs it
    // whole.
    Palette before = doc.palette;
    doc.palette.name = incoming.name;
    doc.palette.swatches = incoming.swatches;
    doc.palette.groups = incoming.groups;
    // The id counter travels with the swatches; left behind, it would still count for the old
    // palette while the ids in use are the new one's.
    doc.palette.nextSwatchId = incoming.nextSwatchId;
    // Pushed after the swap, so doc.palette already is the new state that redo has to bring back.
    history.Push(std::make_unique<PaletteReplaceCommand>(std::move(before), doc.palette, "Import Color Model"));
  }
  check(imported && doc.palette.name == model.name && doc.palette.SwatchCount() == model.SwatchCount(),
        "import swaps the whole model in");
  const bool undone = history.Undo(doc) == kOk;
  check(undone && doc.palette.name == oldName && doc.palette.SwatchCount() == oldCount, "one Ctrl+Z puts the old model back");
  const bool redone = history.Redo(doc) == kOk;
  check(redone && doc.palette.name == model.name && doc.palette.SwatchCount() == model.SwatchCount(),
        "redo brings the import back");
  // Finish comes after the last check, as it needs the final result to decide whether the files
  // stay.
  return output.Finish(PrintSummary("palette file", check.failures()));
}

}  // namespace velmo::harness
