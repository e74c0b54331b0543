#include "ui/whats_new_dialog.h"

#include <imgui.h>

#include <cstdio>

#include "app/product.h"
#include "editor/release_notes.h"
#include "editor/startup_offers.h"
#include "ui/dialogs/dialog_frame.h"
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
  // Asked for, it opens over the start card (which then goes) rather than wait for it.
  if (s.whatsNewOpen && !ImGui::IsPopupOpen(kWindowName)) ImGui::OpenPopup(kWindowName);
  // The shared dialog frame: it fits the window at any size, the notes scroll below the heading
  // and the Close button stays in sight.
  if (!BeginDialog(s.whatsNewOpen, kWindowName, 600.0f, 560.0f)) return;
  ImGui::SetWindowFontScale(1.5f);
  ImGui::TextUnformatted("What's New");
  ImGui::SetWindowFontScale(1.0f);
  DimText("%s", ProductTitle().c_str());
  DialogBreak();
  DrawNotes();
  DialogFooter();
  if (DialogButton("Close") || DialogEscape()) CloseDialog(s.whatsNewOpen);
  EndDialog();
}

}  // namespace velmo
