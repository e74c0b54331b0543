#pragma once
// The timeline panel's parts, each drawn by its own file within the "##timeline" window.

#include <imgui.h>

#include <cstdint>

#include "ui/timeline_layout.h"

namespace velmo {

struct AppState;

// Colours as 32-bit values, alpha in the top byte, then blue, green, red.
inline constexpr std::uint32_t kTlGreenFill = 0x2861B657u, kTlGreenLine = 0xBE61B657u;
inline constexpr std::uint32_t kTlBlueFill = 0x28D68F3Du, kTlBlueLine = 0xBED68F3Du;
inline constexpr std::uint32_t kTlRedFill = 0x284C57E2u, kTlRedLine = 0xBE4C57E2u;

void DrawCutBand(AppState& app, const TimelineLayout& layout);     // band boxes, names, press and reorder
void DrawRuler(AppState& app, TimelineLayout& layout);             // numbers, scrub, loop marks, menu
void DrawCutEnds(AppState& app, const TimelineLayout& layout);     // length handles
void DrawCutEndLabel(const TimelineLayout& layout);                // the held end's length, over the ruler
void DrawCutBoundaries(const TimelineLayout& layout);
void DrawLayerColumn(AppState& app, const TimelineLayout& layout);
void DrawLayerDropTarget(AppState& app, const TimelineLayout& layout);  // while a layer or group is dragged
void DrawSheetCells(AppState& app, TimelineLayout& layout);
// A key, hold or block drag of the cells is live; ending one records what it shows.
bool SheetCellsDragLive();
void EndSheetCellsDrag(AppState& app);
// A cut is pressed in the band (it may be dragged along) or its end handle is held; ending
// records the length reached.
bool CutBandDragLive();
void EndCutBandDrag(AppState& app);
void DrawCameraKeyRow(AppState& app, const TimelineLayout& layout);
void DrawAudioRows(AppState& app, const TimelineLayout& layout);
// A camera key or a sound's start is held in its row. Ending one whose release the row did not
// see (it was not drawn) moves the key where it was shown; a sound's start is written as it goes.
bool CameraAudioDragLive();
void EndCameraAudioDrag(AppState& app);
void DrawKeyMarker(ImDrawList* dl, float x, float y, std::uint32_t colour);
void DrawDiamond(ImDrawList* dl, float x, float y, float half, std::uint32_t fill, std::uint32_t outline);

}  // namespace velmo
