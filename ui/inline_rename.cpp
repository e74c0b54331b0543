/*
 * Keeps a single rename in one static record that is started by one call and then drawn each frame
 * until Enter, loss of focus or a cancel ends it. Since there is only one record, starting a
 * second rename replaces the first without committing it.
 */
#include "ui/inline_rename.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "app/gui/fresh_text_field.h"
#include "editor/utf8_cut.h"

namespace velmo {
namespace {

struct RenameState {
  std::int32_t kind = kRenameNone;
  std::int32_t index = -1;
  bool wantFocus = false;
  std::int32_t idleDraws = 0;  // draws without the field taking the keyboard
  char text[kRenameTextBytes] = {};
};
RenameState g_rename;

}  // namespace

void BeginInlineRename(std::int32_t kind, std::int32_t index, const char* text) {
  g_rename.kind = kind;
  g_rename.index = index;
  g_rename.wantFocus = true;
  g_rename.idleDraws = 0;
  const std::string cut = CutUtf8(text ? text : "", kRenameTextBytes - 1);
  // The extra byte is the terminator: 63 bytes of text at most, plus one, fill the 64-byte field
  // exactly.
  std::memcpy(g_rename.text, cut.c_str(), cut.size() + 1);
}

bool InlineRenameActive(std::int32_t kind, std::int32_t index) {
  return g_rename.kind != kRenameNone && g_rename.kind == kind && g_rename.index == index;
}

std::int32_t InlineRenameKind() { return g_rename.kind; }
std::int32_t InlineRenameIndex() { return g_rename.index; }
const char* InlineRenameText() { return g_rename.text; }

void CancelInlineRename() {
  g_rename.kind = kRenameNone;
  g_rename.index = -1;
  g_rename.wantFocus = false;
}

bool DrawInlineRename(const char* id, float x, float y, float width) {
  if (g_rename.kind == kRenameNone) return false;
  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::SetNextItemWidth(width);
  const bool focusing = g_rename.wantFocus;
  if (focusing) {
    ForgetIdleTextEdit();
    ImGui::SetKeyboardFocusHere();
  }
  g_rename.wantFocus = false;
  const bool entered = ImGui::InputText(id, g_rename.text, sizeof g_rename.text,
                                        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
  // Ignored on the draw that asks for the focus, so a field deactivated at that moment does not
  // end the new rename.
  const bool left = !focusing && ImGui::IsItemDeactivated();
  if (!entered && !left) {
    // A field that never took the keyboard (another click won it) is dropped unchanged.
    g_rename.idleDraws = ImGui::IsItemActive() ? 0 : g_rename.idleDraws + 1;
    // The third idle draw in a row cancels; one active draw sets the count back to 0.
    if (g_rename.idleDraws > 2) CancelInlineRename();
    return false;
  }
  // Resets kind and index but leaves the text, so a caller that needs the target must read it
  // before this draw.
  CancelInlineRename();
  return g_rename.text[0] != '\0';
}

}  // namespace velmo
