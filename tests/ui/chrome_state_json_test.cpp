#include "ui/chrome_state_json.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ChromeStateJson, EveryMemberInTheBridgeOrder) {
  UiState s;
  s.timelineFolded = true;
  s.dim = true;
  s.cameraFrame = true;
  s.timelineHeight = 225.4f;
  s.rightCollapsed = true;
  s.order = "color,palette,values,tools,brush,scenes,camera";
  s.sides = "L,L,L,L,L,R,R";
  s.shown = "1,1,1,1,0,1,1";
  EXPECT_EQ(ChromeStateJson(s),
            "\"timelineFold\": true, \"transportLock\": false, \"dimCanvas\": true, \"sheetOverlay\": false, "
            "\"scrubAudio\": false, \"camFrame\": true, \"timelineH\": 225, \"dockCollapsed\": [false, true], "
            "\"dockOrder\": \"color,palette,values,tools,brush,scenes,camera\", \"dockSides\": \"L,L,L,L,L,R,R\", "
            "\"dockShown\": \"1,1,1,1,0,1,1\"");
}

}  // namespace
}  // namespace velmo
