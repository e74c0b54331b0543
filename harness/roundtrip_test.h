#pragma once
#include <string>

namespace velmo::harness {

// --roundtrip [path]: the torture film saved, loaded back from the archive and from an unpacked
// folder and compared aspect by aspect; a project folder moved aside; unexposed cels purged.
int RunRoundTripTest(const std::string& path);

}  // namespace velmo::harness
