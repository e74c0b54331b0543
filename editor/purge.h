#pragma once
// Purge Unlinked Data: counts, then frees, the cels that no exposure shows any more. A cel an
// undo or redo step still names is kept, so every step of the history stays whole. Not an undo
// step itself.

#include <cstdint>
#include <string>
#include <vector>

namespace velmo {

struct AppState;
class Document;
class History;

// The cels a purge may free: unreferenced by every exposure and named by no history step.
std::vector<std::uint32_t> PurgeableCels(const Document& doc, const History& history);

// The dialog's line for n cels of `bytes` bytes.
std::string PurgeMessage(std::int32_t count, std::uint64_t bytes);

// The per-frame purge action: the count request opens the dialog with what would go, the purge
// request frees it and reports. The purge waits while a save reads the film.
void PurgeUnlinkedCels(AppState& app);

}  // namespace velmo
