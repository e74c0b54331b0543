#pragma once
// What the bridge's "chrome" object tells about the start screen, the running lesson's card and
// the palette card: whether the start screen shows, and where their controls were drawn, so a
// script can click them.

#include <string>

namespace velmo {

// `"startScreen": true|false, "controls": { "<name>": [x, y, w, h], ... }` (members only, no
// braces) over the controls of the start screen, the lesson card, the palette card, the toolbar
// and the timeline header drawn in the last frame.
std::string StartAndLessonStateJson();

}  // namespace velmo
