#pragma once

namespace velmo::harness {

// --alphalocktest: alpha lock in the stroke engine, the atop paint mode and the fill: ink changes colour, coverage never changes.
int RunAlphaLockTest();

}  // namespace velmo::harness
