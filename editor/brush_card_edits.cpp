#include "editor/brush_card_edits.h"

#include <algorithm>
#include <cmath>

#include "editor/app_state.h"
#include "editor/palette_edits.h"
#include "editor/write_failure.h"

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

namespace {

// Copies the pen's (or the eraser's) settings into its library slot and writes its file.
Status StoreSlot(AppState& app, bool eraser) {
  const std::int32_t slot = eraser ? app.requests.brushes.eraserPresetIndex : app.requests.brushes.penPresetIndex;
  if (slot < 0 || slot >= app.brushes.Count()) return kStatusUnavailable;
  const BrushPreset& live = eraser ? app.eraser : app.pen;
  if (const Status s = app.brushes.SetPreset(slot, live); s != kOk) return s;
  // The library keeps its own name and mode; the tip and paper are taken as names.
  app.brushes.presets[std::size_t(slot)].tip = live.tip;
  app.brushes.presets[std::size_t(slot)].texture = live.texture;
  SaveFault fault = SaveFault::kNone;
  const Status saved = app.brushes.SavePreset(slot, &fault);
  // A library with no folder (no settings folder to keep it in) keeps its presets in memory only.
  if (saved != kOk && !app.brushes.root.empty() && !app.brushes.PresetPath(slot).empty()) {
    BrushFileFailure failure;
    NoteBrushFileFailure(&failure, BrushFileAct::kWrite, app.brushes.PresetPath(slot), fault);
    TellBrushFileFailure(app, failure, "The brush keeps these settings until Velmo quits; its earlier file is kept as it was.");
  }
  return saved;
}

const char* BrushActWords(BrushFileAct act) {
  switch (act) {
    case BrushFileAct::kWrite: return "save the brush file";
    case BrushFileAct::kRemove: return "delete the brush file";
    case BrushFileAct::kRename: return "move the brush file";
    case BrushFileAct::kMakeFolder: return "make the brushes folder";
    case BrushFileAct::kNone: break;
  }
  return "write";
}

}  // namespace

void TellBrushFileFailure(AppState& app, const BrushFileFailure& failure, const std::string& kept) {
  if (!failure.failed()) return;
  TellWriteFailure(app, WriteFailureText(BrushActWords(failure.act), failure.path, failure.fault, kept), "Brushes");
}

Status StoreActivePreset(AppState& app) { return StoreSlot(app, app.requests.tool.activeTool == Tool::kEraser); }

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

bool IsEraserPreset(const BrushLibrary& lib, std::int32_t index) {
  const BrushPreset* p = lib.PresetAt(index);
  return p != nullptr && p->mode == kBrushEraser;
}

// Loads library preset `index` into the pen or the eraser slot, keeping that slot's colour.
bool LoadSlot(AppState& app, std::int32_t index, bool eraser) {
  BrushPreset picked;
  if (app.brushes.GetPreset(index, picked) != kOk) return false;
  BrushPreset& target = eraser ? app.eraser : app.pen;
  picked.color = target.color;
  if (eraser) picked.mode = kBrushEraser;
  app.brushes.ResolveAssets(picked);
  target = picked;
  (eraser ? app.requests.brushes.eraserPresetIndex : app.requests.brushes.penPresetIndex) = index;
  return true;
}

// Loads library preset `index` into the pen or the eraser (by its mode) and picks up that tool.
void SelectPreset(AppState& app, std::int32_t index) {
  const bool eraser = IsEraserPreset(app.brushes, index);
  if (!LoadSlot(app, index, eraser)) return;
  app.requests.tool.activeTool = eraser ? Tool::kEraser
                                        : (app.requests.tool.activeTool == Tool::kLine ? Tool::kLine : Tool::kBrush);
}

// The preset a slot falls back on when its own was deleted: the one that slid into its index,
// or the last when the index fell off the end; an eraser preset never goes to the pen, nor a
// painting one to the eraser, so the nearest of the slot's kind after it, else before it.
// -1 when the library holds none of that kind.
std::int32_t PresetForSlot(const BrushLibrary& lib, std::int32_t index, bool eraser) {
  const std::int32_t n = lib.Count();
  for (std::int32_t i = std::clamp(index, 0, n); i < n; ++i)
    if (IsEraserPreset(lib, i) == eraser) return i;
  for (std::int32_t i = std::min(index, n) - 1; i >= 0; --i)
    if (IsEraserPreset(lib, i) == eraser) return i;
  return -1;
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
    BrushFileFailure failure;
    const Status moved = from != to ? lib.Reorder(from, to, &failure) : kStatusUnavailable;
    if (moved == kOk) {
      FollowMove(r.penPresetIndex, from, to);
      FollowMove(r.eraserPresetIndex, from, to);
    }
    TellBrushFileFailure(app, failure,
                         moved == kOk ? "The brush is moved until Velmo quits; the next start may show it in its earlier place."
                                      : "The brushes keep their earlier order.");
  }
  r.presetMoveFrom = r.presetMoveTo = -1;
  if (r.addPresetRequested) {
    r.addPresetRequested = false;
    // "Add" keeps the pen's settings as a new preset, whichever tool is in hand.
    static_cast<void>(StoreSlot(app, false));  // a failure is told in a notice; the new preset is written apart
    BrushFileFailure failure;
    const int index = lib.AddPreset(app.pen, &failure);
    if (index >= 0) SelectPreset(app, index);
    TellBrushFileFailure(app, failure, "No brush was added.");
  }
  if (r.duplicatePresetRequested >= 0) {
    BrushFileFailure failure;
    const int index = lib.DuplicatePreset(r.duplicatePresetRequested, &failure);
    r.duplicatePresetRequested = -1;
    TellBrushFileFailure(app, failure, index < 0 ? "No copy was made." : "The copy is at the end of the brushes.");
    if (index >= 0) {
      // The copy went in right after its source: later slots moved down by one.
      if (r.penPresetIndex >= index) ++r.penPresetIndex;
      if (r.eraserPresetIndex >= index) ++r.eraserPresetIndex;
      SelectPreset(app, index);
    }
  }
  if (r.renamePresetRequested >= 0) {
    const std::int32_t index = r.renamePresetRequested;
    BrushFileFailure failure;
    if (!r.renameText.empty() && lib.RenamePreset(index, r.renameText, &failure) == kOk) {
      if (index == r.penPresetIndex) app.pen.name = lib.presets[std::size_t(index)].name;
      if (index == r.eraserPresetIndex) app.eraser.name = lib.presets[std::size_t(index)].name;
    }
    r.renamePresetRequested = -1;
    r.renameText.clear();
    TellBrushFileFailure(app, failure, "The brush keeps its name and its file.");
  }
  if (r.deletePresetRequested >= 0) {
    const std::int32_t index = r.deletePresetRequested;
    r.deletePresetRequested = -1;
    BrushFileFailure failure;
    const Status deleted = lib.DeletePreset(index, &failure);
    TellBrushFileFailure(app, failure, "The brush stays in the library.");
    if (deleted == kOk) {
      for (const bool eraser : {false, true}) {
        std::int32_t& slot = eraser ? r.eraserPresetIndex : r.penPresetIndex;
        if (slot > index) {
          --slot;
        } else if (slot == index || (!eraser && slot < 0)) {
          // Edits of the live preset must keep landing in a slot: it takes the preset that slid
          // into its place. With none of its kind left it keeps its settings, stored nowhere.
          const std::int32_t next = PresetForSlot(lib, index, eraser);
          if (next < 0 || !LoadSlot(app, next, eraser)) slot = -1;
        }
      }
    }
  }
}

}  // namespace velmo
