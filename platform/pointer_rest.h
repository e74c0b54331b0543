#pragma once
// A pointer resting over the window is no input. Systems report it all the same: a mouse move to
// the place the pointer already was (wine posts one after the window's contents change, Windows
// after a window is shown or moved under it), a pen hovering still in range. Each such report
// taken as an event would draw frames, and under wine the frames brought the next report: the
// editor drew all the while the pointer rested over it. The windows drop a report that repeats
// the last one (the same place, the same buttons), counting and drawing nothing for it.

#include <cstdint>

namespace velmo {

// What a pointer report says: where (in the window's own units) and which buttons or flags are
// down (whatever the system packs with the position; any change is news).
struct PointerReport {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint64_t buttons = 0;
};

class PointerRest {
 public:
  // True when the report says nothing the last one taken did not: no frame is due for it. The
  // first report after a Forget is always news.
  bool Repeats(const PointerReport& report) const {
    return known_ && report.x == last_.x && report.y == last_.y && report.buttons == last_.buttons;
  }
  // A report taken: the next ones are judged against it.
  void Take(const PointerReport& report) {
    last_ = report;
    known_ = true;
  }
  // The pointer left the window, or the window lost the pointer or the focus: wherever it comes
  // back, the interface must hear of it.
  void Forget() { known_ = false; }

 private:
  PointerReport last_;
  bool known_ = false;
};

}  // namespace velmo
