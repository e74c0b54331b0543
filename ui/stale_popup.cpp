/*
 * Begins the named popup with no content, just to reach a point where CloseCurrentPopup applies to
 * it.
 */
#include "ui/stale_popup.h"

#include <imgui.h>

namespace velmo {

void CloseStalePopup(const char* windowName, bool modal) {
  if (!ImGui::IsPopupOpen(windowName)) return;
  const bool began = modal ? ImGui::BeginPopupModal(windowName, nullptr, ImGuiWindowFlags_NoSavedSettings)
                           : ImGui::BeginPopup(windowName);
  // EndPopup may be called only after a begin that returned true.
  if (!began) return;
  ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace velmo
