#pragma once
// The modal progress cards of the save and open jobs: a bar over the job's cel count (a moving
// bar and "working" while the count is not known) and a Cancel that the file-job action passes on.

#include "editor/app_requests.h"

namespace velmo {

// "Saving###save-progress" over file.saveCard.
void DrawSaveProgress(FileRequests& file);
// "Opening###load-progress" over file.openCard.
void DrawLoadProgress(FileRequests& file);

// The bar's fraction and overlay text: fraction -time and "working" while total < 1, else
// done / total and "%d / %d cels".
float ProgressFraction(const ProgressCard& card, double time, char* overlay, std::size_t capacity);

}  // namespace velmo
