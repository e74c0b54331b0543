#pragma once

namespace velmo::harness {

// --cowtest: copy-on-write of drawings that several frames share.
int RunCowTest();

}  // namespace velmo::harness
