#pragma once
// What each menu item does, apart from drawing it: one function over the application state so a
// table can check that every item sets the request it stands for. Items that change interface
// options rewrite dock.ini.

#include <cstdint>

#include "editor/app_state.h"

namespace velmo {

enum class MenuCommand : std::int32_t {
  // File
  kNew, kOpen, kSave, kSaveAs, kImportAudio, kImportImage, kImportSequence, kImportGif, kImportVideo, kImportPose,
  kImportColorModel, kExport, kExportXsheet, kExportColorModel, kPurge, kExit,
  // Edit
  kUndo, kRedo, kCutFrames, kCopyFrames, kPasteFrames, kPreferences,
  // Select
  kSelectAll, kDeselect, kInvert, kExpand, kContract, kFeather, kCutPixels, kCopyPixels, kPastePixels, kClear,
  // View
  kFit, kZoom100, kRotateLeft, kRotateRight, kLevel, kFlip, kDim, kSheetOverlay, kCameraFrame, kSheetFrame,
  kFullscreen,
  // Canvas
  kCanvasSize, kCrop,
  // Layer
  kNewLayer, kDeleteLayer, kDuplicateLayer, kMergeDown, kTrace,
  // Cut
  kNewCut, kNewScene,
  // Effects
  kEffect,
  // Animation
  kNewCel, kDuplicateCel, kClearCel, kFlipCel, kRemoveKey, kExposeOn, kFlipBack, kFlipForward, kCameraSetKey,
  kCameraDeleteKey, kCameraReset, kGenerate, kOnionShow, kOnionAllLayers, kFrameRate,
  // Playback
  kPlayStop, kLoop, kScrubAudio, kLoopCut, kLoopScene, kLoopMarked, kMarkLoopStart, kMarkLoopEnd, kClearLoopMarks,
  // Window
  kToggleCard, kLeftColumn, kRightColumn, kDopeSheet,
  // Help
  kStartScreen, kWhatsNew, kCheckUpdates, kAbout, kReportBug,
};

// `value`: the sheet frame kind, the expose-on step, the frame rate, the card number or the
// effect entry.
void ApplyMenuCommand(AppState& app, MenuCommand command, float value = 0.0f);

// The Frame Rate menu's rates.
inline constexpr float kMenuFrameRates[] = {8.0f, 12.0f, 23.976f, 24.0f, 25.0f, 30.0f};

}  // namespace velmo
