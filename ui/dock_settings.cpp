/*
 * Keeps the one live settings record and lets the rest of the interface read, change and export
 * it. Setters change the record in memory first and then write it out through SaveDockIni, so
 * memory stays ahead of the file even when the write fails. Options that arrive by name go through
 * SetUiOption, which hands "show." names to SetCardShown and matches the rest against fields of
 * the record.
 */
#include "ui/dock_settings.h"

#include <cstring>

#include "ui/dock_drag.h"

namespace velmo {
namespace {

bool& Loaded() {
  static bool loaded = false;
  return loaded;
}

void Rewrite() { static_cast<void>(SaveDockIni()); }  // a failure is told in a notice at the next frame

}  // namespace

DockSettings& Dock() {
  static DockSettings settings;
  return settings;
}

void EnsureDockLoaded() {
  if (Loaded()) return;
  // Set before the load, so a failed load is not tried again.
  Loaded() = true;
  LoadDockIni();
}

// With the default sides this gives 5 for kSideLeft and 2 for kSideRight; hidden cards count for
// neither.
std::int32_t CountShownCards(std::int32_t side) {
  std::int32_t n = 0;
  for (std::int32_t c = 0; c < kDockCardCount; ++c) n += Dock().shown[std::size_t(c)] && Dock().side[std::size_t(c)] == side;
  return n;
}

bool IsCardShown(std::int32_t card) { return card >= 0 && card < kDockCardCount && Dock().shown[std::size_t(card)]; }

void SetCardShown(std::int32_t card, bool on) {
  // An unchanged value returns here, which spares a file write.
  if (card < 0 || card >= kDockCardCount || Dock().shown[std::size_t(card)] == on) return;
  Dock().shown[std::size_t(card)] = on;
  DropDockDrag(card);
  Rewrite();
}

bool IsCameraFrameShown() { return Dock().cameraFrame; }

void SetCameraFrameShown(bool on) {
  if (Dock().cameraFrame == on) return;
  Dock().cameraFrame = on;
  Rewrite();
}

bool IsUiOption(const char* name) {
  if (name == nullptr) return false;
  if (std::strncmp(name, "show.", 5) == 0) return FindCard(name + 5) >= 0;
  // Must hold the same names as SetUiOption: its nine flags plus "timelineh".
  static const char* const kNames[] = {"tlfold",   "lock",       "dim",           "sheet",          "colorhsv",
                                       "scrubaudio", "camframe", "collapse.left", "collapse.right", "timelineh"};
  for (const char* n : kNames)
    if (std::strcmp(name, n) == 0) return true;
  return false;
}

bool SetUiOption(const char* name, float value) {
  if (name == nullptr) return false;
  DockSettings& s = Dock();
  // Any value but zero turns a flag on, negative ones included.
  const bool on = value != 0.0f;
  if (std::strncmp(name, "show.", 5) == 0) {
    const std::int32_t card = FindCard(name + 5);
    if (card < 0) return false;
    SetCardShown(card, on);
    return true;
  }
  struct Flag {
    const char* name;
    bool* field;
  };
  const Flag flags[] = {{"tlfold", &s.timelineFolded}, {"lock", &s.transportLock},     {"dim", &s.dim},
                        {"sheet", &s.sheet},           {"colorhsv", &s.colorHsv},       {"scrubaudio", &s.scrubAudio},
                        {"camframe", &s.cameraFrame},  {"collapse.left", &s.collapsed[0]},
                        {"collapse.right", &s.collapsed[1]}};
  for (const Flag& f : flags) {
    if (std::strcmp(name, f.name) != 0) continue;
    *f.field = on;
    // Written even when the flag already had this value, unlike the card path above.
    Rewrite();
    return true;
  }
  if (std::strcmp(name, "timelineh") == 0) {
    s.timelineHeight = value;  // the chrome clamps it
    Rewrite();
    return true;
  }
  return false;
}

void CaptureUiState(UiState& out) {
  const DockSettings& s = Dock();
  out.timelineFolded = s.timelineFolded;
  out.transportLock = s.transportLock;
  out.leftCollapsed = s.collapsed[0];
  out.rightCollapsed = s.collapsed[1];
  out.dim = s.dim;
  out.sheet = s.sheet;
  out.scrubAudio = s.scrubAudio;
  out.cameraFrame = s.cameraFrame;
  out.sheetFrameKind = s.sheetFrameKind;
  out.sheetFrameColor = s.sheetFrameColor;
  out.timelineHeight = s.timelineHeight;
  out.order.clear();
  out.sides.clear();
  out.shown.clear();
  for (std::int32_t i = 0; i < kDockCardCount; ++i) {
    // order[i] is a card number, while side and shown are indexed by card number. If order starts
    // with 6, the default sides text starts with "R".
    const std::size_t c = std::size_t(s.order[std::size_t(i)]);
    if (i > 0) {
      out.order += ",";
      out.sides += ",";
      out.shown += ",";
    }
    out.order += CardId(std::int32_t(c));
    out.sides += s.side[c] == kSideRight ? "R" : "L";
    out.shown += s.shown[c] ? "1" : "0";
  }
}

}  // namespace velmo
