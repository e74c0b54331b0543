#pragma once
// The dope sheet as the timeline tests drive it: the strip at (0, 300), 800 x 300, played one
// synthetic pointer event per frame through the private interface context, and holds put
// straight into the film.

#include <imgui.h>

#include <cstdint>

#include "editor/app_state.h"
#include "tests/ui/ui_test_support.h"
#include "ui/timeline.h"

namespace velmo::test {

inline constexpr float kSheetTop = 300.0f;
inline constexpr float kSheetRow0 = kSheetTop + 24 + 14 + 22;  // first row: the top layer
inline constexpr float kSheetCells = 148.0f;                   // where the first cell starts

// One frame of the sheet with the pointer at (x, y); `button` pressed or released when given.
inline void SheetStep(AppState& app, float x, float y, int button = -1, bool down = false) {
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(x, y);
  if (button >= 0) io.AddMouseButtonEvent(button, down);
  Frame([&] { DrawTimeline(app, 0, kSheetTop, 800, 300); });
}

// A new cel exposed on `layer` of cut 0 over frames [from, to); its id.
inline std::uint32_t PutHold(AppState& app, std::int32_t layer, std::int32_t from, std::int32_t to) {
  Document& doc = app.editor.document;
  Cel* cel = doc.NewCel("k");
  for (std::int32_t f = from; f < to; ++f) doc.CutAt(0)->Track(layer)->Expose(f, cel->id);
  return cel->id;
}

}  // namespace velmo::test
