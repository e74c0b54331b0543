#pragma once
// The arithmetic and texts behind the document dialogs (New Project, Canvas Size, Trace to New
// Layer, Purge Unlinked Data, Unsaved Changes, Recovered Work), as plain functions so tables can
// check them without a window. The drawing is in ui/dialogs/document_dialogs.cpp.

#include <array>
#include <cstdint>
#include <string>

#include "editor/app_requests.h"

namespace velmo {

// ---- New Project ----

struct SizePreset {
  const char* label;
  std::int32_t width;
  std::int32_t height;
};
inline constexpr std::int32_t kSizePresetCount = 6;
const std::array<SizePreset, kSizePresetCount>& SizePresets();
// The preset of exactly this size, or -1 ("Custom").
std::int32_t FindSizePreset(std::int32_t width, std::int32_t height);
inline constexpr std::int32_t kNewSizeMin = 1;
inline constexpr std::int32_t kNewSizeMax = 8192;
std::int32_t ClampNewSize(std::int32_t v);
// Width and height divided by their greatest common divisor (1920 x 1080 -> 16 : 9); a side
// below 1 leaves both as they are.
void ReducedRatio(std::int32_t width, std::int32_t height, std::int32_t& a, std::int32_t& b);

// ---- Canvas Size ----

struct CanvasSizePlan {
  std::int32_t currentWidth = 0;  // negative sizes read as 0
  std::int32_t currentHeight = 0;
  std::int32_t targetWidth = 0;
  std::int32_t targetHeight = 0;
  bool tooSmall = false;  // a side below one pixel: Resize is disabled
  bool unchanged = false;
  std::int32_t left = 0;  // pixels added (negative: trimmed) at each edge
  std::int32_t right = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool trims = false;  // some of the sheet falls off an edge
};
CanvasSizePlan PlanCanvasSize(const CanvasSizeRequest& c, std::int32_t canvasWidth, std::int32_t canvasHeight);
// "+3 left, -2 right, top unchanged, bottom unchanged"
std::string CanvasEdgeText(const CanvasSizePlan& plan);
// The Relative box: the entries keep naming the same target size.
void SetCanvasRelative(CanvasSizeRequest& c, bool relative, std::int32_t canvasWidth, std::int32_t canvasHeight);
// Resize: the entries become the absolute target, Relative goes off, the request is raised and
// the dialog closes.
void ConfirmCanvasResize(CanvasSizeRequest& c, std::int32_t canvasWidth, std::int32_t canvasHeight);

// ---- Modify selection ----

const char* ModifyModeWord(ModifyMode mode);  // "Expand", "Contract", "Feather"
const char* ModifyModeHelp(ModifyMode mode);
inline constexpr float kModifyAmountMin = 0.5f;
inline constexpr float kModifyAmountMax = 250.0f;

// ---- Trace to New Layer ----

// (77 R + 150 G + 29 B) >> 8 over channels rounded to 0..255; values outside 0..1 are clamped.
std::int32_t PaperLuma(const std::array<float, 3>& paper);
inline constexpr std::int32_t kTraceInkMax = 200;

// ---- Purge, Unsaved Changes, Recovered Work ----

// "Frees 3 cels no frame uses (2 MB)." (KB below one megabyte).
std::string PurgeSummary(std::int32_t count, std::int64_t bytes);
// "Save changes to walk before closing?"
std::string UnsavedQuestion(SaveFollowUp followUp, const std::string& projectName);
// The offer of a snapshot, worded for how it came to wait (a crash, a close that kept its
// unsaved work, a Not Now, a restore cancelled or failed) and whether a newer one was offered
// before it this run (older); and the dim note under it.
std::string RecoveryQuestion(const std::string& snapshotName, SnapshotStory story = SnapshotStory::kCrash,
                             bool older = false);
const char* RecoveryNote(SnapshotStory story);
// "Saved automatically on 2026-12-13 at 16:20." and how many older snapshots follow this one.
std::string RecoveryWhen(const std::string& savedAt, std::int32_t later);

inline constexpr std::int32_t kXsheetFramesMin = 24;
inline constexpr std::int32_t kXsheetFramesMax = 96;

}  // namespace velmo
