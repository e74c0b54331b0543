#include <windows.h>

#include <shellapi.h>

#include "platform/program_arguments.h"
#include "platform/win32/utf8.h"
#include "platform/win32/wide_command_line.h"

namespace velmo {

std::vector<std::string> SplitWideCommandLine(const wchar_t* commandLine) {
  std::vector<std::string> args;
  if (commandLine == nullptr) return args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(commandLine, &count);
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(NarrowToUtf8(wide[i] ? std::wstring(wide[i]) : std::wstring()));
  LocalFree(wide);
  return args;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> all = SplitWideCommandLine(GetCommandLineW());
  if (all.empty()) {
    // The system could not split its own line: the narrow argv is all there is.
    for (int i = 1; i < argc; ++i) all.emplace_back(argv && argv[i] ? argv[i] : "");
    return all;
  }
  all.erase(all.begin());  // the program's own name
  return all;
}

}  // namespace velmo
