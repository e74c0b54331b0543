#pragma once

namespace velmo::harness {

// --retimetest: retiming a layer on ones/twos/threes and filling the gap behind a new drawing.
int RunRetimeTest();

}  // namespace velmo::harness
