#pragma once
// Splitting a wide command line into UTF-8 arguments, apart from reading the process's own
// line so it can be checked with any line.

#include <string>
#include <vector>

namespace velmo {

// Every argument of `commandLine` (the program's name first) as UTF-8, split by the system's
// rules for quotes and backslashes. Empty when the line cannot be split.
std::vector<std::string> SplitWideCommandLine(const wchar_t* commandLine);

}  // namespace velmo
