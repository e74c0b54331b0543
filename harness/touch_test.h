#pragma once

namespace velmo::harness {

// --touchtest: finger panning, pinch zoom, twist rotation and taps on the canvas view.
int RunTouchTest();

}  // namespace velmo::harness
