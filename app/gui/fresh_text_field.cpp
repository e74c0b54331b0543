#include "app/gui/fresh_text_field.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace velmo {

void ForgetIdleTextEdit() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return;
  // An id no field has: the next field entered starts a new state (and an empty undo stack).
  if (g->InputTextState.ID != 0 && g->InputTextState.ID != g->ActiveId) g->InputTextState.ID = 0;
}

}  // namespace velmo
