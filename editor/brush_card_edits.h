#pragma once
// The brush card's edits: the brush box layout and which chip lights up, writing an edited
// preset back through the brush library (memory and its brush.ini file), the tip and paper
// choice, and serving the card's library requests (select, reorder, new, duplicate, rename,
// delete). Imports and exports that need a file dialog are left to the brush-file action.

#include <cstdint>
#include <string>

#include "assets/brush_library.h"
#include "model/status.h"
#include "paint/brush_preset.h"

namespace velmo {

struct AppState;

struct BrushBoxLayout {
  float chipW = 0.0f;    // outside the box: (card width - 31) / 3
  float chipH = 0.0f;    // chipW x 0.85
  std::int32_t rows = 0;  // the add chip opens a new row when the count is a multiple of 3
  float defaultHeight = 0.0f;
  float contentHeight = 0.0f;
  float height = 0.0f;   // what the box is drawn at
};
BrushBoxLayout ComputeBrushBox(float cardWidth, std::int32_t presetCount, float storedHeight);
// Under the Brush or Line tool the pen's preset, under the Eraser the eraser's (eraser-mode chips only).
bool BrushChipActive(std::int32_t presetMode, std::int32_t activeTool, std::int32_t index, std::int32_t penIndex,
                     std::int32_t eraserIndex);

// The library slot the active preset came from (-1 none).
std::int32_t ActivePresetSlot(const AppState& app);
// Copies the active preset's settings into its library slot and writes its file. A file that
// cannot be written is told (TellWriteFailure) before the status comes back.
Status StoreActivePreset(AppState& app);
// Sets the tip ("" the round dab) or paper ("" none), resolves the rasters and stores the preset,
// telling a failed write as StoreActivePreset does.
Status SetActiveTip(AppState& app, const std::string& name);
Status SetActivePaper(AppState& app, const std::string& name);

// Serves and clears the select, reorder, new, duplicate, rename and delete requests. A file the
// library could not write, remove, rename or make a folder for is told with its cause.
void ServeBrushCardRequests(AppState& app);

// Tells a failure of the brush library as any failed write is told (editor/write_failure.h): the
// file, why, and `kept` (what stayed as it was). Nothing when `failure` holds none.
void TellBrushFileFailure(AppState& app, const BrushFileFailure& failure, const std::string& kept);

}  // namespace velmo
