#pragma once

namespace velmo::harness {

// --tracetest: finding the paper of a scanned drawing and lifting its ink into transparent,
// premultiplied line art, with and without a selection clip.
int RunTraceTest();

}  // namespace velmo::harness
