#pragma once
// The palette card's edits of the film's palette. Each changes the palette first and then pushes
// an already-applied command (PaletteReplaceCommand or PaletteSwatchCommand), so one card gesture
// is one undo step; every edit marks the film changed and the canvas for a full redraw, since
// pixels linked to a swatch show its colour.
//
// Removing a swatch erases it by its id, not by its place in the list. The pixels painted from
// it keep that id in their cels' index planes and show their raster colour as it was painted
// while no swatch answers to the id; undoing the removal puts the swatch back with the same id,
// so those pixels follow its colour again.

#include <cstdint>
#include <string>
#include <vector>

#include "model/palette.h"
#include "paint/brush_preset.h"

namespace velmo {

class Editor;
struct AppState;

// Pushes a PaletteReplaceCommand from `before` to the palette as it now stands.
void PushPaletteReplace(Editor& ed, const char* label, Palette before);
// Pushes a PaletteSwatchCommand (kSwatchRecolor, kSwatchAdd, kSwatchRemove) of an edit already made.
void PushSwatchEdit(Editor& ed, std::uint32_t kind, std::int32_t index, const Swatch& swatch, std::uint32_t previous);

// Fills a palette that holds no swatch with `colours` (group 0, no names), in list order. This is
// no edit of the artist's: it records no undo step and leaves the changed flag alone, so the next
// Ctrl+Z still takes back what the artist last did. Runs when a film is adopted and whenever the
// palette card finds the palette empty (after the last swatch was removed).
bool SeedEmptyPalette(Editor& ed, const std::vector<std::uint32_t>& colours);

// The add cell: a swatch of `colour` (alpha forced to 255) at the end of `group`.
bool AddSwatch(Editor& ed, std::int32_t group, BrushColor colour);
// "Set to current color": one "Recolor Swatch" step; false when the colour is unchanged.
bool RecolourSwatch(Editor& ed, std::uint32_t swatchId, BrushColor colour);
// The edit popup: the colour changes live, one step is recorded when the popup closes.
bool SetSwatchColourLive(Editor& ed, std::uint32_t swatchId, std::uint32_t rgba);
bool CommitSwatchRecolour(Editor& ed, std::uint32_t swatchId, std::uint32_t startRgba);
bool RemoveSwatch(Editor& ed, std::int32_t index);
// A drop of swatch `from` onto the cell of swatch `to` in `group`; a drop on itself does nothing.
bool ReorderSwatch(Editor& ed, std::int32_t from, std::int32_t to, std::int32_t group);
bool MoveSwatchToGroup(Editor& ed, std::int32_t index, std::int32_t group);
// "Group %d" with the new count; answers the new group's index, -1 when none was added.
std::int32_t AddSwatchGroup(Editor& ed);
bool RenameSwatchGroup(Editor& ed, std::int32_t group, const std::string& name);
bool RemoveSwatchGroup(Editor& ed, std::int32_t group);
bool ReorderSwatchGroup(Editor& ed, std::int32_t from, std::int32_t to);

// Picking a swatch: the active brush takes its R, G and B (alpha untouched) and the swatch
// becomes the selected one. False for an index out of range.
bool PickSwatch(AppState& app, std::int32_t index);
// The brush preset the colour cards edit: the eraser's while the eraser is the tool, else the pen's.
BrushPreset& ActiveBrush(AppState& app);

}  // namespace velmo
