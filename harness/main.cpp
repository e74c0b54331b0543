#include "harness/main_entry.h"
#include "platform/program_arguments.h"

// The arguments are read as UTF-8 whatever the system's code page (on Windows from the wide
// command line), so a path in any script reaches the parser whole.
int main(int argc, char** argv) { return velmo::Main(velmo::ProgramArguments(argc, argv)); }
