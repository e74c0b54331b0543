/*
 * Checks layer operations by building tiny films of painted rectangles, running one operation, and
 * comparing names, exposures and rendered pixels before and after. Duplicate and merge down share
 * one Editor, each adopting its own film into it; the remaining groups work on local documents.
 * Pictures are compared by the hash of a composited frame, drawings by cel id, so a check can tell
 * an identical picture from an identical drawing. The undoable operations are also undone, and the
 * first two redone as well.
 */
#include "harness/layer_ops_test.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "harness/fixtures.h"
#include "harness/layer_film.h"
#include "harness/report.h"
#include "model/commands/merge_down_command.h"
#include "model/commands/reorder_layers_command.h"
#include "model/history.h"
#include "paint/compositor.h"
#include "paint/merge_down.h"

namespace velmo::harness {
namespace {

// Pixels carry red in the lowest byte, as Channel reads them, so this is red 200, green 40, blue
// 30 at full alpha.
constexpr std::uint32_t kPenRed = 0xFF1E28C8u;
constexpr std::uint32_t kInkBlue = 0xFFC83C1Eu;
constexpr std::uint32_t kGreen = 0xFF3CB41Eu;
const std::uint32_t kGrey = PackRgba(128, 128, 128, 255);

// Slots in doc.cels can be null, so the vector's size would overstate the number of drawings.
std::int32_t LiveCels(const Document& doc) {
  std::int32_t n = 0;
  for (const auto& c : doc.cels) n += c ? 1 : 0;
  return n;
}

// A frame that does not render hashes to 0.
std::uint64_t FrameHash(const Document& doc, std::int32_t frame) {
  Image out;
  if (RenderFrame(doc, frame, out) != kOk) return 0;
  return HashImage(out);
}

std::string NameOf(const Document& doc, std::int32_t layer) {
  const Layer* l = doc.LayerAt(layer);
  return l ? l->name : std::string();
}

// The source layer holds one drawing over frames 0 to 2 and again in the second cut, plus a second
// drawing on frame 3. That covers holds, sharing across cuts and a change of drawing in one copy.
void DuplicateLayerChecks(Checks& check, Editor& ed) {
  Document doc(64, 64);
  doc.AddLayer("line");
  LayerGroup* inks = doc.AddLayerGroup("inks");
  doc.LayerAt(0)->group = inks->id;
  doc.AddScene("S");
  doc.AddCut("01", 4, 0);
  doc.AddCut("02", 2, 0);
  doc.RecountFrames();
  const std::int32_t a1 = std::int32_t(PutRectCel(doc, "A1", 0, 0, 8, 8, 23, 23, kPenRed));
  const std::int32_t a2 = std::int32_t(PutRectCel(doc, "A2", 0, 3, 30, 30, 47, 47, kInkBlue));
  // Frames 1 and 2 and the second cut reuse the id of A1, so five exposures refer to just two
  // drawings.
  doc.CutAt(0)->Track(0)->Expose(1, std::uint32_t(a1));
  doc.CutAt(0)->Track(0)->Expose(2, std::uint32_t(a1));
  doc.CutAt(1)->Track(0)->Expose(0, std::uint32_t(a1));
  ed.AdoptDoc(std::move(doc));
  const std::int32_t cels = LiveCels(ed.document);
  // Bound after AdoptDoc, this reference follows the editor's own document through the duplicate,
  // undo and redo below.
  const Document& d = ed.document;

  ed.DuplicateLayer(0);
  check(d.LayerCount() == 2, "duplicate adds a layer");
  check(NameOf(d, 1) == "line copy", "named, directly above the source");
  const LayerGroup* group = d.LayerAt(1) ? d.LayerGroupById(d.LayerAt(1)->group) : nullptr;
  check(group && group->name == "inks", "the copy joins the source's group");
  check(ed.activeLayer == 1, "the cursor follows");
  // Copying per exposure would add five cels here; copying per distinct drawing adds two.
  check(LiveCels(d) == cels + 2, "one fresh cel per distinct drawing");

  // The copy sits at layer 1, and its cel id on frame 0 is the yardstick for the hold, the second
  // cut and the redo.
  const std::int32_t copy = ShownCel(d, 0, 1, 0);
  check(copy != -1 && copy != a1, "the copy is a new drawing");
  check(ShownCel(d, 0, 1, 1) == copy && ShownCel(d, 0, 1, 2) == copy, "the hold still holds");
  const std::int32_t second = ShownCel(d, 0, 1, 3);
  check(second != -1 && second != copy && second != a2, "the second drawing copied too");
  check(ShownCel(d, 1, 1, 0) == copy, "shared across cuts stays one drawing");
  const Cel* copied = d.CelAt(copy);
  check(copied && HashImage(copied->raster) == HashImage(d.CelAt(a1)->raster), "pixels copied byte for byte");

  check(ed.history.Count() == 1, "one undo entry for the whole copy");
  (void)ed.history.Undo(ed.document);
  check(d.LayerCount() == 1, "undo removes the duplicate");
  check(ShownCel(d, 0, 0, 0) == a1, "and the source is untouched");
  (void)ed.history.Redo(ed.document);
  check(d.LayerCount() == 2, "redo brings it back");
  // Redo has to bring back the same cel id, not merely an equal picture; a fresh copy made on redo
  // would fail here.
  check(ShownCel(d, 0, 1, 0) == copy, "with its exposures intact");

  // The lock is set directly on the document, and the layer count stays at 2 when the duplicate is
  // refused.
  ed.document.LayerAt(0)->locked = true;
  ed.DuplicateLayer(0);
  check(d.LayerCount() == 2, "a locked source refuses");
}

// The three frames cover the three cases of a merge: frame 0 has ink on both layers and needs a
// new drawing, frame 1 has the bottom drawing alone, and frame 2 the top one alone. Only the first
// should cost a new cel; the others keep the id they already had.
void MergeDownChecks(Checks& check, Editor& ed) {
  Document doc;
  BuildLayerFilm(doc, 64, 64, {"flats", "line"}, 3);
  const std::int32_t b1 = std::int32_t(PutRectCel(doc, "B1", 0, 0, 10, 10, 40, 40, kGrey));
  doc.CutAt(0)->Track(0)->Expose(1, std::uint32_t(b1));
  // T1 spans 20 to 55 and B1 spans 10 to 40, so they overlap from 20 to 40 and the baked pixels
  // there depend on stacking order.
  PutRectCel(doc, "T1", 1, 0, 20, 20, 55, 55, kPenRed);
  const std::int32_t t2 = std::int32_t(PutRectCel(doc, "T2", 1, 2, 4, 4, 12, 12, kGreen));
  ed.AdoptDoc(std::move(doc));
  Document& d = ed.document;
  const std::int32_t t1 = ShownCel(d, 0, 1, 0);
  // The hashes are taken while both layers still exist, as the reference for the merged result.
  const std::uint64_t h0 = FrameHash(d, 0), h1 = FrameHash(d, 1), h2 = FrameHash(d, 2);

  std::vector<ExposureTrack> merged;
  check(BuildMergedCels(d, 1, merged) == kOk, "the bake runs");
  // Both layer ids are read before Apply, because Apply removes the upper layer and LayerAt(1)
  // would no longer find it.
  std::unique_ptr<Command> command = MakeMergeDownCommand(d.LayerAt(1)->id, d.LayerAt(0)->id, std::move(merged));
  const bool applied = command->Apply(d) == kOk;
  check(applied, "the swap lands");
  // The command is applied by hand and handed to the history only on success; a failed one is
  // destroyed with its pointer and leaves no undo entry.
  if (applied) ed.history.Push(std::move(command));
  check(d.LayerCount() == 1, "two layers became one");

  check(FrameHash(d, 0) == h0, "the baked frame is byte-identical");
  check(FrameHash(d, 1) == h1, "a bottom-only hold shows the same");
  check(ShownCel(d, 0, 0, 1) == b1, "...and kept its ORIGINAL drawing");
  check(FrameHash(d, 2) == h2, "a top-only frame shows the same");
  check(ShownCel(d, 0, 0, 2) == t2, "...by adopting the top's own cel");

  (void)ed.history.Undo(d);
  check(d.LayerCount() == 2, "undo brings the top layer back");
  check(ShownCel(d, 0, 0, 0) == b1 && ShownCel(d, 0, 1, 0) == t1, "both tracks read as before");
  check(FrameHash(d, 0) == h0, "and the picture is byte-identical");
  (void)ed.history.Redo(d);
  check(d.LayerCount() == 1, "redo merges again");
  check(FrameHash(d, 0) == h0, "to the same bytes");
}

// A layer draws when both its own eye and its group's eye are on. The checks switch each in turn
// and confirm that neither writes to the other.
void GroupVisibilityChecks(Checks& check) {
  Document doc;
  BuildLayerFilm(doc, 32, 32, {"bg", "shade", "gloss"}, 2);
  PutRectCel(doc, "B", 0, 0, 0, 0, 31, 31, kGrey);
  PutRectCel(doc, "S1", 1, 0, 4, 4, 15, 15, kPenRed);
  PutRectCel(doc, "S2", 2, 0, 18, 18, 27, 27, kPenRed);
  LayerGroup* pass = doc.AddLayerGroup("colour pass");
  const std::uint32_t passId = pass->id;
  doc.LayerAt(1)->group = passId;
  doc.LayerAt(2)->group = passId;
  const std::uint64_t h = FrameHash(doc, 0);

  doc.LayerGroupById(passId)->visible = false;
  check(!doc.IsLayerVisible(1) && !doc.IsLayerVisible(2), "the group eye darkens its members");
  check(doc.LayerAt(1)->visible && doc.LayerAt(2)->visible, "without touching their own eyes");
  check(doc.IsLayerVisible(0), "and outsiders keep drawing");
  Image out;
  const bool rendered = RenderFrame(doc, 0, out) == kOk;
  // Pixel (8, 8) lies inside the red square S1, which would give 200 and 40 in these channels; 128
  // in both means the grey background shows through.
  check(rendered && Channel(out, 8, 8, 0) == 128 && Channel(out, 8, 8, 1) == 128, "the composite agrees: bg only");

  doc.LayerGroupById(passId)->visible = true;
  check(FrameHash(doc, 0) == h, "eye back on, picture back");

  doc.LayerAt(1)->visible = false;
  check(!doc.IsLayerVisible(1) && doc.IsLayerVisible(2), "a member's own eye still counts");
  doc.LayerAt(1)->visible = true;

  // The group's eye is on again at this point, so dissolving it can be held to the same picture
  // hash h.
  check(doc.RemoveLayerGroup(passId) == kOk, "dissolve reports ok");
  check(doc.LayerAt(1)->group == kNoGroup && doc.LayerAt(2)->group == kNoGroup, "dissolve frees the members");
  check(doc.LayerCount() == 3, "and moves nothing");
  check(FrameHash(doc, 0) == h, "picture unchanged by the paperwork");
}

// Moving the block of L2 and L3 to landing index 4 puts it directly above L4, giving L0, L1, L4,
// L2, L3 from the bottom.
void BlockMoveChecks(Checks& check) {
  Document doc;
  BuildLayerFilm(doc, 16, 16, {"L0", "L1", "L2", "L3", "L4"}, 2);
  std::int32_t c[5];
  for (std::int32_t i = 0; i < 5; ++i)
    c[i] = std::int32_t(PutRectCel(doc, "c" + std::to_string(i), i, 0, i, i, i, i, kGrey));
  LayerGroup* block = doc.AddLayerGroup("block");
  doc.LayerAt(2)->group = block->id;
  doc.LayerAt(3)->group = block->id;

  std::vector<std::int32_t> plan = doc.GroupLayerOrder(block->id, 4);
  check(plan.size() == 5, "the plan covers every slot");
  History history;
  auto command = std::make_unique<ReorderLayersCommand>(plan);
  const bool applied = command->Apply(doc) == kOk;
  check(applied, "the group move applies");
  if (applied) history.Push(std::move(command));
  check(NameOf(doc, 2) == "L4", "the outsider dropped a slot");
  check(NameOf(doc, 3) == "L2" && NameOf(doc, 4) == "L3", "the block arrived whole, in order");
  check(ShownCel(doc, 0, 3, 0) == c[2] && ShownCel(doc, 0, 4, 0) == c[3], "and its exposures came along");
  check(ShownCel(doc, 0, 2, 0) == c[4], "as did the layer it stepped over");

  check(history.Undo(doc) == kOk, "one drag undoes in one step");
  for (std::int32_t i = 0; i < 5; ++i) {
    check(NameOf(doc, i) == "L" + std::to_string(i), "the stack came back");
    check(ShownCel(doc, 0, i, 0) == c[i], "and so did the tracks");
  }
}

// S1 and S3 belong to one group with S2 between them. Landing index -1 means below the bottom
// layer, so the members gather there in their own order and the stack becomes S1, S3, S0, S2, S4.
void SplitGroupChecks(Checks& check) {
  Document doc;
  BuildLayerFilm(doc, 16, 16, {"S0", "S1", "S2", "S3", "S4"}, 2);
  LayerGroup* scattered = doc.AddLayerGroup("scattered");
  const std::uint32_t id = scattered->id;
  doc.LayerAt(1)->group = id;
  doc.LayerAt(3)->group = id;

  check(doc.ReorderLayers(doc.GroupLayerOrder(id, -1)) == kOk, "a split group still plans");
  check(NameOf(doc, 0) == "S1" && NameOf(doc, 1) == "S3", "the strays gathered at the floor");
  check(NameOf(doc, 2) == "S0", "and the rest kept their order");

  // An empty plan stands for nothing to do as well as for bad input: the group already sits at the
  // floor, index 0 is one of its own members, the id is unknown, and 99 exceeds the five layers.
  check(doc.GroupLayerOrder(id, -1).empty(), "a move to where it already is plans nothing");
  check(doc.GroupLayerOrder(id, 0).empty(), "and neither does a drop on itself");
  check(doc.GroupLayerOrder(std::uint32_t(-1), 2).empty(), "an unknown group plans nothing");
  check(doc.GroupLayerOrder(id, 99).empty(), "nor does a landing off the end");

  // Index 0 appears twice and 1 is absent, so this is no permutation; it must be rejected before a
  // layer moves.
  check(doc.ReorderLayers({0, 0, 2, 3, 4}) != kOk, "a doubled index is refused");
  check(NameOf(doc, 0) == "S1" && NameOf(doc, 4) == "S4", "and refused means untouched");
}

// DropEmptyLayerGroups returns how many groups it removed, and a group counts as empty once no
// layer carries its id.
void EmptyGroupChecks(Checks& check) {
  Document doc;
  BuildLayerFilm(doc, 16, 16, {"E0", "E1", "E2"}, 1);
  const std::uint32_t keep = doc.AddLayerGroup("keep")->id;
  const std::uint32_t lose = doc.AddLayerGroup("lose")->id;
  doc.LayerAt(0)->group = keep;
  doc.LayerAt(2)->group = lose;

  check(doc.DropEmptyLayerGroups() == 0, "a folder with members is left alone");
  check(doc.LayerGroupCount() == 2, "both still there");
  doc.LayerAt(2)->group = kNoGroup;
  check(doc.DropEmptyLayerGroups() == 1, "the emptied folder goes");
  check(doc.LayerGroupCount() == 1, "and only that one");
  check(doc.LayerGroupAt(0) && doc.LayerGroupAt(0)->name == "keep", "the survivor is the one with a member");
  check(doc.LayerAt(0)->group == keep, "whose member kept its badge");
  check(doc.LayerCount() == 3, "no layer moved or died");
  check(doc.DropEmptyLayerGroups() == 0, "a second sweep finds nothing");

  Document two;
  BuildLayerFilm(two, 16, 16, {"M0", "M1"}, 1);
  two.LayerAt(0)->group = two.AddLayerGroup("a")->id;
  two.LayerAt(1)->group = two.AddLayerGroup("b")->id;
  // Removing the layer leaves its group behind; the sweep on the next step is what takes it away.
  check(two.RemoveLayer(1) == kOk, "the last member of b is deleted");
  check(two.DropEmptyLayerGroups() == 1, "b goes with it");
  two.LayerAt(0)->group = kNoGroup;
  check(two.DropEmptyLayerGroups() == 1, "and a follows when it empties");
  check(two.LayerGroupCount() == 0, "no folders left standing");
}

}  // namespace

// MergeDownChecks can reuse the editor because it adopts its own film and does not count history
// entries.
int RunLayerOpsTest() {
  PrintTitle("layer ops");
  Checks check(48);
  Editor editor;
  DuplicateLayerChecks(check, editor);
  MergeDownChecks(check, editor);
  GroupVisibilityChecks(check);
  BlockMoveChecks(check);
  SplitGroupChecks(check);
  EmptyGroupChecks(check);
  return PrintSummary("layer ops", check.failures());
}

}  // namespace velmo::harness
