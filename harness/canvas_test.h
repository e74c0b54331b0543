#pragma once

namespace velmo::harness {

// --canvastest: crop, pad and trim of the paper, undone and redone bit for bit, and the undo
// memory each resize holds.
int RunCanvasTest();

}  // namespace velmo::harness
