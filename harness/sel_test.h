#pragma once

namespace velmo::harness {

// --seltest: growing, shrinking and feathering a selection keep a disc round, antialiased and
// its total coverage intact.
int RunSelTest();

}  // namespace velmo::harness
