/*
 * Draws the welcome card as an ImGui popup and turns clicks on it into requests for a new project,
 * an open file or a lesson. The application's startScreenShown flag says whether the card is
 * wanted, while g_opened remembers that ImGui has been told to open it; DrawStartScreen brings the
 * two together each frame. The list functions report a choice through leave, and the card closes
 * once, after its contents are finished. Controls publish their rectangles right after being
 * drawn, since that reads ImGui's last item.
 */
#include "ui/start_screen.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "editor/lesson_library.h"
#include "editor/lesson_runner.h"
#include "io/recent_projects.h"
#include "ui/appearing_button.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/stale_popup.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

// With "###", ImGui takes the ID from that part alone, and no title text comes before it.
constexpr const char* kWindowName = "###start-screen";
constexpr float kWidth = 520.0f;
constexpr float kColumn = 190.0f;

bool g_opened = false;     // the popup was opened for this showing
bool g_tutorials = false;  // the right column lists lessons instead of recent projects
bool g_showing = false;    // the card was drawn in the last frame

void PublishLastItem(const char* name) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(name, UiPoint{a.x, a.y}, UiPoint{b.x, b.y});
}

void PublishRow(int row) {
  // Rows past the published count are still drawn and clickable; they just have no named
  // rectangle.
  if (row >= kStartPublishedRows) return;
  char name[24];
  std::snprintf(name, sizeof name, "start.row%d", row);
  PublishLastItem(name);
}

void WrappedTooltip(const std::string& text) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
  ImGui::BeginTooltip();
  // Wraps at 24 times the font size, so long paths and paragraphs keep a readable width as the
  // font scales.
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 24.0f);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
  ImGui::PopStyleVar();
}

// The stripe behind every odd-numbered row.
void Stripe(int row) {
  if (row % 2 == 0) return;
  // Drawn from the cursor position before the row's item is added, so the row's text lands on top
  // of the stripe.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + w, p.y + ImGui::GetTextLineHeightWithSpacing()),
                                            Theme().highlight);
}

void DimLabel(const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, Theme().dimText);
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

void DrawLessonList(AppState& app, bool& leave) {
  const std::int32_t n = LessonCount();
  if (n == 0) {
    DimLabel("None found.");
    return;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const LessonPreview preview = LessonPreviewText(i);
    Stripe(i);
    // The index keeps IDs apart when two rows show the same name.
    ImGui::PushID(i);
    const bool usable = preview.error.empty();
    // The order of the conditions matters: StartLesson runs only for a clicked, usable lesson, and
    // the card stays open if it returns false.
    if (ImGui::Selectable(preview.name.c_str(), false, usable ? 0 : ImGuiSelectableFlags_Disabled) && usable &&
        StartLesson(app, i))
      leave = true;
    // Must come straight after the Selectable, before a tooltip can submit other items and change
    // the last item.
    PublishRow(i);
    // A disabled row does not normally report hovering; the flag lets the tooltip explain why the
    // lesson cannot be used.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
      if (!usable)
        WrappedTooltip(preview.error);
      else if (!preview.firstParagraph.empty())
        WrappedTooltip(preview.firstParagraph);
    }
    ImGui::PopID();
  }
}

void DrawRecentList(AppState& app, bool& leave) {
  if (app.recentProjects.empty()) {
    DimLabel("Nothing yet.");
    return;
  }
  for (std::size_t i = 0; i < app.recentProjects.size(); ++i) {
    const std::string& path = app.recentProjects[i];
    Stripe(int(i));
    ImGui::PushID(int(i));
    if (ImGui::Selectable(ProjectDisplayName(path).c_str())) {
      app.requests.file.openPath = path;  // opens as if chosen in the file dialog
      leave = true;
    }
    PublishRow(int(i));
    if (ImGui::IsItemHovered()) WrappedTooltip(path);
    ImGui::PopID();
  }
}

}  // namespace

bool StartScreenShowing() { return g_showing; }

void DrawStartScreen(AppState& app) {
  bool& shown = app.requests.startup.startScreenShown;
  // Cleared on entry and set only once the popup has begun, so each early return below leaves it
  // false.
  g_showing = false;
  if (!shown) {
    // Covers the flag being cleared elsewhere while the popup is still on ImGui's stack. After a
    // normal exit the popup is already closed and the call does nothing.
    if (g_opened) CloseStalePopup(kWindowName, false);
    g_opened = false;
    g_tutorials = false;
    return;
  }
  // A notice from start-up (a project named on the command line that would not open) comes
  // first: a dialog never opens over the card, so it would wait unseen until the card closed.
  if (!g_opened && app.requests.imports.importNoticeOpen) return;
  // OpenPopup is called once per showing. Calling it every frame would reopen the card after a
  // click outside it, and the dismissal below could not be noticed.
  if (!g_opened) {
    ImGui::OpenPopup(kWindowName);
    g_opened = true;
  }
  // Centred every frame: the window may change size under it (F11 goes through the card).
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The zero height lets the card fit its contents.
  ImGui::SetNextWindowSize(ImVec2(kWidth, 0.0f));
  if (!ImGui::BeginPopup(kWindowName)) {
    // Closed by a click outside the card: the sheet under it is the user's now.
    shown = false;
    g_opened = false;
    return;
  }
  g_showing = true;
  BeginDialogCard(kWindowName);
  const ThemeColors& c = Theme();
  bool leave = false;

  // Header band across the card's top.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 wp = ImGui::GetWindowPos();
  const float ww = ImGui::GetWindowSize().x;
  dl->AddRectFilled(wp, ImVec2(wp.x + ww, wp.y + 44.0f), c.column, ImGui::GetStyle().PopupRounding,
                    ImDrawFlags_RoundCornersTop);
  dl->AddLine(ImVec2(wp.x, wp.y + 44.0f), ImVec2(wp.x + ww, wp.y + 44.0f), c.separator);
  DrawSpacedCaps(dl, ImVec2(wp.x + 12.0f, wp.y + 7.0f), c.text, "VELMO", 2.0f);
  dl->AddText(ImVec2(wp.x + 12.0f, wp.y + 24.0f), c.dimText, "2D cel animation");
  // Reserves the band's space, because draw list calls do not move the cursor. The content already
  // starts one padding down: with a padding of 8 the dummy is 44 high and ends 52 below the card's
  // top, 8 under the band.
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, 52.0f - ImGui::GetStyle().WindowPadding.y));

  // Left column: what to do.
  ImGui::BeginGroup();
  DimLabel("START");
  ImGui::Spacing();
  if (AppearingButton("New Project...", ImVec2(kColumn, 0.0f))) {
    app.requests.newProject.newDialogOpen = true;
    leave = true;
  }
  PublishLastItem(kStartNewRect);
  if (AppearingButton("Open Project...", ImVec2(kColumn, 0.0f))) {
    app.requests.file.openRequested = true;
    leave = true;
  }
  PublishLastItem(kStartOpenRect);
  ImGui::Spacing();
  if (AppearingButton(g_tutorials ? "<  Welcome" : "Interactive Tutorials  >", ImVec2(kColumn, 0.0f)))
    g_tutorials = !g_tutorials;
  PublishLastItem(kStartSwitchRect);
  ImGui::Spacing();
  ImGui::PushStyleColor(ImGuiCol_Text, c.dimText);
  // The wrap position is measured from the window's left edge, so the current cursor position is
  // added to get a text width of one column.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumn);
  ImGui::TextUnformatted(g_tutorials ? "Pick one and it runs live over the app, nothing locked. They also sit under "
                                       "Help > Tutorials, any time."
                                     : "Or click anywhere else and start drawing on the blank sheet that's already "
                                       "open.");
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::EndGroup();

  // Right column: recent projects or lessons.
  ImGui::SameLine(0.0f, 18.0f);
  ImGui::BeginGroup();
  DimLabel(g_tutorials ? "TUTORIALS" : "RECENT");
  ImGui::Spacing();
  // Room for six rows plus the padding above and below, so the well keeps its height whichever
  // list it shows and the card does not jump on a switch.
  const float rows = ImGui::GetTextLineHeightWithSpacing() * 6.0f + ImGui::GetStyle().WindowPadding.y * 2.0f;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, c.sunken);
  const ImGuiWindowFlags wellFlags = g_tutorials ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar;
  if (ImGui::BeginChild("##startwell", ImVec2(0.0f, rows), ImGuiChildFlags_Borders, wellFlags)) {
    if (g_tutorials)
      DrawLessonList(app, leave);
    else
      DrawRecentList(app, leave);
  }
  // EndChild is required even when BeginChild returns false, unlike EndPopup, so it stands outside
  // the condition.
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::EndGroup();

  // Closing waits until both groups and the child have ended, because CloseCurrentPopup has to run
  // while the card's own popup is current. g_opened stays true here; the next call finds shown
  // false and resets it along with g_tutorials, so a later showing begins on the recent projects.
  if (leave) {
    shown = false;
    ImGui::CloseCurrentPopup();
  }
  EndDialogCard();
  ImGui::EndPopup();
}

}  // namespace velmo
