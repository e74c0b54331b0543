#pragma once
// Three per-frame services of the action layer: the cel and timing requests of menus, shortcuts
// and the dope sheet turned into Editor operations; the camera panel's key requests (served by
// the camera card's edits, each finished edit one "Camera Key" step); and the brush panel's file
// requests (tips, papers and .vbrush packs) around the card's library requests.
// UI thread only; nothing here runs while a save or an export reads the film.

#include <cstdint>

#include "model/camera_key.h"

namespace velmo {

struct AppState;

// New cel, new cel from the previous drawing, clear, flip, remove key, expose-on and the tween to
// the next key, in that order.
void ProcessEditorRequests(AppState& app);

// The span (key i to key i + 1) holding the frame: the last key at or before it when a later key
// exists; -1 before the first key, at or after the last, or with fewer than two keys.
std::int32_t CameraKeySegmentAt(const CameraKeyList& keys, std::int32_t frame);

// The camera panel's requests and its status for the playhead. Adding a key anywhere in the cut
// (also before the first key or after the last) stores the camera evaluated there as a new key.
void HandleCameraKeyRequest(AppState& app);

// Tip and paper imports, the card's library requests, preset export and pack import; `window`
// owns the file dialogs.
void HandleBrushFileRequests(AppState& app, void* window);

}  // namespace velmo
