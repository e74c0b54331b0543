#pragma once
// The camera tool's drag of the camera rectangle on the canvas: a corner resizes it (keeping
// its ratio unless the ratio is freed, never below 32 pixels a side), the inside moves it, and
// the release sets the cut's key at the frame to the new rectangle as one "Camera Key" step.
// A drag that ends where it began records nothing.

#include <cstdint>

#include "editor/app_requests.h"
#include "model/camera_key.h"

namespace velmo {

class Document;
class Editor;

inline constexpr float kCameraDragMinSide = 32.0f;

// The part of `rect` a press at `p` grabs: the first corner (top-left, top-right, bottom-right,
// bottom-left) within `reach` on both axes gives 0 to 3, the inside kHandleMove, else kHandleNone.
std::int32_t CameraHandleAt(const FloatRect& rect, CanvasPoint p, float reach);

// The camera the overlay shows for a cut frame: the keys' camera, or the sheet's frame of the
// canvas while the cut has no camera of its own.
FloatRect CameraRectAt(const Document& doc, std::int32_t cutIndex, std::int32_t cutFrame, std::int32_t sheetKind);
// The same for a key list on a canvas of width x height.
FloatRect CameraRectOf(const CameraKeyList& keys, std::int32_t cutFrame, std::int32_t width, std::int32_t height,
                       std::int32_t sheetKind);

// False (the drag stays idle) when the press grabs nothing.
bool BeginCameraOverlayDrag(CameraOverlayDrag& drag, const FloatRect& rect, const CameraKeyList& keys,
                            CanvasPoint mouse, float reach);
void UpdateCameraOverlayDrag(CameraOverlayDrag& drag, CanvasPoint mouse, bool freeRatio);
// Ends the drag; true when a step was recorded.
bool FinishCameraOverlayDrag(Editor& ed, CameraOverlayDrag& drag, std::int32_t cutIndex, std::int32_t cutFrame);

}  // namespace velmo
