/*
 * Changes the film's palette and records the changes for undo in two ways. Adding, recolouring or
 * removing a swatch goes through PushSwatchEdit with just that swatch, while reorders and group
 * edits copy the whole palette first and go through PushPaletteReplace. StandDownWriter is called
 * before the palette is touched, and index checks come before that, so a refused index disturbs
 * nothing. A live recolour stays unrecorded until CommitSwatchRecolour.
 */
#include "editor/palette_edits.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "editor/app_state.h"
#include "editor/editor.h"
#include "model/commands/palette_replace_command.h"
#include "model/commands/palette_swatch_command.h"

namespace velmo {
namespace {

// Alpha sits in the top byte, so OR-ing this in leaves the colour alone: 0x00336699 becomes
// 0xFF336699.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Both push helpers end here, so an edit that pushes needs no marking of its own.
void MarkPaletteChanged(Editor& ed) {
  ed.MarkChanged();
  ed.MarkRedraw();
}

}  // namespace

// The state after the edit is read from the document here, so call this only once the palette has
// been changed; `before` must be a copy taken ahead of the change.
void PushPaletteReplace(Editor& ed, const char* label, Palette before) {
  ed.history.Push(std::make_unique<PaletteReplaceCommand>(std::move(before), ed.document.palette, label));
  MarkPaletteChanged(ed);
}

// `previous` is the old colour for a recolour and 0 for an add or a remove; `index` is -1 for a
// recolour.
void PushSwatchEdit(Editor& ed, std::uint32_t kind, std::int32_t index, const Swatch& swatch, std::uint32_t previous) {
  ed.history.Push(std::make_unique<PaletteSwatchCommand>(kind, index, swatch, previous));
  MarkPaletteChanged(ed);
}

bool SeedEmptyPalette(Editor& ed, const std::vector<std::uint32_t>& colours) {
  Palette& palette = ed.document.palette;
  if (palette.SwatchCount() > 0 || colours.empty()) return false;
  ed.StandDownWriter();
  for (std::uint32_t c : colours) {
    // A refused colour ends the seeding; the swatches added before it stay.
    if (palette.Add({}, c | kOpaque, 0) == kNoId) break;
  }
  ed.MarkRedraw();
  return true;
}

bool AddSwatch(Editor& ed, std::int32_t group, BrushColor colour) {
  Palette& palette = ed.document.palette;
  ed.StandDownWriter();
  const std::uint32_t id = palette.Add({}, BrushColorToRgba(colour) | kOpaque, group);
  if (id == kNoId) return false;
  // Add answers an id while the command takes a place in the list, so the place is looked up after
  // adding.
  const std::int32_t index = palette.IndexOfId(id);
  PushSwatchEdit(ed, kSwatchAdd, index, palette.swatches[std::size_t(index)], 0);
  return true;
}

bool RecolourSwatch(Editor& ed, std::uint32_t swatchId, BrushColor colour) {
  const Swatch* s = ed.document.palette.FindById(swatchId);
  if (s == nullptr) return false;
  // Copied out before SetColor, because the step needs the old colour after the swatch has
  // changed.
  const std::uint32_t start = s->rgba;
  const std::uint32_t rgba = BrushColorToRgba(colour) | kOpaque;
  if (rgba == start) return false;
  ed.StandDownWriter();
  ed.document.palette.SetColor(swatchId, rgba);
  return CommitSwatchRecolour(ed, swatchId, start);
}

// Stores the colour as given, without forcing alpha, and pushes nothing. The caller must remember
// the colour from before the first live change and pass it to CommitSwatchRecolour.
bool SetSwatchColourLive(Editor& ed, std::uint32_t swatchId, std::uint32_t rgba) {
  const Swatch* s = ed.document.palette.FindById(swatchId);
  if (s == nullptr || s->rgba == rgba) return false;
  ed.StandDownWriter();
  ed.document.palette.SetColor(swatchId, rgba);
  ed.MarkChangedLive();
  ed.MarkRedraw();
  return true;
}

// Compares with the colour at the start, not the last live one: red dragged through green to blue
// is one step from red to blue, and a return to red is none.
bool CommitSwatchRecolour(Editor& ed, std::uint32_t swatchId, std::uint32_t startRgba) {
  const Swatch* s = ed.document.palette.FindById(swatchId);
  // Any change of the stored colour is a step, alpha included: recolouring makes a swatch opaque.
  if (s == nullptr || s->rgba == startRgba) {
    ed.EndLiveChange();
    return false;
  }
  // Only the id and the new colour are filled in; the other fields keep their defaults.
  Swatch copy;
  copy.id = swatchId;
  copy.rgba = s->rgba;
  PushSwatchEdit(ed, kSwatchRecolor, -1, copy, startRgba);
  return true;
}

bool RemoveSwatch(Editor& ed, std::int32_t index) {
  Palette& palette = ed.document.palette;
  if (index < 0 || index >= palette.SwatchCount()) return false;
  ed.StandDownWriter();
  // Copied by value before the erase, since the command needs the swatch once it has left the
  // list.
  const Swatch copy = palette.swatches[std::size_t(index)];
  palette.EraseIndex(copy.id);
  PushSwatchEdit(ed, kSwatchRemove, index, copy, 0);
  return true;
}

bool ReorderSwatch(Editor& ed, std::int32_t from, std::int32_t to, std::int32_t group) {
  Palette& palette = ed.document.palette;
  const std::int32_t n = palette.SwatchCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  ed.StandDownWriter();
  Palette before = palette;
  // The id is read before Move, as slot `from` may hold another swatch afterwards and SetGroup
  // would then regroup the wrong one.
  const std::uint32_t id = palette.swatches[std::size_t(from)].id;
  palette.Move(from, to);
  palette.SetGroup(id, group);
  PushPaletteReplace(ed, "Reorder Swatch", std::move(before));
  return true;
}

bool MoveSwatchToGroup(Editor& ed, std::int32_t index, std::int32_t group) {
  Palette& palette = ed.document.palette;
  if (index < 0 || index >= palette.SwatchCount() || group < 0 || group >= palette.GroupCount()) return false;
  // A move to its own group is refused, so no undo step is recorded that changes nothing.
  if (palette.swatches[std::size_t(index)].group == group) return false;
  ed.StandDownWriter();
  Palette before = palette;
  palette.SetGroup(palette.swatches[std::size_t(index)].id, group);
  PushPaletteReplace(ed, "Move Swatch", std::move(before));
  return true;
}

std::int32_t AddSwatchGroup(Editor& ed) {
  Palette& palette = ed.document.palette;
  ed.StandDownWriter();
  Palette before = palette;
  char name[32];
  // With two groups the new one is "Group 3"; the longest int still fits the 32 bytes.
  std::snprintf(name, sizeof name, "Group %d", int(palette.GroupCount() + 1));
  const std::int32_t group = palette.AddGroup(name);
  PushPaletteReplace(ed, "Add Swatch Group", std::move(before));
  return group;
}

bool RenameSwatchGroup(Editor& ed, std::int32_t group, const std::string& name) {
  Palette& palette = ed.document.palette;
  if (group < 0 || group >= palette.GroupCount() || name.empty()) return false;
  if (palette.groups[std::size_t(group)].name == name) return false;
  ed.StandDownWriter();
  Palette before = palette;
  palette.RenameGroup(group, name);
  PushPaletteReplace(ed, "Rename Swatch Group", std::move(before));
  return true;
}

bool RemoveSwatchGroup(Editor& ed, std::int32_t group) {
  Palette& palette = ed.document.palette;
  // The last group cannot be removed: at least two must exist, so one always remains.
  if (group < 0 || group >= palette.GroupCount() || palette.GroupCount() < 2) return false;
  ed.StandDownWriter();
  Palette before = palette;
  palette.RemoveGroup(group);
  PushPaletteReplace(ed, "Remove Swatch Group", std::move(before));
  return true;
}

bool ReorderSwatchGroup(Editor& ed, std::int32_t from, std::int32_t to) {
  Palette& palette = ed.document.palette;
  const std::int32_t n = palette.GroupCount();
  // `to` is an existing place, not a gap: with three groups 2 is the last allowed and 3 is
  // refused.
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  ed.StandDownWriter();
  Palette before = palette;
  palette.MoveGroup(from, to);
  PushPaletteReplace(ed, "Reorder Swatch Group", std::move(before));
  return true;
}

// Answers a reference into the app state, so PickSwatch's writes reach the brush itself.
BrushPreset& ActiveBrush(AppState& app) {
  return app.requests.tool.activeTool == Tool::kEraser ? app.eraser : app.pen;
}

bool PickSwatch(AppState& app, std::int32_t index) {
  const Palette& palette = app.editor.document.palette;
  if (index < 0 || index >= palette.SwatchCount()) return false;
  const Swatch& s = palette.swatches[std::size_t(index)];
  BrushColor& c = ActiveBrush(app).color;
  const BrushColor from = BrushColorFromRgba(s.rgba);
  // Channels are copied one by one, since assigning the whole colour would also overwrite the
  // brush's alpha.
  c.r = from.r;
  c.g = from.g;
  c.b = from.b;
  // The selection is kept by id, so it does not depend on the swatch's place in the list.
  app.requests.tool.selectedSwatch = std::int32_t(s.id);
  return true;
}

}  // namespace velmo
