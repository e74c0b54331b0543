/*
 * Works out what the document dialogs say and the sizes they ask for, from plain values and
 * without drawing. The canvas part turns on PlanCanvasSize, which makes a target and four edge
 * amounts out of the entries; CanvasEdgeText words those amounts and ConfirmCanvasResize writes
 * the target back as the request. SetCanvasRelative converts the entries between their two
 * readings. The remaining functions choose a sentence or reduce a few numbers, and the only thing
 * kept between calls is the constant preset table.
 */
#include "ui/dialogs/document_dialog_logic.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace velmo {
namespace {

// One edge as the Canvas Size dialog words it.
std::string EdgeWords(std::int32_t amount, const char* edge) {
  char text[48];
  // The negative branch widens before it negates, because -INT32_MIN does not fit in 32 bits. Its
  // minus sign is part of the format, so the number handed over is positive.
  if (amount > 0) std::snprintf(text, sizeof text, "+%d %s", int(amount), edge);
  else if (amount < 0) std::snprintf(text, sizeof text, "-%lld %s", -static_cast<long long>(amount), edge);
  else std::snprintf(text, sizeof text, "%s unchanged", edge);
  return text;
}

// Entries are user numbers: sums are taken wide and saturated, never overflowed.
std::int32_t Saturate(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

const std::array<SizePreset, kSizePresetCount>& SizePresets() {
  // Keep kSizePresetCount equal to the number of rows: a row too many does not compile, and a row
  // too few leaves an entry with a null label and a size of 0 x 0.
  static const std::array<SizePreset, kSizePresetCount> presets = {{
      {"HD 1080   -  1920 x 1080", 1920, 1080},
      {"HD 720    -  1280 x 720", 1280, 720},
      {"4K UHD    -  3840 x 2160", 3840, 2160},
      {"Academy   -  1440 x 1080", 1440, 1080},
      {"Vertical  -  1080 x 1920", 1080, 1920},
      {"Velmo A4  -  1754 x 1240", 1754, 1240},
  }};
  return presets;
}

// Both sides must match, in this order: 1920 x 1080 gives 0, 1080 x 1920 gives 4 and 1921 x 1080
// gives -1.
std::int32_t FindSizePreset(std::int32_t width, std::int32_t height) {
  const auto& presets = SizePresets();
  for (std::int32_t i = 0; i < kSizePresetCount; ++i)
    if (presets[std::size_t(i)].width == width && presets[std::size_t(i)].height == height) return i;
  return -1;
}

std::int32_t ClampNewSize(std::int32_t v) { return std::clamp(v, kNewSizeMin, kNewSizeMax); }

void ReducedRatio(std::int32_t width, std::int32_t height, std::int32_t& a, std::int32_t& b) {
  a = width;
  b = height;
  // Returning here also keeps a zero divisor out of the lines below, since gcd(0, 0) is 0. For
  // 1754 x 1240 the divisor is 2 and the result 877 : 620.
  if (width < 1 || height < 1) return;
  const std::int32_t g = std::gcd(width, height);
  a = width / g;
  b = height / g;
}

CanvasSizePlan PlanCanvasSize(const CanvasSizeRequest& c, std::int32_t canvasWidth, std::int32_t canvasHeight) {
  CanvasSizePlan p;
  p.currentWidth = std::max(canvasWidth, 0);
  p.currentHeight = std::max(canvasHeight, 0);
  // A relative entry is a change to the current side: -100 on a canvas 1920 wide gives 1820. An
  // absolute entry is taken as it is.
  p.targetWidth = Saturate(std::int64_t(c.canvasNewWidth) + (c.canvasRelative ? p.currentWidth : 0));
  p.targetHeight = Saturate(std::int64_t(c.canvasNewHeight) + (c.canvasRelative ? p.currentHeight : 0));
  p.tooSmall = p.targetWidth < 1 || p.targetHeight < 1;
  p.unchanged = !p.tooSmall && p.targetWidth == p.currentWidth && p.targetHeight == p.currentHeight;
  // In both cases the edges stay 0 and trims stays false, so a caller has to look at tooSmall and
  // unchanged before it reads anything into them.
  if (p.tooSmall || p.unchanged) return p;
  const std::int64_t dx = std::int64_t(p.targetWidth) - p.currentWidth;
  const std::int64_t dy = std::int64_t(p.targetHeight) - p.currentHeight;
  // Cells are numbered 0 to 8, row by row from the top left; a number outside that range is moved
  // to the nearest end.
  const std::int32_t anchor = std::clamp(c.canvasAnchor, 0, 8);
  // Column and row say how many halves of the change go to the left and to the top. Widening 1920
  // to 2025 is a change of 105: column 0 gives left 0 and right 105, column 1 gives 52 and 53,
  // column 2 gives 105 and 0.
  const std::int64_t column = anchor % 3, row = anchor / 3;
  // Integer division truncates toward zero: a centred odd change puts the odd pixel right / below.
  p.left = Saturate(column * dx / 2);
  p.top = Saturate(row * dy / 2);
  // The far edge takes what the near edge left over instead of being divided on its own, so the
  // two add up to the whole change.
  p.right = Saturate(dx - p.left);
  p.bottom = Saturate(dy - p.top);
  // One shrinking side is enough, even if the other one grows.
  p.trims = dx < 0 || dy < 0;
  return p;
}

std::string CanvasEdgeText(const CanvasSizePlan& plan) {
  return EdgeWords(plan.left, "left") + ", " + EdgeWords(plan.right, "right") + ", " + EdgeWords(plan.top, "top") +
         ", " + EdgeWords(plan.bottom, "bottom");
}

void SetCanvasRelative(CanvasSizeRequest& c, bool relative, std::int32_t canvasWidth, std::int32_t canvasHeight) {
  // A repeated call must not shift the entries a second time.
  if (relative == c.canvasRelative) return;
  // Going relative takes the current size off, going absolute puts it back: on a canvas 1920 wide,
  // 2000 becomes 80 and then 2000 again.
  const std::int64_t sign = relative ? -1 : 1;
  c.canvasNewWidth = Saturate(std::int64_t(c.canvasNewWidth) + sign * std::max(canvasWidth, 0));
  c.canvasNewHeight = Saturate(std::int64_t(c.canvasNewHeight) + sign * std::max(canvasHeight, 0));
  c.canvasRelative = relative;
}

void ConfirmCanvasResize(CanvasSizeRequest& c, std::int32_t canvasWidth, std::int32_t canvasHeight) {
  const CanvasSizePlan p = PlanCanvasSize(c, canvasWidth, canvasHeight);
  // A refused size leaves the request and the open flag untouched. An unchanged size is not
  // refused: it is raised like any other.
  if (p.tooSmall) return;
  // The plan has to be made before Relative is cleared, or a relative entry of 80 would be read as
  // a side of 80 pixels.
  c.canvasNewWidth = p.targetWidth;
  c.canvasNewHeight = p.targetHeight;
  c.canvasRelative = false;
  c.canvasSizeRequested = true;
  c.canvasSizeDialogOpen = false;
}

const char* ModifyModeWord(ModifyMode mode) {
  switch (mode) {
    case ModifyMode::kExpand: return "Expand";
    case ModifyMode::kContract: return "Contract";
    // A mode without its own case reads as Feather, here and in ModifyModeHelp, so a new mode
    // needs a case in both.
    default: return "Feather";
  }
}

const char* ModifyModeHelp(ModifyMode mode) {
  switch (mode) {
    case ModifyMode::kExpand: return "Pushes the edge outward by the same distance in every direction.";
    case ModifyMode::kContract: return "Pulls the edge inward. A selection thinner than twice this disappears.";
    default: return "Softens the edge so what you do next fades in over it instead of cutting a hard line.";
  }
}

std::int32_t PaperLuma(const std::array<float, 3>& paper) {
  std::int32_t ch[3];
  for (int i = 0; i < 3; ++i) {
    const float c = paper[std::size_t(i)];
    // NaN reads as black, like any colour a swatch editor could not have produced.
    const float v = c == c ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
    // Adding a half before the cast rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255.
    ch[i] = std::int32_t(v * 255.0f + 0.5f);
  }
  // The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white gives 255,
  // pure red gives 76.
  return (77 * ch[0] + 150 * ch[1] + 29 * ch[2]) >> 8;
}

std::string PurgeSummary(std::int32_t count, std::int64_t bytes) {
  const char* noun = count == 1 ? "cel" : "cels";
  // Units are binary: 1048576 bytes is the first size shown in MB, and 512000 bytes reads as 500
  // KB.
  const double mb = double(bytes) / 1048576.0;
  char text[128];
  if (mb >= 1.0) std::snprintf(text, sizeof text, "Frees %d %s no frame uses (%.0f MB).", int(count), noun, mb);
  else std::snprintf(text, sizeof text, "Frees %d %s no frame uses (%.0f KB).", int(count), noun, double(bytes) / 1024.0);
  return text;
}

std::string UnsavedQuestion(SaveFollowUp followUp, const std::string& projectName) {
  // The last branch takes every other follow-up, kNone included.
  const char* when = followUp == SaveFollowUp::kQuit          ? "before closing?"
                     : followUp == SaveFollowUp::kNewDocument ? "before starting a new one?"
                     : followUp == SaveFollowUp::kRestore     ? "before restoring other recovered work?"
                                                              : "before opening another?";
  return "Save changes to " + (projectName.empty() ? std::string("this project") : projectName) + " " + when;
}

// In both switches kCrash breaks out to the return below, which also catches a value with no case
// of its own. Neither has a default, so a compiler that checks enum switches can point out a story
// added later.
std::string RecoveryQuestion(const std::string& snapshotName, SnapshotStory story, bool older) {
  const std::string from = snapshotName.empty() ? std::string("an unsaved project") : snapshotName;
  if (older) {
    switch (story) {
      case SnapshotStory::kKeptAtExit:
        return "There's also older unsaved work from " + from + ", kept when Velmo was closed without saving - restore it?";
      case SnapshotStory::kExitUnfinished:
        return "There's also older unsaved work from " + from +
               ", kept without its last changes when Velmo was closed without saving - restore it?";
      case SnapshotStory::kPutOff: return "There's also older recovered work from " + from + " that was put off before - restore it?";
      case SnapshotStory::kRestoreCancelled:
        return "There's also older recovered work from " + from + " whose restore was cancelled before - restore it?";
      case SnapshotStory::kRestoreFailed:
        return "There's also older recovered work from " + from + " that could not be restored before - try again?";
      case SnapshotStory::kCrash: break;
    }
    return "There's also older recovered work from " + from + ", left when Velmo didn't close properly - restore it?";
  }
  switch (story) {
    case SnapshotStory::kKeptAtExit:
      return "Velmo was closed last time without saving. Its unsaved work from " + from + " was kept - restore it?";
    case SnapshotStory::kExitUnfinished:
      return "Velmo was closed last time without saving, and its last changes to " + from +
             " could not be kept. The work as saved automatically before them was kept - restore it?";
    case SnapshotStory::kPutOff:
      return "You put off the recovered work from " + from + " earlier (Not Now). It is still kept - restore it?";
    case SnapshotStory::kRestoreCancelled:
      return "A restore of the recovered work from " + from + " was cancelled earlier. It is still kept - restore it?";
    case SnapshotStory::kRestoreFailed:
      return "The recovered work from " + from + " could not be restored earlier. It is still kept - try again?";
    case SnapshotStory::kCrash: break;
  }
  return "Velmo didn't close properly last time. There's recovered work from " + from + " - restore it?";
}

const char* RecoveryNote(SnapshotStory story) {
  switch (story) {
    case SnapshotStory::kCrash:
      return "This is the last thing saved automatically before the app went down. Restoring opens it unsaved, so "
             "you can look it over before you keep it.";
    case SnapshotStory::kKeptAtExit:
      // Written by the close itself, with every change: not an autosave the close came after.
      return "This was kept as Velmo closed. Restoring opens it unsaved, so you can look it over before you keep it.";
    case SnapshotStory::kExitUnfinished:
      return "This is the last thing saved automatically before the app was closed. The changes made after that "
             "time could not be written at the close and are lost. Restoring opens it unsaved, so you can look it "
             "over before you keep it.";
    // Work that was put off, or whose restore was cancelled or failed, gets the neutral note,
    // which does not say how it came to be left.
    default: break;
  }
  return "This is what was saved automatically of that work. Restoring opens it unsaved, so you can look it over "
         "before you keep it.";
}

std::string RecoveryWhen(const std::string& savedAt, std::int32_t later) {
  std::string text = savedAt.empty() ? std::string("When it was saved is not known.")
                                     : "Saved automatically on " + savedAt + ".";
  // A count of 0 or less adds nothing.
  if (later == 1) text += " After this, 1 older snapshot is offered.";
  else if (later > 1) text += " After this, " + std::to_string(later) + " older snapshots are offered.";
  return text;
}

}  // namespace velmo
