#pragma once
// What the bridge's "chrome" object tells about the start screen and the controls on screen:
// whether the start screen shows, and where every control of the latest frame was drawn (the
// chrome's, the cards', the lesson card's and every dialog's and progress card's), so a script
// can click them.

#include <string>

namespace velmo {

// `"startScreen": true|false, "controls": { "<name>": [x, y, w, h], ... }` (members only, no
// braces) over every control registered as shown in the named-rect registry in the latest frame
// (ui/ui_rect_registry.h), sorted by name.
std::string StartAndLessonStateJson();

}  // namespace velmo
