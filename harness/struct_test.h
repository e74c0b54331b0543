#pragma once

namespace velmo::harness {

// --structtest: undo of structural edits (cuts, scenes, layer order, camera eases) and the
// history's memory ceiling.
int RunStructTest();

}  // namespace velmo::harness
