#pragma once

namespace velmo::harness {

// --layeropstest: duplicate, merge down, group visibility and dissolve, group moves, empty-group sweeps.
int RunLayerOpsTest();

}  // namespace velmo::harness
