#pragma once
// The text tool's stamp: the typed text, rasterised at the tool's size with its first line's top
// at the anchor, laid into the cel at the playhead as ink of the tool's colour, one undo step
// "Text". Plain functions over the application state, so tests drive them without a window;
// the Text window (app/gui/text_tool_dialog.h) only calls them.

#include "editor/app_state.h"
#include "paint/text_font.h"

namespace velmo {

enum class TextStampResult {
  kStamped,   // one undo step "Text"
  kNothing,   // no text, nothing inked inside the cel, or no cel to draw on: no step
  kLocked,    // the active layer is locked (its notice is armed)
  kLinework,  // the active layer holds linework, which text cannot go into (its notice is armed)
  kNoFont,    // no font could be found
  kBusy,      // a save, open or export job is reading the film
};

// Stamps with `font` (null: no font). k = selection value x coverage / 255 per pixel, then
// c = (colour x k + (255 - k) x c + 127) / 255 and a = (255 x k + (255 - k) x a + 127) / 255.
// Pixels that change lose their swatch id, as imported pixels do.
TextStampResult StampTextWithFont(AppState& app, const TextFont* font);
// StampTextWithFont with the process-wide font of the text tool.
TextStampResult StampText(AppState& app);

// "Place": stamps, then ends placing and clears the text, whatever the stamp answered.
void PlaceText(AppState& app);
// "Cancel": ends placing; the text stays for the next placement.
void CancelText(AppState& app);

}  // namespace velmo
