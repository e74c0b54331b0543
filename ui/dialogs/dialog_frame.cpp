#include "ui/dialogs/dialog_frame.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <unordered_set>
#include <vector>

#include "app/gui/escape_route.h"
#include "app/gui/fresh_text_field.h"
#include "editor/utf8_cut.h"
#include "ui/appearing_button.h"
#include "ui/dialogs/dialog_fit.h"
#include "ui/dialogs/dialog_words.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"

namespace velmo {
namespace {

// Dialogs never nest inside one another's Begin/End, so one current id is enough.
std::string& CurrentId() {
  static std::string id;
  return id;
}

// The dialog being drawn: its scrolled body and where the frame stands.
struct Drawing {
  bool body = false;       // the body is still being drawn
  bool scrolled = false;   // in a scrolled region of its own
  float bodyTop = 0.0f;    // where the body began, in the frame's content
  float bodyContent = 0.0f;
  float bodyFootprint = 0.0f;  // what the body took of the frame's content
};
Drawing& Current() {
  static Drawing drawing;
  return drawing;
}

// The frame of the dialog drawn last, which is the one in front (a dialog drawn later nests
// inside the ones before it), and the interface frame it was drawn in.
struct Front {
  std::string id;
  DialogRect frame;
  int drawnIn = -1;
};
Front& FrontDialog() {
  static Front front;
  return front;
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

// `format` with `args`, whole at any length.
std::string Formatted(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(std::size_t(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(std::size_t(length));
  return text;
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

bool FrontDialogFrame(std::string& id, float& x, float& y, float& width, float& height) {
  // Shown in the latest frame, or the one before it when asked before this frame's dialogs.
  const Front& front = FrontDialog();
  if (front.id.empty() || front.drawnIn < ImGui::GetFrameCount() - 1) return false;
  id = front.id;
  x = front.frame.x;
  y = front.frame.y;
  width = front.frame.width;
  height = front.frame.height;
  return true;
}

bool IsDialogShowing(const char* windowName) {
  return ImGui::IsPopupOpen(DialogPopupId(windowName), ImGuiPopupFlags_AnyPopupLevel);
}

bool BeginDialog(bool& open, const char* windowName, float width, float maxHeight, ImGuiWindowFlags extraFlags) {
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
  // The frame never reaches past the window's work area (below the menu bar), whatever the
  // dialog asks for: its width and height are cut to it, and the body scrolls within what is
  // left (see the body below).
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const DialogRect area{viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkSize.x, viewport->WorkSize.y};
  const float fitWidth = FitDialogWidth(width, area.width);
  const float tallest = FitDialogMaxHeight(maxHeight, area.height);
  ImGui::SetNextWindowSize(ImVec2(fitWidth, 0.0f), ImGuiCond_Always);  // the height follows the body
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(fitWidth, tallest));
  ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // A dialog that grew, or a window that shrank under it, comes back inside; otherwise it stays
  // where it is (moved by its title bar, or centred when it appeared).
  if (const ImGuiWindow* shown = ImGui::FindWindowByName(windowName); shown != nullptr && shown->WasActive) {
    const DialogRect at{shown->Pos.x, shown->Pos.y, shown->Size.x, shown->Size.y};
    const DialogRect inside = KeepDialogInside(at, area);
    if (inside.x != at.x || inside.y != at.y) ImGui::SetNextWindowPos(ImVec2(inside.x, inside.y), ImGuiCond_Always);
  }
  // The frame itself never scrolls: its body does, when it has to.
  const ImGuiWindowFlags flags = extraFlags | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Modal |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  if (!ImGui::Begin(windowName, nullptr, flags)) {
    ImGui::EndPopup();
    return false;
  }
  CurrentId() = DialogIdOf(windowName);
  BeginDialogWords(windowName);
  if (ImGui::IsWindowAppearing()) ForgetIdleTextEdit();  // its fields open afresh with it
  // The body is drawn in the frame as it is while the whole dialog fits; once its content (as
  // measured in the frame before) would push the frame past the most height, it goes into a
  // region of the height that is left, which scrolls. A dialog that fits keeps its one window,
  // and so its first-frame sizing, and its controls keep their ids.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const float rest = storage->GetFloat(ImGui::GetID("##dialog-rest"), 0.0f);
  const float content = storage->GetFloat(ImGui::GetID("##dialog-body"), 0.0f);
  Drawing& d = Current();
  d = Drawing{true, rest + content > tallest, ImGui::GetCursorPosY(), 0.0f, 0.0f};
  if (d.scrolled) {
    const float room = DialogBodyMaxHeight(tallest, rest, ImGui::GetFrameHeightWithSpacing());
    static_cast<void>(ImGui::BeginChild("##dialog-body", ImVec2(0.0f, room - ImGui::GetStyle().ItemSpacing.y),
                                        ImGuiChildFlags_NavFlattened));
  }
  return true;
}

namespace {

// Ends the body, measuring what it held and what it took of the frame.
void EndBody(Drawing& d) {
  if (!d.body) return;
  d.body = false;
  if (d.scrolled) {
    d.bodyContent = ImGui::GetCursorPosY();  // in the region's own content, scrolled or not
    ImGui::EndChild();
    d.bodyFootprint = ImGui::GetCursorPosY() - d.bodyTop;
  } else {
    d.bodyContent = d.bodyFootprint = ImGui::GetCursorPosY() - d.bodyTop;
  }
}

}  // namespace

void DialogFooter() {
  Drawing& d = Current();
  if (!d.body) return;
  EndBody(d);
  ImGui::Separator();
}

void EndDialog() {
  Drawing& d = Current();
  EndBody(d);
  // What the body held, and what the frame holds besides it (title bar, padding, footer), for
  // the next frame's choice.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float content = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
  const float whole = content + 2.0f * window->WindowPadding.y + window->DecoOuterSizeY1;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  storage->SetFloat(ImGui::GetID("##dialog-rest"), whole - d.bodyFootprint);
  storage->SetFloat(ImGui::GetID("##dialog-body"), d.bodyContent);
  // A dialog's first frame is measured unseen; from the next one it shows where it stands.
  if (!window->Hidden)
    FrontDialog() = Front{CurrentId(), DialogRect{window->Pos.x, window->Pos.y, window->Size.x, window->Size.y},
                          ImGui::GetFrameCount()};
  EndDialogWords(!window->Hidden);
  CurrentId().clear();
  // Inside the dialog pass the popup stays begun: the dialogs drawn after it nest inside, which
  // is how ImGui stacks modals (a second root-level modal would close the first).
  if (Pass().active) ++Pass().depth;
  else ImGui::EndPopup();
}

void BeginDialogCard(const char* windowName) { CurrentId() = DialogIdOf(windowName); }

void EndDialogCard() {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A card's first frame is measured unseen, as a dialog's is.
  if (!window->Hidden)
    FrontDialog() = Front{CurrentId(), DialogRect{window->Pos.x, window->Pos.y, window->Size.x, window->Size.y},
                          ImGui::GetFrameCount()};
  CurrentId().clear();
}

void BeginDialogPass() {
  RouteEscapeFirst();
  Pass().active = true;
  Pass().depth = 0;
}

void EndDialogPass() {
  for (; Pass().depth > 0; --Pass().depth) ImGui::EndPopup();
  Pass().active = false;
  PublishDialogWords();
}

void CloseDialog(bool& open) {
  open = false;
  ImGui::CloseCurrentPopup();
}

bool DialogEscape(bool repeat) {
  // Only the dialog in front answers, and only when nothing in front of it (a list dropped open
  // in it, a field being typed in) took the press: one Escape shuts one thing.
  return EscapeGoesToCurrentPopup(repeat);
}

const char* CurrentDialogId() { return CurrentId().c_str(); }

std::string DialogItemName(const char* name) { return "dialog." + CurrentId() + "." + LabelStem(name); }

void PublishDialogItem(const char* name) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(DialogItemName(name), UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

bool DialogButton(const char* label, float width, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  // A dialog's answer often takes the place of another (Export and then Cancel, a question's
  // answer and then a progress card's Cancel): it never takes the rest of a double click.
  const bool clicked = AppearingButton(label, ImVec2(width, 0.0f));
  ImGui::EndDisabled();
  PublishDialogItem(label);
  AddDialogButton(LabelStem(label));
  return clicked && enabled;
}

// The text is formatted once, and what is drawn is what the dialog's words record.
void DimText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
  AddDialogText(text);
}

void DimWrapped(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
  AddDialogText(text);
}

void Wrapped(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Formatted(format, args);
  va_end(args);
  ImGui::TextWrapped("%s", text.c_str());
  AddDialogText(text);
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
