#pragma once
#include <string>

namespace velmo {

// The program's build number: shown in the title, compared with the "whatsnew.build" preference
// and used in bug-report names.
inline constexpr int kBuildNumber = 348;

// "Velmo BETA RELEASE - build 348"
std::string ProductTitle();
// ProductTitle() + " (" + 7-hex-digit source revision + ")"
std::string BuildId();

}  // namespace velmo
