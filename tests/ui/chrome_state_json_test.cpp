#include "ui/chrome_state_json.h"

#include <gtest/gtest.h>

#include <vector>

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

// The notice and the question in front, each in the words it shows: a later one of a kind stands
// in front of an earlier one, a dialog that is neither is left out, the paragraphs are joined by
// a line feed, and quotes and line feeds in a file's name come out escaped.
TEST(ChromeStateJson, TheNoticeAndTheQuestionInFrontInTheirOwnWords) {
  const DialogWords unsaved{"quit-dialog", "Unsaved Changes", {"Save changes before quitting?", "Anything lost."},
                            {"Save", "Don't Save", "Cancel"}, DialogRole::kQuestion};
  const DialogWords changed{"changed-on-disk", "Save", {"my \"film\".velmo was changed.", "Overwrite replaces it."},
                            {"Overwrite", "Save As...", "Cancel"}, DialogRole::kQuestion};
  const DialogWords notice{"import-notice", "Open", {"Couldn't open a\nb.velmo."}, {"OK"}, DialogRole::kNotice};
  const DialogWords form{"canvas-size", "Canvas Size", {"Anchor"}, {"Resize", "Cancel"}, DialogRole::kOther};
  const struct {
    const char* what;
    std::vector<DialogWords> shown;
    const char* json;
  } cases[] = {
      {"nothing shows", {}, "\"notice\": null, \"question\": null"},
      {"a form alone", {form}, "\"notice\": null, \"question\": null"},
      {"a question over another, a form over both",
       {unsaved, changed, form},
       "\"notice\": null, \"question\": { \"id\": \"changed-on-disk\", \"title\": \"Save\", "
       "\"text\": \"my \\\"film\\\".velmo was changed.\\nOverwrite replaces it.\", "
       "\"buttons\": [\"Overwrite\", \"Save As...\", \"Cancel\"] }"},
      {"a notice over a question",
       {unsaved, notice},
       "\"notice\": { \"id\": \"import-notice\", \"title\": \"Open\", \"text\": \"Couldn't open a\\nb.velmo.\", "
       "\"buttons\": [\"OK\"] }, \"question\": { \"id\": \"quit-dialog\", \"title\": \"Unsaved Changes\", "
       "\"text\": \"Save changes before quitting?\\nAnything lost.\", \"buttons\": [\"Save\", \"Don't Save\", "
       "\"Cancel\"] }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NoticeAndQuestionJson(c.shown), c.json);
  }
}

}  // namespace
}  // namespace velmo
