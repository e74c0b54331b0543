#pragma once
// The arithmetic behind the Export, Import Video and effect dialogs: format choice and default
// paths, the frame range, the size preview and the video-import fields, as plain functions over
// the application state's records.

#include <cstdint>
#include <string>

#include "editor/app_requests.h"
#include "editor/plugin_menus.h"

namespace velmo {

// "PNG sequence (folder)", "Animated GIF", or the exporter plug-in's display name ("" past the list).
std::string ExportKindLabel(std::int32_t kind, const PluginMenus& menus);
// The default output of a kind: "export", "export.gif", "export." + the first extension of the
// plug-in's list ("export" when it has none). The stem is the dialog's base name.
std::string DefaultExportPath(const ExportDialogState& d, std::int32_t kind, const PluginMenus& menus);
// The Format combo: kind, path and the plug-in's fresh option values (dropped for built-in
// kinds); the overwrite warning and the last result line go.
void ChooseExportKind(ExportDialogState& d, std::int32_t kind, const PluginMenus& menus);
// The exporter plug-in entry of the chosen kind, or null.
const PluginMenuEntry* ExportPluginEntry(const ExportDialogState& d, const PluginMenus& menus);
// The plug-in wants FFmpeg: one of its options is "host.audio".
bool ExporterNeedsFfmpeg(const PluginMenuEntry& entry);

// Before drawing: first into 1..n, last outside 1..n becomes n (n = max(frames, 1)).
void ClampExportRangeForShow(ExportDialogState& d, std::int32_t filmFrames);
// After an edit of From or To: first into 1..n, last into first..n.
void ClampExportRangeAfterEdit(ExportDialogState& d, std::int32_t filmFrames);
// "12 frames of 24" / "1 frame of 24"
std::string ExportRangeText(const ExportDialogState& d, std::int32_t filmFrames);

struct ExportSizePreview {
  std::int32_t width = 0;  // the camera (or canvas) size, evened down, at least 2
  std::int32_t height = 0;
  std::int32_t scaledWidth = 0;
  std::int32_t scaledHeight = 0;
  bool full = true;  // scale 100: what the camera sees
};
// Base size: the camera frame when both its sides are above 0 (rounded), else the canvas.
ExportSizePreview PreviewExportSize(std::int32_t scale, std::int32_t canvasWidth, std::int32_t canvasHeight,
                                    float cameraWidth, float cameraHeight);
// "958 x 540  (from 1918 x 1080)" or "1918 x 1080 - what the camera sees".
std::string ExportSizeText(const ExportSizePreview& p);

// The Export / Overwrite button: overwrite is confirmed exactly when the warning was showing.
void PressExport(ExportDialogState& d);
// Close: the warning goes with the dialog.
void CloseExportDialog(ExportDialogState& d);

// Import Video fields: a start below 0 (or not a number) is 0, the frame cap 1..2000.
// What Import Video says without its plug-in: where the plug-in's library goes on a system whose
// libraries end in `libraryEnding` (".dll" on Windows, ".so" on Linux).
std::string VideoImporterMissingText(const std::string& libraryEnding);

float ClampVideoStart(float seconds);
std::int32_t ClampVideoFrameCap(std::int32_t frames);

}  // namespace velmo
