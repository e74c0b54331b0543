#include "ui/dialogs/dialog_frame.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include <unordered_set>
#include <vector>

#include "editor/utf8_cut.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// Dialogs never nest inside one another's Begin/End, so one current id is enough.
std::string& CurrentId() {
  static std::string id;
  return id;
}

struct PassState {
  bool active = false;
  int depth = 0;  // dialogs begun and not yet ended
};
PassState& Pass() {
  static PassState pass;
  return pass;
}

// The popups opened through BeginDialog, as opposed to other modules' popups.
std::unordered_set<ImGuiID>& FrameDialogIds() {
  static std::unordered_set<ImGuiID> ids;
  return ids;
}

std::string LabelStem(const char* label) {
  const char* hash = std::strstr(label, "##");
  return hash ? std::string(label, std::size_t(hash - label)) : std::string(label);
}

}  // namespace

std::string DialogIdOf(const char* windowName) {
  const char* mark = std::strstr(windowName, "###");
  return mark ? std::string(mark + 3) : std::string(windowName);
}

// The id ImGui gives the popup when it is opened at the top level (seeded by its implicit
// "Debug##Default" window), so ImGui::IsPopupOpen(name) there still finds it.
ImGuiID DialogPopupId(const char* windowName) { return ImHashStr(windowName, 0, ImHashStr("Debug##Default")); }

bool IsDialogShowing(const char* windowName) {
  return ImGui::IsPopupOpen(DialogPopupId(windowName), ImGuiPopupFlags_AnyPopupLevel);
}

bool BeginDialog(bool& open, const char* windowName, float width, float height, ImGuiWindowFlags extraFlags) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The popup id is the window name's own hash, not one seeded by whatever window (or dialog)
  // it is drawn in: the same dialog stays the same popup at every nesting depth.
  const ImGuiID id = DialogPopupId(windowName);
  if (!open) {
    // Shut from outside (an action, the bridge): the popup goes with the flag.
    if (ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) ImGui::ClosePopupToLevel(g.BeginPopupStack.Size, true);
    return false;
  }
  // Every frame while the flag is set: a popup ImGui closed on its own comes back. A popup of
  // someone else's that is still drawn at this depth (a menu, the start card) would be closed
  // by opening over it, so the dialog waits for it instead.
  if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) {
    const int level = g.BeginPopupStack.Size;
    if (level < g.OpenPopupStack.Size) {
      // A dialog of this frame is replaced instead: drawn later in the pass, it comes back
      // nested inside this one.
      const ImGuiPopupData& other = g.OpenPopupStack[level];
      const bool ours = FrameDialogIds().count(other.PopupId) != 0;
      if (!ours && other.Window != nullptr && (other.Window->Active || other.Window->WasActive)) {
        g.NextWindowData.ClearFlags();
        return false;
      }
    }
    FrameDialogIds().insert(id);
    ImGui::OpenPopupEx(id);
  }
  if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) {
    g.NextWindowData.ClearFlags();
    return false;
  }
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  const ImGuiWindowFlags flags = extraFlags | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Modal |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoSavedSettings;
  if (!ImGui::Begin(windowName, nullptr, flags)) {
    ImGui::EndPopup();
    return false;
  }
  CurrentId() = DialogIdOf(windowName);
  return true;
}

void EndDialog() {
  CurrentId().clear();
  // Inside the dialog pass the popup stays begun: the dialogs drawn after it nest inside, which
  // is how ImGui stacks modals (a second root-level modal would close the first).
  if (Pass().active) ++Pass().depth;
  else ImGui::EndPopup();
}

void BeginDialogPass() {
  Pass().active = true;
  Pass().depth = 0;
}

void EndDialogPass() {
  for (; Pass().depth > 0; --Pass().depth) ImGui::EndPopup();
  Pass().active = false;
}

void CloseDialog(bool& open) {
  open = false;
  ImGui::CloseCurrentPopup();
}

bool DialogEscape() {
  // Only the dialog in front answers: one Escape shuts one dialog.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.OpenPopupStack.Size <= g.BeginPopupStack.Size && ImGui::IsKeyPressed(ImGuiKey_Escape, true);
}

const char* CurrentDialogId() { return CurrentId().c_str(); }

std::string DialogItemName(const char* name) { return "dialog." + CurrentId() + "." + LabelStem(name); }

void PublishDialogItem(const char* name) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(DialogItemName(name), UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

bool DialogButton(const char* label, float width, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
  ImGui::EndDisabled();
  PublishDialogItem(label);
  return clicked && enabled;
}

void DimText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextV(format, args);
  ImGui::PopStyleColor();
  va_end(args);
}

void DimWrapped(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextWrappedV(format, args);
  ImGui::PopStyleColor();
  va_end(args);
}

void Wrapped(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ImGui::TextWrappedV(format, args);
  va_end(args);
}

void DialogBreak() {
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
}

bool StringField(const char* label, std::string& text, std::size_t capacity, float height,
                 ImGuiInputTextFlags flags) {
  if (capacity < 1) return false;
  std::vector<char> buffer(capacity, '\0');
  const std::string shown = CutUtf8(text, capacity - 1);
  std::copy(shown.begin(), shown.end(), buffer.begin());
  const bool changed = height > 0.0f
                           ? ImGui::InputTextMultiline(label, buffer.data(), capacity, ImVec2(-1.0f, height), flags)
                           : ImGui::InputText(label, buffer.data(), capacity, flags);
  if (changed) text = CutUtf8(buffer.data(), capacity - 1);
  return changed;
}

}  // namespace velmo
