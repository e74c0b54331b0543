#include "ui/chrome_state_json.h"

#include <cstdio>

namespace velmo {

std::string ChromeStateJson(const UiState& s) {
  auto b = [](bool on) { return on ? "true" : "false"; };
  char text[512];
  std::snprintf(text, sizeof text,
                "\"timelineFold\": %s, \"transportLock\": %s, \"dimCanvas\": %s, \"sheetOverlay\": %s, "
                "\"scrubAudio\": %s, \"camFrame\": %s, \"timelineH\": %.0f, \"dockCollapsed\": [%s, %s], "
                "\"dockOrder\": \"%s\", \"dockSides\": \"%s\", \"dockShown\": \"%s\"",
                b(s.timelineFolded), b(s.transportLock), b(s.dim), b(s.sheet), b(s.scrubAudio), b(s.cameraFrame),
                double(s.timelineHeight), b(s.leftCollapsed), b(s.rightCollapsed), s.order.c_str(), s.sides.c_str(),
                s.shown.c_str());
  return text;
}

}  // namespace velmo
