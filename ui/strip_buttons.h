#pragma once
// The 24-pixel buttons of the toolbar and the transport: an invisible button with a panel rect
// behind it, a vector glyph on top, a delayed tooltip, and its rect in the UI rect registry.

#include <imgui.h>

#include <cstdint>

namespace velmo {

enum class Glyph : std::int32_t {
  kNone, kUndo, kRedo, kCopy, kPaste, kShift, kCtrl, kMinus, kPlus, kFit, kDim, kRotateLeft, kRotateRight, kLevel,
  kFlip, kLock, kUnlock, kOnion, kOnionAll, kFirst, kPrev, kPlay, kStop, kNext, kLast, kJumpBack, kJumpForward,
  kLoop, kExpand, kCollapse, kMore,
};

// The toolbar's and the transport's own windows: fixed strips the wheel does not scroll.
inline constexpr ImGuiWindowFlags kButtonStripFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;

void DrawGlyph(ImDrawList* dl, Glyph glyph, ImVec2 min, ImVec2 max, std::uint32_t colour);

// An invisible button of `width` x 24 at (x, y). While `locked`, takes no input, shows only
// `on`, and answers false. `name` (may be null) is registered in the UI rect registry.
bool StripButton(const char* id, const char* name, float x, float y, float width, bool on, const char* tooltip,
                 Glyph glyph, const char* text = nullptr, bool locked = false);

}  // namespace velmo
