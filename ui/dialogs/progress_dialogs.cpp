/*
 * Draws the modal progress cards for saving, opening and importing, all through DrawJobProgress,
 * which varies by title, message and unit. The job's counts come in from its card, and a click on
 * Cancel goes out as a flag on the same card for the job's owner to act on.
 */
#include "ui/dialogs/progress_dialogs.h"

#include <imgui.h>

#include <cstdio>

#include "ui/dialogs/dialog_frame.h"

namespace velmo {
namespace {

void DrawJobProgress(ProgressCard& card, const char* windowName, const char* what, const char* units = "cels") {
  // The card's flag belongs to the file-job action: the dialog reads it and never clears it.
  bool running = card.shown;
  if (!BeginDialog(running, windowName, 300.0f, 0.0f, ImGuiWindowFlags_NoTitleBar)) return;
  ImGui::TextUnformatted(what);
  char overlay[64];
  const float fraction = ProgressFraction(card, ImGui::GetTime(), overlay, sizeof overlay, units);
  ImGui::ProgressBar(fraction, ImVec2(-1.0f, 0.0f), overlay);
  if (DialogButton("Cancel")) card.cancelClicked = true;
  EndDialog();
}

}  // namespace

float ProgressFraction(const ProgressCard& card, double time, char* overlay, std::size_t capacity,
                       const char* units) {
  // Leaving early here also keeps the division below from dividing by zero. With done 3 and total
  // 12 the text is "3 / 12 cels" and the fraction 0.25.
  if (card.total < 1) {
    std::snprintf(overlay, capacity, "working");
    return -float(time);  // a negative fraction makes ImGui draw the moving bar
  }
  std::snprintf(overlay, capacity, "%d / %d %s", int(card.done), int(card.total), units);
  return float(card.done) / float(card.total);
}

void DrawSaveProgress(FileRequests& file) { DrawJobProgress(file.saveCard, "Saving###save-progress", "Saving..."); }

void DrawLoadProgress(FileRequests& file) {
  // ImGui takes a window's identity from the part after ###, so both titles name the same window.
  if (file.openCardRestores) DrawJobProgress(file.openCard, "Restoring###load-progress", "Restoring recovered work...");
  else DrawJobProgress(file.openCard, "Opening###load-progress", "Opening...");
}

void DrawImportProgress(ImportRequests& imports) {
  if (imports.sequenceCardGif)
    DrawJobProgress(imports.sequenceCard, "Importing###import-progress", "Reading the GIF...", "frames");
  else
    DrawJobProgress(imports.sequenceCard, "Importing###import-progress", "Reading the pictures...", "pictures");
}

}  // namespace velmo
