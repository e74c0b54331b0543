#pragma once

#include <string>
#include <vector>

namespace velmo {

// The program: attaches to the parent console, parses every argument, runs one mode.
int Main(int argc, char** argv);
// The same over arguments already read as UTF-8 (the program's name not among them).
int Main(const std::vector<std::string>& args);

}  // namespace velmo
