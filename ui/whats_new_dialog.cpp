#include "ui/whats_new_dialog.h"

#include <imgui.h>

#include <cstdio>

#include "app/product.h"
#include "editor/release_notes.h"
#include "editor/startup_offers.h"
#include "ui/stale_popup.h"
#include "ui/theme.h"

namespace velmo {
namespace {

constexpr const char* kWindowName = "What's New###whatsnew-dialog";

void DrawNotes() {
  bool shown = true;
  std::int32_t release = 0;
  for (const ChangelogLine& item : ReleaseNotes()) {
    switch (item.kind) {
      case kChangelogRelease: {
        ImGui::Spacing();
        char label[160];
        std::snprintf(label, sizeof label, "%s###whatsnew-rel-%d", item.text.c_str(), release);
        shown = ImGui::CollapsingHeader(label, release == 0 ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        ++release;
        break;
      }
      case kChangelogSection:
        if (shown) ImGui::SeparatorText(item.text.c_str());
        break;
      case kChangelogListItem:
        if (!shown) break;
        ImGui::Indent();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::Text("- %s", item.text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Unindent();
        ImGui::Spacing();
        break;
      default:
        if (!shown) break;
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(item.text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        break;
    }
  }
}

}  // namespace

void DrawWhatsNewDialog(AppState& app) {
  StartupOffers& s = app.requests.startup;
  if (s.whatsNewPending && StartupQuestionsAnswered(s)) {
    s.whatsNewOpen = true;
    s.whatsNewPending = false;
  }
  if (!s.whatsNewOpen) {
    CloseStalePopup(kWindowName, true);
    return;
  }
  if (!ImGui::IsPopupOpen(kWindowName)) ImGui::OpenPopup(kWindowName);
  ImGui::SetNextWindowSize(ImVec2(600.0f, 560.0f), ImGuiCond_Appearing);
  if (!ImGui::BeginPopupModal(kWindowName, nullptr, ImGuiWindowFlags_None)) return;
  ImGui::SetWindowFontScale(1.5f);
  ImGui::TextUnformatted("What's New");
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextUnformatted(ProductTitle().c_str());
  ImGui::PopStyleColor();
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  const ImGuiStyle& st = ImGui::GetStyle();
  const float below = ImGui::GetFrameHeightWithSpacing() + st.ItemSpacing.y;
  if (ImGui::BeginChild("##whatsnew-scroll", ImVec2(0.0f, -below))) DrawNotes();
  ImGui::EndChild();
  ImGui::Spacing();
  if (ImGui::Button("Close", ImVec2(100.0f, 0.0f)) || ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
    s.whatsNewOpen = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace velmo
