#include "editor/brush_card_edits.h"

#include <algorithm>
#include <cmath>

#include "editor/app_state.h"
#include "editor/palette_edits.h"

namespace velmo {

BrushBoxLayout ComputeBrushBox(float cardWidth, std::int32_t presetCount, float storedHeight) {
  BrushBoxLayout b;
  b.chipW = (cardWidth - 10.0f - 17.0f - 4.0f) / 3.0f;
  b.chipH = b.chipW * 0.85f;
  const std::int32_t n = std::max(0, presetCount);
  b.rows = (n + 3) / 3;
  b.defaultHeight = 2.0f * b.chipH + 10.0f + 2.0f;
  b.contentHeight = float(b.rows) * b.chipH + 10.0f + 2.0f * float(b.rows - 1);
  if (storedHeight <= 0.0f)
    b.height = b.defaultHeight;
  else
    b.height = std::min(std::max(storedHeight, b.chipH + 10.0f), std::max(b.contentHeight, b.defaultHeight));
  return b;
}

bool BrushChipActive(std::int32_t presetMode, std::int32_t activeTool, std::int32_t index, std::int32_t penIndex,
                     std::int32_t eraserIndex) {
  if (presetMode == kBrushEraser) return activeTool == std::int32_t(Tool::kEraser) && eraserIndex == index;
  return (activeTool == std::int32_t(Tool::kBrush) || activeTool == std::int32_t(Tool::kLine)) && penIndex == index;
}

std::int32_t ActivePresetSlot(const AppState& app) {
  return app.requests.tool.activeTool == Tool::kEraser ? app.requests.brushes.eraserPresetIndex
                                                       : app.requests.brushes.penPresetIndex;
}

Status StoreActivePreset(AppState& app) {
  const std::int32_t slot = ActivePresetSlot(app);
  if (slot < 0 || slot >= app.brushes.Count()) return kStatusUnavailable;
  BrushPreset& live = ActiveBrush(app);
  if (const Status s = app.brushes.SetPreset(slot, live); s != kOk) return s;
  // The library keeps its own name and mode; the tip and paper are taken as names.
  app.brushes.presets[std::size_t(slot)].tip = live.tip;
  app.brushes.presets[std::size_t(slot)].texture = live.texture;
  return app.brushes.SavePreset(slot);
}

Status SetActiveTip(AppState& app, const std::string& name) {
  BrushPreset& live = ActiveBrush(app);
  live.tip = name;
  app.brushes.ResolveAssets(live);
  return StoreActivePreset(app);
}

Status SetActivePaper(AppState& app, const std::string& name) {
  BrushPreset& live = ActiveBrush(app);
  live.texture = name;
  app.brushes.ResolveAssets(live);
  return StoreActivePreset(app);
}

namespace {

// Loads library preset `index` into the pen or the eraser (by its mode), keeping the colour.
void SelectPreset(AppState& app, std::int32_t index) {
  BrushPreset picked;
  if (app.brushes.GetPreset(index, picked) != kOk) return;
  const bool eraser = picked.mode == kBrushEraser;
  BrushPreset& target = eraser ? app.eraser : app.pen;
  picked.color = target.color;
  app.brushes.ResolveAssets(picked);
  target = picked;
  (eraser ? app.requests.brushes.eraserPresetIndex : app.requests.brushes.penPresetIndex) = index;
  app.requests.tool.activeTool = eraser ? Tool::kEraser
                                        : (app.requests.tool.activeTool == Tool::kLine ? Tool::kLine : Tool::kBrush);
}

// Library positions move under an edit: keep the pen and eraser slots on their presets.
void FollowMove(std::int32_t& slot, std::int32_t from, std::int32_t to) {
  if (slot == from)
    slot = to;
  else if (from < to && slot > from && slot <= to)
    --slot;
  else if (from > to && slot >= to && slot < from)
    ++slot;
}

}  // namespace

void ServeBrushCardRequests(AppState& app) {
  BrushRequests& r = app.requests.brushes;
  BrushLibrary& lib = app.brushes;
  if (r.pickPresetRequested >= 0) {
    SelectPreset(app, r.pickPresetRequested);
    r.pickPresetRequested = -1;
  }
  if (r.presetMoveFrom >= 0 && r.presetMoveTo >= 0) {
    const std::int32_t from = r.presetMoveFrom, to = r.presetMoveTo;
    if (from != to && lib.Reorder(from, to) == kOk) {
      FollowMove(r.penPresetIndex, from, to);
      FollowMove(r.eraserPresetIndex, from, to);
    }
  }
  r.presetMoveFrom = r.presetMoveTo = -1;
  if (r.addPresetRequested) {
    r.addPresetRequested = false;
    BrushPreset copy = ActiveBrush(app);
    const int index = lib.AddPreset(copy);
    if (index >= 0) SelectPreset(app, index);
  }
  if (r.duplicatePresetRequested >= 0) {
    const int index = lib.DuplicatePreset(r.duplicatePresetRequested);
    r.duplicatePresetRequested = -1;
    if (index >= 0) {
      // The copy went in right after its source: later slots moved down by one.
      if (r.penPresetIndex >= index) ++r.penPresetIndex;
      if (r.eraserPresetIndex >= index) ++r.eraserPresetIndex;
      SelectPreset(app, index);
    }
  }
  if (r.renamePresetRequested >= 0) {
    const std::int32_t index = r.renamePresetRequested;
    if (!r.renameText.empty() && lib.RenamePreset(index, r.renameText) == kOk) {
      if (index == r.penPresetIndex) app.pen.name = lib.presets[std::size_t(index)].name;
      if (index == r.eraserPresetIndex) app.eraser.name = lib.presets[std::size_t(index)].name;
    }
    r.renamePresetRequested = -1;
    r.renameText.clear();
  }
  if (r.deletePresetRequested >= 0) {
    const std::int32_t index = r.deletePresetRequested;
    r.deletePresetRequested = -1;
    if (lib.DeletePreset(index) == kOk) {
      for (std::int32_t* slot : {&r.penPresetIndex, &r.eraserPresetIndex}) {
        if (*slot == index)
          *slot = -1;
        else if (*slot > index)
          --*slot;
      }
    }
  }
}

}  // namespace velmo
