#pragma once
// The text tool's placement: while the text tool is active and placing, the text previewed at
// its anchor on the canvas with a cross on the anchor, and the "Text" window beside it holding
// the text box, the size slider and "Place" / "Cancel" (Esc cancels too, before anything behind the
// box takes the key: a running lesson ends only on the next Esc). The stamp itself is
// app/text_stamp.h's.

#include <imgui.h>

#include "editor/app_state.h"

namespace velmo {

// Where this pass drew the window's controls, in screen pixels; `shown` false when it drew none.
struct TextToolDialogItems {
  bool shown = false;
  ImVec2 textMin, textMax;
  ImVec2 placeMin, placeMax;
  ImVec2 cancelMin, cancelMax;
};

void TextToolDialog(AppState& app, TextToolDialogItems* items = nullptr);

}  // namespace velmo
