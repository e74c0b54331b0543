/*
 * Keeps a single refusal line with the time it appeared and draws it over the interface until it
 * expires or is taken down. Showing a new line replaces the old one and restarts its time. Drawing
 * asks ShortcutRefusalShown for the text, so expiry is decided in one place.
 */
#include "ui/shortcut_refusal.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "ui/dialogs/dialog_frame.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

struct Refusal {
  std::string text;
  double shownAt = 0.0;
};
Refusal g_refusal;

}  // namespace

void ShowShortcutRefusal(std::string text, double now) { g_refusal = Refusal{std::move(text), now}; }

void HideShortcutRefusal() { g_refusal = Refusal{}; }

std::string ShortcutRefusalShown(double now) {
  // A clock reading earlier than shownAt also hides the line, which would otherwise linger until
  // the clock caught up.
  if (g_refusal.text.empty() || now - g_refusal.shownAt >= kShortcutRefusalSeconds || now < g_refusal.shownAt)
    return {};
  return g_refusal.text;
}

void DrawShortcutRefusal(AppState& app) {
  const double now = ImGui::GetTime();
  const std::string text = ShortcutRefusalShown(now);
  if (text.empty()) {
    g_refusal.text.clear();
    return;
  }
  // Asks for a frame when the remaining time is up; for a line shown 1 second ago that is 2
  // seconds from now.
  app.frameWishes.Within(g_refusal.shownAt + kShortcutRefusalSeconds - now);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  std::string id;
  float x = 0.0f, y = 0.0f, w = display.x, h = display.y;
  static_cast<void>(FrontDialogFrame(id, x, y, w, h));
  const ImVec2 pad(10.0f, 6.0f);
  const float wrap = std::max(120.0f, std::min(w, 520.0f) - 2.0f * pad.x);
  const ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
  const float boxW = size.x + 2.0f * pad.x, boxH = size.y + 2.0f * pad.y;
  // Just below the dialog where the window has room, else over its foot; always inside the window.
  const float left = std::clamp(x + (w - boxW) * 0.5f, 0.0f, std::max(0.0f, display.x - boxW));
  float top = y + h + 6.0f;
  // With no dialog, y + h is the window height: at 720 with a 30 pixel box, top moves from 726 to
  // 684.
  if (top + boxH > display.y) top = std::max(0.0f, std::min(y + h, display.y) - boxH - 6.0f);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const ImVec2 a(left, top), b(left + boxW, top + boxH);
  dl->AddRectFilled(a, b, Theme().raised, 4.0f);
  dl->AddRect(a, b, Theme().accent, 4.0f, 0, 1.5f);
  dl->AddText(nullptr, 0.0f, ImVec2(left + pad.x, top + pad.y), Theme().text, text.c_str(), nullptr, wrap);
  RegisterUiRect(kShortcutRefusalRect, UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

}  // namespace velmo
