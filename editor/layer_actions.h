#pragma once
// The layer menu's, the layer list's and the trace dialog's requests, served once per frame:
// new layer, delete, duplicate, merge down, the automatic paper colour, trace to a new layer,
// move a layer and move a layer group. Each change is one command on the history. Nothing
// happens while a pen stroke is under way or while a save reads the film (the requests wait).

#include <cstdint>
#include <memory>

#include "model/layer.h"

namespace velmo {

struct AppState;
class Command;

void ProcessLayerRequests(AppState& app);

// A layer added (`add`) or deleted at `index`, holding a copy of the layer's record and no columns.
std::unique_ptr<Command> MakeLayerStackCommand(bool add, std::int32_t index, const Layer& layer);

// A right-click on a layer of the list: that layer becomes active before its popup's items act.
void RightClickLayer(AppState& app, std::int32_t index);

}  // namespace velmo
