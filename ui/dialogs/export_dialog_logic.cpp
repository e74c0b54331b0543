/*
 * Turns the raw state of the Export and Import Video dialogs into usable values: format labels,
 * default paths, frame ranges, even output sizes and clamped import fields. The functions keep
 * nothing between calls; what lasts is in the ExportDialogState the caller passes in. A format
 * kind is one number, with plug-in exporters counted upward from kExportKindFirstPlugin in menu
 * order. Picking a format refills the path and option values and drops the warning, which
 * PressExport later reads to decide whether a press confirms an overwrite.
 */
#include "ui/dialogs/export_dialog_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/plugin_options.h"

namespace velmo {

std::string ExportKindLabel(std::int32_t kind, const PluginMenus& menus) {
  if (kind == kExportKindPngSequence) return "PNG sequence (folder)";
  if (kind == kExportKindGif) return "Animated GIF";
  // Subtracting in 64 bits keeps a hugely negative kind from overflowing, so it fails the range
  // test below and gets an empty label.
  const std::int64_t i = std::int64_t(kind) - kExportKindFirstPlugin;
  if (i < 0 || i >= std::int64_t(menus.exporterEntries.size())) return "";
  return menus.exporterEntries[std::size_t(i)].name;
}

std::string DefaultExportPath(const ExportDialogState& d, std::int32_t kind, const PluginMenus& menus) {
  const std::string& stem = d.exportBaseName.empty() ? std::string("export") : d.exportBaseName;
  if (kind == kExportKindPngSequence) return stem;
  if (kind == kExportKindGif) return stem + ".gif";
  const std::int64_t i = std::int64_t(kind) - kExportKindFirstPlugin;
  if (i < 0 || i >= std::int64_t(menus.exporterEntries.size())) return stem;
  const std::string& list = menus.exporterEntries[std::size_t(i)].extensions;
  // With no semicolon, find gives npos and substr takes the whole list. On the default stem
  // "mp4;mov" gives "export.mp4"; an empty first entry leaves the bare stem.
  const std::string first = list.substr(0, list.find(';'));
  return first.empty() ? stem : stem + "." + first;
}

const PluginMenuEntry* ExportPluginEntry(const ExportDialogState& d, const PluginMenus& menus) {
  const std::int64_t i = std::int64_t(d.exportKind) - kExportKindFirstPlugin;
  if (i < 0 || i >= std::int64_t(menus.exporterEntries.size())) return nullptr;
  return &menus.exporterEntries[std::size_t(i)];
}

void ChooseExportKind(ExportDialogState& d, std::int32_t kind, const PluginMenus& menus) {
  // The kind is stored first because ExportPluginEntry reads it from d. A path typed earlier is
  // replaced.
  d.exportKind = kind;
  d.exportPath = DefaultExportPath(d, kind, menus);
  if (const PluginMenuEntry* e = ExportPluginEntry(d, menus)) d.exportOptionValues = BuildPluginOptionValues(e->options, e->optionCount);
  else d.exportOptionValues.clear();
  d.exportWarning.clear();
  d.exportMessage.clear();  // it named the last format's output
}

bool ExporterNeedsFfmpeg(const PluginMenuEntry& entry) {
  if (!entry.options) return false;
  for (std::int32_t i = 0; i < entry.optionCount; ++i) {
    const char* key = entry.options[i].key;
    if (key && std::strcmp(key, "host.audio") == 0) return true;
  }
  return false;
}

void ClampExportRangeForShow(ExportDialogState& d, std::int32_t filmFrames) {
  const std::int32_t n = std::max(filmFrames, 1);
  d.exportFrom = std::clamp(d.exportFrom, 1, n);
  // A bad last frame jumps to the film's end, not to the nearest bound: with 24 frames, 0 and 30
  // both become 24. A last frame before the first is left as it is.
  if (d.exportTo < 1 || d.exportTo > n) d.exportTo = n;
}

void ClampExportRangeAfterEdit(ExportDialogState& d, std::int32_t filmFrames) {
  const std::int32_t n = std::max(filmFrames, 1);
  // The first frame must be settled before it can bound the last: with 24 frames, 30 to 12 becomes
  // 24 to 24.
  d.exportFrom = std::clamp(d.exportFrom, 1, n);
  d.exportTo = std::clamp(d.exportTo, d.exportFrom, n);
}

std::string ExportRangeText(const ExportDialogState& d, std::int32_t filmFrames) {
  char text[64];
  std::snprintf(text, sizeof text, "%d frame%s of %d", int(d.exportTo - d.exportFrom + 1),
                d.exportFrom == d.exportTo ? "" : "s", int(std::max(filmFrames, 1)));
  return text;
}

ExportSizePreview PreviewExportSize(std::int32_t scale, std::int32_t canvasWidth, std::int32_t canvasHeight,
                                    float cameraWidth, float cameraHeight) {
  ExportSizePreview p;
  std::int64_t w = canvasWidth, h = canvasHeight;
  // A camera bigger than any canvas is someone's typo, not a size to multiply.
  if (cameraWidth > 0.0f && cameraHeight > 0.0f && cameraWidth < 1e9f && cameraHeight < 1e9f) {
    // NaN fails the comparisons above and falls back to the canvas; the 1e9 limit also keeps
    // lround within a 32-bit long.
    w = std::int64_t(std::lround(cameraWidth));
    h = std::int64_t(std::lround(cameraHeight));
  }
  // Halving and doubling drops the odd pixel: 1919 becomes 1918, while 1 becomes 0 and is raised
  // to 2.
  w = std::max<std::int64_t>(w / 2 * 2, 2);
  h = std::max<std::int64_t>(h / 2 * 2, 2);
  p.width = std::int32_t(std::min<std::int64_t>(w, INT32_MAX - 1));
  p.height = std::int32_t(std::min<std::int64_t>(h, INT32_MAX - 1));
  p.full = !(scale >= 1 && scale <= 99);
  // The scale is applied to the evened size in 64 bits and the result evened again: 50% of 1918 is
  // 959, then 958.
  p.scaledWidth = p.full ? p.width : std::int32_t(std::max<std::int64_t>(std::int64_t(scale) * p.width / 100 / 2 * 2, 2));
  p.scaledHeight = p.full ? p.height : std::int32_t(std::max<std::int64_t>(std::int64_t(scale) * p.height / 100 / 2 * 2, 2));
  return p;
}

std::string ExportSizeText(const ExportSizePreview& p) {
  char text[96];
  if (p.full) std::snprintf(text, sizeof text, "%d x %d - what the camera sees", int(p.width), int(p.height));
  else
    std::snprintf(text, sizeof text, "%d x %d  (from %d x %d)", int(p.scaledWidth), int(p.scaledHeight), int(p.width),
                  int(p.height));
  return text;
}

void PressExport(ExportDialogState& d) {
  // "Overwrite" answers the warning; "Export" beneath a warning of a target that can't be
  // written only looks again.
  d.exportConfirmed = !d.exportWarning.empty() && d.exportOverwriteOffered;
  // Both flags are written at each press, so an old confirmation can't carry over.
  d.exportRequested = true;
}

void CloseExportDialog(ExportDialogState& d) {
  d.exportWarning.clear();
  d.exportOverwriteOffered = false;
  d.exportDialogOpen = false;
}

std::string VideoImporterMissingText(const std::string& libraryEnding) {
  const std::string lead = "Video import is an add-on plug-in. Download it from the Velmo page and unzip it into the Velmo "
                           "folder so that ";
  if (libraryEnding == ".dll") return lead + "vidin.dll lands in plugins\\importers\\ next to velmo.exe, then restart Velmo.";
  return lead + "vidin" + libraryEnding + " lands in plugins/importers/ next to the velmo program, then restart Velmo.";
}

// Both infinities become 0 as well, not just NaN and negative starts.
float ClampVideoStart(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

std::int32_t ClampVideoFrameCap(std::int32_t frames) { return std::clamp(frames, kVideoFrameCapMin, kVideoFrameCapMax); }

}  // namespace velmo
