#pragma once
// What the bridge's "chrome" object tells about the start screen and the controls on screen:
// whether the start screen shows, and where every control of the latest frame was drawn (the
// chrome's, the cards', the lesson card's and every dialog's and progress card's), so a script
// can click them.

#include <string>

namespace velmo {

// `"startScreen": true|false, "controls": { "<name>": [x, y, w, h], ... }, "covered": { "<name>":
// "<dialog id>", ... }` (members only, no braces). "controls" holds every control registered as
// shown in the named-rect registry in the latest frame (ui/ui_rect_registry.h), sorted by name:
// where it was drawn. "covered" names those of them a modal dialog in front keeps the clicks from,
// with that dialog's id: a control listed there is seen but does nothing when pressed.
std::string StartAndLessonStateJson();

}  // namespace velmo
