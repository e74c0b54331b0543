#pragma once
// An effect plug-in run over the cel under the playhead on the active layer, recorded as one
// undoable cel patch labelled with the effect's menu name. A cel painted with swatches is handed
// to the effect in its resolved colours and loses its swatch links with the change (undo brings
// both back). A locked layer, a frame without a drawing and a failing plug-in change nothing and
// say why in effectMessage and an "[app] " line.
// Per frame on the UI thread.

#include <cstdint>

namespace velmo {

struct AppState;

void ApplyEffectToCel(AppState& app);

// The Effects menu's choice: effect entry `index` becomes the chosen one, its option values
// start from the plug-in's defaults, and the effect dialog opens over them. False (nothing
// changed) when no entry has the index.
bool ChooseEffect(AppState& app, std::int32_t index);

}  // namespace velmo
