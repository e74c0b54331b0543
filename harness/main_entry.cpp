/*
 * Takes an argument list to an exit code: it parses, stops with 2 on an unknown option, runs the
 * first matching console mode, or else starts the editor.
 */
#include "harness/main_entry.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_app.h"
#include "harness/modes.h"
#include "platform/console.h"
#include "platform/large_pages.h"
#if VELMO_GUI
#include "ui/interface_hooks.h"
#endif

namespace velmo {
namespace {
// A row without a second switch has a null altFlag, so null must be ruled out before Has sees it.
bool Same(const char* flag, const CommandLine& cl) { return flag != nullptr && cl.Has(flag); }
}  // namespace

int Main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return Main(args);
}

int Main(const std::vector<std::string>& args) {
  AttachParentConsole();
  UseLargePages();  // cels fill their buffers a few large pages at a time

  const CommandLine cl = ParseCommandLine(args, OptionAvailable);
  for (const std::string& note : cl.notes) std::printf("%s\n", note.c_str());

  // Tested before any mode, so an unknown option beside --help still ends in 2.
  if (!cl.unknownOption.empty()) {
    std::fprintf(stderr, "velmo: unknown option '%s'\n", cl.unknownOption.c_str());
    std::fprintf(stderr, "       'velmo --help' lists the options; a bare path opens a project.\n");
    return 2;
  }
  // Table order decides, not argument order: --mixtest --help prints the help, whose row comes
  // first.
  for (const Mode& mode : Modes())
    if (mode.run && (Same(mode.flag, cl) || Same(mode.altFlag, cl))) return mode.run(cl);

  RunAppOptions app;
  app.screenshot = cl.screenshot;
  app.screenshotPath = cl.screenshotPath;
  app.demo = cl.demo;
  app.bridge = cl.bridge;
  app.projectPath = cl.projectPath;
  app.width = cl.width;
  app.height = cl.height;
#if VELMO_GUI
  AttachInterface(app);
#endif
  return RunApp(app);
}

}  // namespace velmo
