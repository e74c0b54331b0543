#pragma once

namespace velmo::harness {

// --clipmasktest: clipped layers mask to the nearest unclipped layer below them.
int RunClipMaskTest();

}  // namespace velmo::harness
