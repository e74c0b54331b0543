#pragma once
// A film that has just been replaced can hold gigabytes of cel rasters; handing the memory back
// takes a good part of a second. The frame that shows the new film should not wait for it.

#include "model/document.h"

namespace velmo {

// Frees the film on a short-lived thread of its own (on the calling thread when no thread can be
// started). Nothing else may point into it: the film has already been replaced.
void FreeFilmInBackground(Document film);

}  // namespace velmo
