#pragma once

namespace velmo::harness {

// --cliptest: copying, cutting and pasting blocks of exposures through the frame clipboard.
int RunClipTest();

}  // namespace velmo::harness
