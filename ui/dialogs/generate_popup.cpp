#include "ui/dialogs/generate_popup.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "app/gui/fresh_text_field.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/keymap.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

constexpr const char* kPopup = "###generate-pop";
constexpr const char* kEaseLabels[4] = {"Linear", "Slow In", "Slow Out", "Both"};

std::string BackendLabel(const AiBackend& b) { return b.Info().name + " \xC2\xB7 " + b.Info().version; }

// Four ease buttons (one row when they fit, else two) and the strength slider.
void DrawEase(std::int32_t& mode, float& strength) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float avail = ImGui::GetContentRegionAvail().x;
  float widest = 0.0f;
  for (const char* l : kEaseLabels) widest = std::max(widest, ImGui::CalcTextSize(l).x);
  const bool oneRow = avail - 12.0f >= 4.0f * (widest + 2.0f * style.FramePadding.x);
  const float w = oneRow ? (avail - 12.0f) / 4.0f : (avail - 4.0f) / 2.0f;
  const ThemeColors& t = Theme();
  for (std::int32_t i = 0; i < 4; ++i) {
    if (i > 0 && (oneRow || i % 2 == 1)) ImGui::SameLine(0.0f, 4.0f);
    const bool current = mode == i;
    if (current) {
      ImGui::PushStyleColor(ImGuiCol_Text, t.selectedText);
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, t.selectedHover);
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, t.selectedPressed);
    }
    char id[48];
    std::snprintf(id, sizeof id, "%s##gen-ease%d", kEaseLabels[i], int(i));
    if (ImGui::Button(id, ImVec2(w, 0.0f))) mode = i;
    if (current) ImGui::PopStyleColor(3);
  }
  ImGui::SetNextItemWidth(-1.0f);
  SliderFloatBeside("##gen-ease-strength", &strength, 0.0f, 1.0f, "ease %.2f");
}

void DrawTiming(InbetweenState& s) {
  DimText("TIMING");
  DrawEase(s.inbetweenEase, s.inbetweenEaseStrength);
  const std::int32_t n = TimingSampleCount(s.inbetweenPreviewCount);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, 132.0f));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ThemeColors& t = Theme();
  const float cx = at.x + width * 0.5f, top = at.y + 16.0f, bottom = at.y + 132.0f - 16.0f;
  dl->AddLine(ImVec2(cx, top), ImVec2(cx, bottom), t.muted, 1.0f);
  dl->AddRectFilled(ImVec2(cx - 42.0f, top - 1.0f), ImVec2(cx + 42.0f, top + 1.0f), t.text);
  dl->AddRectFilled(ImVec2(cx - 42.0f, bottom - 1.0f), ImVec2(cx + 42.0f, bottom + 1.0f), t.text);
  const float th = ImGui::GetTextLineHeight();
  dl->AddText(ImVec2(cx - 56.0f, top - th * 0.5f), t.text, "A");
  dl->AddText(ImVec2(cx - 56.0f, bottom - th * 0.5f), t.text, "B");
  for (std::int32_t i = 1; i <= n; ++i) {
    const float y = top + (bottom - top) * EaseCurve(s.inbetweenEase, s.inbetweenEaseStrength, float(i) / float(n + 1));
    dl->AddRectFilled(ImVec2(cx - 22.0f, y - 0.75f), ImVec2(cx + 22.0f, y + 0.75f), t.text);
    dl->AddCircleFilled(ImVec2(cx, y), 2.0f, t.text);
    if (n < 15) {
      char number[12];
      std::snprintf(number, sizeof number, "%d", int(i));
      dl->AddText(ImVec2(cx + 28.0f, y - th * 0.5f), t.text, number);
    }
  }
  ImGui::TextUnformatted(TimingLine(s.inbetweenPreviewCount).c_str());
}

// Whether this popup is ours to show: set when it is opened, cleared when it is shut here. Kept
// in the interface's own storage, so it lives and dies with the interface context.
bool& PopupOpenedHere(const char* strId) {
  return *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID(strId) + 1u, false);
}

// A small four-pointed star: two thin diamonds crossed.
void DrawStar(ImDrawList* dl, ImVec2 c, std::uint32_t colour) {
  dl->AddQuadFilled(ImVec2(c.x - 5.0f, c.y), ImVec2(c.x, c.y - 1.8f), ImVec2(c.x + 5.0f, c.y), ImVec2(c.x, c.y + 1.8f),
                    colour);
  dl->AddQuadFilled(ImVec2(c.x, c.y - 5.0f), ImVec2(c.x + 1.8f, c.y), ImVec2(c.x, c.y + 5.0f), ImVec2(c.x - 1.8f, c.y),
                    colour);
}

}  // namespace

std::int32_t CurrentBackendIndex(const AiBackendRegistry& registry) {
  for (std::int32_t i = 0; i < registry.Count(); ++i)
    if (registry.Get(i) == registry.Active()) return i;
  return 0;
}

std::string ModelPreview(const AiBackend& backend, std::int32_t model) {
  const auto& models = backend.Caps().models;
  if (model < 1 || model > std::int32_t(models.size())) return "(default)";
  return models[std::size_t(model - 1)];
}

std::int32_t TimingSampleCount(std::int32_t gapCount) { return gapCount < 1 ? 6 : std::min(gapCount, 24); }

std::string TimingLine(std::int32_t gapCount) {
  char text[64];
  if (gapCount < 1) std::snprintf(text, sizeof text, "no gap under the playhead - sample of %d", 6);
  else std::snprintf(text, sizeof text, "%d inbetween%s in this gap", int(gapCount), gapCount == 1 ? "" : "s");
  return text;
}

void OpenGeneratePopupAtCanvas(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  const FloatRect& hole = app.requests.view.canvasRect;
  s.generatePopupAnchor = CanvasPoint{hole.x + 24.0f, hole.y + hole.height};
  s.generatePopupOpen = true;
}

CanvasPoint GeneratePopupCorner(CanvasPoint anchor, float width, float height, float displayW, float displayH) {
  const float x = std::min(anchor.x, displayW - width), bottom = std::min(anchor.y - 4.0f, displayH);
  return CanvasPoint{std::max(0.0f, x), std::max(height, bottom)};
}

void DrawGeneratePopup(AppState& app) {
  InbetweenState& s = app.requests.inbetween;
  if (!s.generatePopupOpen) {
    // Shut from outside (the key again, the bridge): an open popup left behind would count as
    // open for everything that asks whether one is.
    PopupOpenedHere(kPopup) = false;
    if (ImGui::IsPopupOpen(kPopup) && ImGui::BeginPopup(kPopup)) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  // Placed every frame, growing up from its bottom-left corner (ImGui applies that with this
  // frame's size); the corner is kept low enough for the height it had the frame before, so the
  // popup stays whole on screen while its content grows or the window shrinks.
  static ImVec2 lastSize(300.0f, 0.0f);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const CanvasPoint corner = GeneratePopupCorner(s.generatePopupAnchor, lastSize.x, lastSize.y, display.x, display.y);
  ImGui::SetNextWindowPos(ImVec2(corner.x, corner.y), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
  if (!ImGui::IsPopupOpen(kPopup)) {
    // Shown last frame and gone now: ImGui closed it (a click outside, another popup opening
    // over it), and the flag goes with it. Opened again here, it would take every later click
    // for one that closes it, and the canvas would never see one.
    if (PopupOpenedHere(kPopup)) {
      PopupOpenedHere(kPopup) = false;
      ImGui::GetCurrentContext()->NextWindowData.ClearFlags();
      s.generatePopupOpen = false;
      return;
    }
    ImGui::OpenPopup(kPopup);
    PopupOpenedHere(kPopup) = true;
  }
  ImGui::SetNextWindowSize(ImVec2(300.0f, 0.0f));
  if (!ImGui::BeginPopup(kPopup)) {
    PopupOpenedHere(kPopup) = false;
    s.generatePopupOpen = false;
    return;
  }
  BeginDialogCard(kPopup);
  if (ImGui::IsWindowAppearing()) ForgetIdleTextEdit();  // the prompt opens afresh with the popup
  // The key that opened it shuts it again (not in the frame that key opened it); typing in the
  // prompt keeps it for the text. Escape closes it as every popup in front closes
  // (app/gui/escape_route.h); in the prompt the first Escape leaves the field.
  if (!ImGui::IsWindowAppearing() && !ImGui::GetIO().WantTextInput && Keymap::IsPressed(kCmdCelGenerate)) {
    s.generatePopupOpen = false;
    ImGui::CloseCurrentPopup();
    EndDialogCard();
    ImGui::EndPopup();
    return;
  }
  lastSize = ImGui::GetWindowSize();
  DimText("GENERATE INBETWEENS");
  ImGui::Separator();
  AiBackendRegistry& reg = app.aiBackends;
  AiBackend* current = nullptr;
  // The combos leave room for their labels inside the 300 px popup.
  ImGui::PushItemWidth(-(ImGui::CalcTextSize("Backend").x + ImGui::GetStyle().ItemInnerSpacing.x + 2.0f));
  if (reg.Count() > 0) {
    const std::int32_t index = CurrentBackendIndex(reg);
    current = reg.Get(index);
    if (ImGui::BeginCombo("Backend", BackendLabel(*current).c_str())) {
      for (std::int32_t i = 0; i < reg.Count(); ++i) {
        const AiBackend* b = reg.Get(i);
        ImGui::PushID(i);
        if (ImGui::Selectable(BackendLabel(*b).c_str(), i == index,
                              b->State() == kAiUnavailable ? ImGuiSelectableFlags_Disabled : 0)) {
          s.backendRequest = i;
          s.inbetweenModel = 0;
        }
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    if (ImGui::BeginCombo("Model", ModelPreview(*current, s.inbetweenModel).c_str())) {
      if (ImGui::Selectable("(default)", s.inbetweenModel == 0)) s.inbetweenModel = 0;
      const auto& models = current->Caps().models;
      for (std::size_t m = 0; m < models.size(); ++m) {
        ImGui::PushID(int(m));
        if (ImGui::Selectable(models[m].c_str(), s.inbetweenModel == std::int32_t(m + 1))) s.inbetweenModel = std::int32_t(m + 1);
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
  }
  ImGui::PopItemWidth();
  ImGui::SetNextItemWidth(-1.0f);
  char prompt[kInbetweenPromptBytes] = {};
  std::snprintf(prompt, sizeof prompt, "%s", s.inbetweenPrompt.c_str());
  if (ImGui::InputTextWithHint("##genprompt", "prompt (optional)", prompt, sizeof prompt)) s.inbetweenPrompt = prompt;
  DimText("range: current cut \xC2\xB7 active layer");
  ImGui::Checkbox("on 2s", &s.inbetweenOnTwos);
  ImGui::SameLine();
  DimText("(a new drawing every 2 frames)");
  ImGui::Separator();
  DrawTiming(s);
  if (!s.inbetweenMessage.empty()) {
    ImGui::Separator();
    ImGui::TextWrapped("%s", s.inbetweenMessage.c_str());
  }
  ImGui::Separator();
  const bool ready = current != nullptr && current->State() != kAiUnavailable;
  if (DialogButton("   Generate", 110.0f, ready)) s.generateRequested = true;
  const ImVec2 bmin = ImGui::GetItemRectMin(), bmax = ImGui::GetItemRectMax();
  DrawStar(ImGui::GetWindowDrawList(), ImVec2(bmin.x + 12.0f, (bmin.y + bmax.y) * 0.5f),
           ImGui::GetColorU32(ImGuiCol_Text));
  if (s.inbetweenPendingCount > 0) {
    ImGui::SameLine();
    if (DialogButton("Cancel jobs", 90.0f)) s.cancelJobsRequested = true;
  }
  ImGui::SameLine();
  if (DialogButton("Close", 70.0f)) {
    s.generatePopupOpen = false;
    ImGui::CloseCurrentPopup();
  }
  EndDialogCard();
  ImGui::EndPopup();
}

}  // namespace velmo
