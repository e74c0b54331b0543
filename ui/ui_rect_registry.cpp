#include "ui/ui_rect_registry.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/dialogs/dialog_frame.h"

namespace velmo {
namespace {

struct UiRectEntry {
  UiPoint min;  // the part that shows; the whole control when hidden
  UiPoint max;
  std::int32_t frame = 0;
  bool shown = true;
  UiPoint wholeMin;  // the whole control
  UiPoint wholeMax;
  ImGuiID window = 0;  // the root window it was drawn in; 0 outside any window
};

std::string& PendingReveal() {
  static std::string name;
  return name;
}

// Entries are never removed: a control that stops being drawn simply goes stale.
std::unordered_map<std::string, UiRectEntry>& Registry() {
  static std::unordered_map<std::string, UiRectEntry> registry;
  return registry;
}

FloatRect (&ChromeRecord())[kChromeRectCount] {
  static FloatRect record[kChromeRectCount];
  return record;
}

std::int32_t CurrentFrame() { return ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : 0; }

// The root window being drawn: ImGui decides where a click goes by root window.
ImGuiID DrawnInWindow() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  return g && g->CurrentWindow ? g->CurrentWindow->RootWindow->ID : 0;
}

// Drawn in this frame or the one before. An entry from a frame still to come was drawn under an
// interface context that has ended since (a test's), whose frames counted further: it is stale.
bool Fresh(const UiRectEntry& e, std::int32_t currentFrame) {
  return e.frame >= currentFrame - 1 && e.frame <= currentFrame;
}

}  // namespace

void RegisterUiRectAt(const std::string& name, UiPoint min, UiPoint max, std::int32_t frame) {
  Registry()[name] = UiRectEntry{min, max, frame, true, min, max, DrawnInWindow()};
}

UiRectSight FindUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max) {
  const auto it = Registry().find(name);
  if (it == Registry().end() || !Fresh(it->second, currentFrame)) return UiRectSight::kAbsent;
  min = it->second.min;
  max = it->second.max;
  return it->second.shown ? UiRectSight::kShown : UiRectSight::kHidden;
}

UiRectSight FindWholeUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max,
                              bool& whole) {
  const auto it = Registry().find(name);
  whole = false;
  if (it == Registry().end() || !Fresh(it->second, currentFrame)) return UiRectSight::kAbsent;
  const UiRectEntry& e = it->second;
  min = e.wholeMin;
  max = e.wholeMax;
  constexpr float kSlack = 0.5f;
  whole = e.shown && e.min.x <= e.wholeMin.x + kSlack && e.min.y <= e.wholeMin.y + kSlack &&
          e.max.x >= e.wholeMax.x - kSlack && e.max.y >= e.wholeMax.y - kSlack;
  return e.shown ? UiRectSight::kShown : UiRectSight::kHidden;
}

UiRectSight FindWholeUiRect(const std::string& name, UiPoint& min, UiPoint& max, bool& whole) {
  return FindWholeUiRectAt(name, CurrentFrame(), min, max, whole);
}

bool LookUpUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max) {
  return FindUiRectAt(name, currentFrame, min, max) == UiRectSight::kShown;
}

bool ClipUiRect(UiPoint& min, UiPoint& max, UiPoint clipMin, UiPoint clipMax) {
  const float w = max.x - min.x, h = max.y - min.y;
  min = UiPoint{std::max(min.x, clipMin.x), std::max(min.y, clipMin.y)};
  max = UiPoint{std::min(max.x, clipMax.x), std::min(max.y, clipMax.y)};
  return w > 0.0f && h > 0.0f && (max.x - min.x) * 2.0f >= w && (max.y - min.y) * 2.0f >= h;
}

void RegisterClippedUiRectAt(const std::string& name, UiPoint min, UiPoint max, UiPoint clipMin, UiPoint clipMax,
                             std::int32_t frame) {
  UiPoint shownMin = min, shownMax = max;
  const bool shown = ClipUiRect(shownMin, shownMax, clipMin, clipMax);
  const auto it = Registry().find(name);
  if (!shown && it != Registry().end() && it->second.shown && it->second.frame == frame) return;
  Registry()[name] = shown ? UiRectEntry{shownMin, shownMax, frame, true, min, max, DrawnInWindow()}
                           : UiRectEntry{min, max, frame, false, min, max, DrawnInWindow()};
}

void RegisterClippedUiRect(const std::string& name, UiPoint min, UiPoint max) {
  // The draw list's clip rect is what the window lets show: its inner area, inside every
  // parent's, less the rows scrolled away.
  const ImVec2 a = ImGui::GetWindowDrawList()->GetClipRectMin(), b = ImGui::GetWindowDrawList()->GetClipRectMax();
  RegisterClippedUiRectAt(name, min, max, UiPoint{a.x, a.y}, UiPoint{b.x, b.y}, CurrentFrame());
}

UiRectSight FindUiRect(const std::string& name, UiPoint& min, UiPoint& max) {
  return FindUiRectAt(name, CurrentFrame(), min, max);
}

void RequestUiRectReveal(const std::string& name) { PendingReveal() = name; }

bool UiRectRevealPending(const std::string& name) { return !name.empty() && PendingReveal() == name; }

bool TakeUiRectReveal(float left, float right, UiPoint& min, UiPoint& max) {
  std::string& name = PendingReveal();
  if (name.empty()) return false;
  bool whole = false;
  if (FindWholeUiRect(name, min, max, whole) == UiRectSight::kAbsent || whole) {
    name.clear();  // shown whole by now, or gone: nothing left to bring into view
    return false;
  }
  if (min.x < left || max.x > right) return false;  // another region's
  name.clear();
  return true;
}

float RevealScrollDelta(float top, float bottom, float visibleTop, float visibleBottom) {
  constexpr float kMargin = 12.0f;  // room for the lesson's pulsing frame around the control
  if (top - kMargin < visibleTop) return top - kMargin - visibleTop;
  if (bottom + kMargin > visibleBottom) return std::min(bottom + kMargin - visibleBottom, top - kMargin - visibleTop);
  return 0.0f;
}

void RegisterUiRect(const std::string& name, UiPoint min, UiPoint max) {
  RegisterUiRectAt(name, min, max, CurrentFrame());
}

bool LookUpUiRect(const std::string& name, UiPoint& min, UiPoint& max) {
  return LookUpUiRectAt(name, CurrentFrame(), min, max);
}

std::vector<std::string> ShownUiRectNamesAt(std::int32_t currentFrame) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Registry())
    if (entry.shown && Fresh(entry, currentFrame)) names.push_back(name);
  std::sort(names.begin(), names.end());  // the map's order changes with its size
  return names;
}

std::vector<std::string> ShownUiRectNames() { return ShownUiRectNamesAt(CurrentFrame()); }

std::string UiRectCoveringDialog(const std::string& name) {
  if (!ImGui::GetCurrentContext()) return "";
  const auto it = Registry().find(name);
  if (it == Registry().end() || it->second.window == 0) return "";
  // ImGui's own rule for where the mouse may hover: nothing outside the begin stack of the
  // top-most modal, wherever the window stands on screen (a card drawn after the dialogs too).
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  ImGuiWindow* window = ImGui::FindWindowByID(it->second.window);
  if (!modal || !window || ImGui::IsWindowWithinBeginStackOf(window, modal)) return "";
  return DialogIdOf(modal->Name);
}

void ForgetUiRects() { Registry().clear(); }

void GetChromeRects(FloatRect (&out)[kChromeRectCount]) {
  for (std::int32_t i = 0; i < kChromeRectCount; ++i) out[i] = ChromeRecord()[i];
}

void SetChromeRects(const FloatRect (&rects)[kChromeRectCount]) {
  for (std::int32_t i = 0; i < kRectSheet; ++i) ChromeRecord()[i] = rects[i];
}

void SetSheetRect(const FloatRect& rect) { ChromeRecord()[kRectSheet] = rect; }

}  // namespace velmo
