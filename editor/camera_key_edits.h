#pragma once
// The camera card's edits of the camera keys of the cut under the playhead, as pure functions
// over a key list plus the step that records them: set, delete and reset keys, a rectangle or
// ease edited live and recorded once when let go, jumping between keys, and the rectangle the
// card's four fields give with the aspect lock. Every recorded change is one "Camera Key"
// CameraKeyCommand of the cut's whole key list.

#include <cstdint>

#include "editor/app_requests.h"
#include "model/camera_key.h"

namespace velmo {

class Document;
class Editor;
struct AppState;

inline constexpr float kCameraMinSide = 32.0f;

// Which of the card's four fields moved the rectangle.
enum class CameraField : std::int32_t { kNone = 0, kX, kY, kWidth, kHeight };

// The card's rectangle after an edit: with the lock on and an aspect (width / height) above 0 the
// other side follows the edited one, then neither side stays below 32 (the width floor first,
// then the height floor), keeping the aspect; without the lock each side is only floored.
FloatRect LockedCameraRect(FloatRect edited, bool lock, float aspect, CameraField field);

// The key list with a key at `frame` holding the rectangle (the key's ease kept when one is there).
CameraKeyList KeysWithRect(const CameraKeyList& keys, std::int32_t frame, const FloatRect& rect);
// The key list without the key at `frame`; unchanged when there is none.
CameraKeyList KeysWithoutKey(const CameraKeyList& keys, std::int32_t frame);
// The key list with the ease of key `index` set (an ease outside Linear..Both reads as Linear).
CameraKeyList KeysWithEase(const CameraKeyList& keys, std::int32_t index, std::int32_t ease, float strength);
// One key at frame 0 on the sheet's frame of a canvas.
CameraKeyList ResetKeys(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t sheetKind);

// The camera status of the cut under the playhead (rectangle, key count, key here, the key whose
// span holds the playhead and its ease); a cut without keys shows the sheet's frame of `sheetKind`.
void FillCameraStatus(const Document& doc, std::int32_t playhead, std::int32_t sheetKind, CameraPanel& panel);
// The film frame of the key before (step < 0) or after (step > 0) the playhead in its cut;
// -1 when there is none.
std::int32_t CameraJumpTarget(const Document& doc, std::int32_t playhead, std::int32_t step);

// Records the cut's keys as one step from `before` to what they now are; false when unchanged.
bool PushCameraKeys(Editor& ed, std::uint32_t cutId, const CameraKeyList& before);

// Serves the card's requests (rectangle and ease edits, set, delete, reset, jump) and clears
// them, then refills the status. A live edit changes the keys at once and opens the edit; the
// commit, or any key action meanwhile, records the open edit as one step.
void ServeCameraCard(AppState& app, std::int32_t sheetKind = 0);

}  // namespace velmo
