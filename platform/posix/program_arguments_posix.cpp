#include "platform/program_arguments.h"

namespace velmo {

// Arguments arrive as the bytes the shell passed, UTF-8 on every system we run on.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv && argv[i] ? argv[i] : "");
  return args;
}

}  // namespace velmo
