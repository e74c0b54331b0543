#pragma once

namespace velmo {

// The program: attaches to the parent console, parses every argument, runs one mode.
int Main(int argc, char** argv);

}  // namespace velmo
