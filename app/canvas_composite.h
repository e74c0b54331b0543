#pragma once
// The canvas image of the frame: the film's current frame composited on the processor, with the
// stroke in progress shown in place of the cel it draws on and the onion skin laid under it.
// Only what changed is recomposited: the whole canvas when the frame, the canvas size or the
// onion settings moved or a full redraw was asked for, else just the accumulated damage.

#include <cstdint>

#include "editor/app_state.h"
#include "model/image.h"
#include "model/pixel_rect.h"

namespace velmo {

class CompositorPool;

// What the composite remembers between frames.
struct CompositeMemory {
  std::int32_t frame = -1;     // film frame last composited; -1 forces a whole composite
  std::uint32_t onionKey = 0;  // the onion settings last composited
  Image frameImage;            // the frame alone, before the onion skin goes under it
};

struct CompositeResult {
  PixelRect rect;     // recomposited area, empty when nothing changed
  bool full = false;  // the whole canvas was recomposited
};

CompositeResult CompositeCanvas(AppState& app, CompositeMemory& memory, CompositorPool* pool);

// The current frame brought into the film: 0 .. frames - 1, 0 for an empty film.
std::int32_t ClampPlayhead(std::int32_t playhead, std::int32_t filmFrames);

}  // namespace velmo
