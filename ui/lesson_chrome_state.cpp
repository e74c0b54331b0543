#include "ui/lesson_chrome_state.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/json.h"
#include "ui/start_screen.h"
#include "ui/ui_rect_registry.h"

namespace velmo {

std::string StartAndLessonStateJson() {
  std::string out = std::string("\"startScreen\": ") + (StartScreenShowing() ? "true" : "false") + ", \"controls\": {";
  std::string covered = ", \"covered\": {";
  bool first = true, firstCovered = true;
  // Every control drawn and shown in the latest frame: a list of names known beforehand left out
  // whatever it did not name (a progress card's Cancel), and a walk could not find it.
  for (const std::string& name : ShownUiRectNames()) {
    UiPoint a, b;
    if (!LookUpUiRect(name, a, b)) continue;
    char rect[96];
    std::snprintf(rect, sizeof rect, ": [%.0f, %.0f, %.0f, %.0f]", double(a.x), double(a.y), double(b.x - a.x),
                  double(b.y - a.y));
    out += (first ? " " : ", ") + JsonQuoted(name) + rect;
    first = false;
    // Kept in "controls" too: walks and lessons read where a control stands while a dialog is up.
    if (const std::string front = UiRectCoveringDialog(name); !front.empty()) {
      covered += (firstCovered ? " " : ", ") + JsonQuoted(name) + ": " + JsonQuoted(front);
      firstCovered = false;
    }
  }
  out += first ? "}" : " }";
  return out + covered + (firstCovered ? "}" : " }");
}

}  // namespace velmo
