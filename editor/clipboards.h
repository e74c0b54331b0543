#pragma once
// The Edit menu's clipboards: frames of the dope sheet (through the Editor's frame clipboard)
// and pixels of the selection (kept on the application state, pasted as a float). Served once
// per frame; while a save reads the film the requests that change it wait.

namespace velmo {

struct AppState;

void ProcessClipboardRequests(AppState& app);

}  // namespace velmo
