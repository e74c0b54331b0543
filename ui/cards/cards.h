#pragma once
// The bodies of the seven dock cards, drawn by the dock column inside each card's frame, and the
// sub-panels the brush card is built from. Each card's edits are plain functions in editor/
// (palette_edits, colour_values, scene_edits, tool_order, curve_points, camera_key_edits,
// brush_card_edits); the drawing here only feeds them the artist's gestures.

#include <cstdint>

#include "editor/app_state.h"
#include "editor/colour_values.h"

namespace velmo {

// Draws card `card` (DockCard numbering) into the current window.
void DrawCardBody(AppState& app, std::int32_t card);

void DrawColorCard(AppState& app);
void DrawPaletteCard(AppState& app);
void DrawValuesCard(AppState& app);
void DrawToolsCard(AppState& app);
void DrawBrushCard(AppState& app);
void DrawScenesCard(AppState& app);
void DrawCameraCard(AppState& app);

// The brush card's parts.
void DrawToolMarks(AppState& app);
void DrawFillOptions(AppState& app);
void DrawPenDynamics(AppState& app, BrushPreset& preset, bool& stored);

// The HSV state the colour ring and the values card share.
ColourRingState& SharedColourRing();

// Controls of the palette card published in the named-rect registry for scripts and tests:
// the first swatches of the palette's list as "palette.swatch<k>", and the swatch menu's
// "Set to current color" item while that menu is open.
inline constexpr int kPalettePublishedSwatches = 8;
inline constexpr const char* kPaletteRecolorItemRect = "palette.recolor";
// The camera card's controls, published the same way: the four fields and the key buttons.
inline constexpr const char* kCameraPublishedRects[] = {"camera.x",      "camera.y",         "camera.w",
                                                       "camera.h",      "camera.setKey",    "camera.deleteKey",
                                                       "camera.reset"};
// The camera card's key status ("between keys · 2 in this cut") as drawn.
inline constexpr const char* kCameraKeyStatusRect = "camera.keyStatus";

// What the palette card remembers between frames (one palette card).
struct PaletteCardState {
  std::int32_t pressedSwatch = -1;
  bool swatchDrag = false;
  float pressX = 0.0f, pressY = 0.0f;
  std::int32_t pressedGroup = -1;
  bool groupDrag = false;
  float groupPressX = 0.0f, groupPressY = 0.0f;
  std::int32_t swatchMenuTarget = -1;
  std::int32_t groupMenuTarget = -1;
  std::int32_t renameGroup = -1;
  char renameBuffer[64] = {};
  bool openRename = false;
  std::int32_t editedSwatch = -1;  // swatch id
  std::uint32_t editStart = 0;
  float editWorking[3] = {};
  bool openEdit = false;
  bool editWasOpen = false;
  bool gripHeld = false;
};
PaletteCardState& PaletteCard();

}  // namespace velmo
