#pragma once
// The colour-model file actions: the film's palette to and from .vpal files. Import Color Model
// replaces the whole palette, Import Group adds a file's swatches as a new group (new ids),
// Export Color Model writes the palette and Export Group one group as a model of its own.
// Each import is one undo step; a file that cannot be read changes nothing.
// Per frame on the UI thread; results are "[app] " lines on standard output.

#include <string>
#include <vector>

#include "model/palette.h"
#include "platform/file_dialogs.h"

namespace velmo {

struct AppState;

const std::vector<DialogFilter>& ColorModelFileFilter();

// The palette's name, or the film's name when it is empty or still "Palette".
std::string ColorModelFileName(const Palette& palette, const std::string& documentName);
// A palette named after group `group` holding copies of its swatches (ids kept) in its first group.
Palette GroupAsColorModel(const Palette& palette, std::int32_t group);
// The film's palette with `loaded`'s swatches appended as a new group (new ids); the group is
// named after `loaded`, or "Imported" when its name is empty or "Palette".
Palette WithImportedGroup(const Palette& palette, const Palette& loaded);

// The per-frame colour-model action; `window` owns the file dialogs.
void HandleColorModelRequests(AppState& app, void* window);

}  // namespace velmo
