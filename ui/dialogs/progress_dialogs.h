#pragma once
// The modal progress cards of the save and open jobs and of an image-sequence import: a bar over
// the job's count of cels or pictures (a moving bar and "working" while the count is not known)
// and a Cancel that the action running the job passes on.

#include "editor/app_requests.h"

namespace velmo {

// "Saving###save-progress" over file.saveCard.
void DrawSaveProgress(FileRequests& file);
// "Opening###load-progress" over file.openCard.
void DrawLoadProgress(FileRequests& file);
// "Importing###import-progress" over imports.sequenceCard.
void DrawImportProgress(ImportRequests& imports);

// The bar's fraction and overlay text: fraction -time and "working" while total < 1, else
// done / total and "%d / %d <units>".
float ProgressFraction(const ProgressCard& card, double time, char* overlay, std::size_t capacity,
                       const char* units = "cels");

}  // namespace velmo
