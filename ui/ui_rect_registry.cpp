#include "ui/ui_rect_registry.h"

#include <imgui.h>

#include <unordered_map>

namespace velmo {
namespace {

struct UiRectEntry {
  UiPoint min;
  UiPoint max;
  std::int32_t frame = 0;
};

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

}  // namespace

void RegisterUiRectAt(const std::string& name, UiPoint min, UiPoint max, std::int32_t frame) {
  Registry()[name] = UiRectEntry{min, max, frame};
}

bool LookUpUiRectAt(const std::string& name, std::int32_t currentFrame, UiPoint& min, UiPoint& max) {
  const auto it = Registry().find(name);
  if (it == Registry().end() || it->second.frame < currentFrame - 1) return false;
  min = it->second.min;
  max = it->second.max;
  return true;
}

void RegisterUiRect(const std::string& name, UiPoint min, UiPoint max) {
  RegisterUiRectAt(name, min, max, CurrentFrame());
}

bool LookUpUiRect(const std::string& name, UiPoint& min, UiPoint& max) {
  return LookUpUiRectAt(name, CurrentFrame(), min, max);
}

void GetChromeRects(FloatRect (&out)[kChromeRectCount]) {
  for (std::int32_t i = 0; i < kChromeRectCount; ++i) out[i] = ChromeRecord()[i];
}

void SetChromeRects(const FloatRect (&rects)[kChromeRectCount]) {
  for (std::int32_t i = 0; i < kRectSheet; ++i) ChromeRecord()[i] = rects[i];
}

void SetSheetRect(const FloatRect& rect) { ChromeRecord()[kRectSheet] = rect; }

}  // namespace velmo
