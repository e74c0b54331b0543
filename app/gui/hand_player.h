#pragma once
// Plays the bridge's hand steps into the running editor, one step per frame: the interface
// library gets the mouse, wheel, keys and typed characters, and presses, moves and releases of
// the left button also become mouse PointerEvents at full pressure, so a drag over the canvas
// draws the stroke a hand would.

#include <cstdint>
#include <string>

#include "app/frame_context.h"
#include "app/hand_steps.h"

namespace velmo {

// Plays at most one step before the frame. While a save, open or export job reads the film,
// a press, key or typing waits unless a modal card is in front (see HandStepWaitsForJob).
void PlayHandStep(FrameContext& ctx, HandQueue& hand);

// The interface library's named key called `name`, compared without regard to ASCII case; -1.
std::int32_t HandKeyByName(const std::string& name);

}  // namespace velmo
