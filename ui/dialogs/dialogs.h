#pragma once
// The dialog pass: every dialog of the editor, drawn at the end of the chrome pass in a fixed
// order (later ones on top), each shown while its open flag is set.

#include <cstdint>
#include <string>

#include "editor/app_state.h"

namespace velmo {

void DrawDialogs(AppState& app);

// Sets (or clears) the open flag of the dialog with this stable id ("canvas-size",
// "export-dialog", ...; the part of its window name after "###"). False for an unknown id, and
// for the effect dialog when no effect plug-in is loaded.
bool SetDialogOpen(AppState& app, const std::string& id, bool open);
// The same from outside the interface pass (the bridge's "set dialog.<id> 1|0"): remembered and
// applied at the start of the next dialog pass. False for an id SetDialogOpen would refuse by
// name alone.
bool QueueDialogOpen(const std::string& id, bool open);
// Whether QueueDialogOpen takes the id.
bool IsQueueableDialog(const std::string& id);
// The stable ids SetDialogOpen knows, in drawing order.
const std::string* DialogIds(std::int32_t& count);

}  // namespace velmo
