#pragma once
// The program's arguments as UTF-8, whatever the system's code page: on Windows they are read
// from the wide command line, because the narrow argv has already lost every character outside
// the ANSI code page (a Cyrillic or CJK path arrives as question marks).

#include <string>
#include <vector>

namespace velmo {

// The arguments after the program's own name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace velmo
