#pragma once
// The command line, parsed in one pass before any mode runs.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct CommandLine {
  std::set<std::string, std::less<>> flags;  // every option seen, by its switch
  bool screenshot = false;
  std::string screenshotPath = "velmo_ui.png";
  std::int32_t width = 1600;
  std::int32_t height = 1000;
  bool demo = false;
  bool bridge = false;
  std::string projectPath;     // empty: none
  std::string unknownOption;   // the first one; empty: none
  std::string mp3Out;          // empty: none
  std::string pentestOut;      // empty: none
  std::string roundtripPath;     // empty: a folder of its own
  std::string exportFolder = "export_test";  // shared by the four export-folder switches
  std::string packFolder;      // empty: none
  std::string packOut;         // empty: none
  std::string pluginFolder;    // a plugins folder for --plugin-test; empty: the program's own
  bool selftestRecord = false;
  std::vector<std::string> notes;  // lines the parse printed on standard output

  bool Has(std::string_view flag) const { return flags.find(flag) != flags.end(); }
};

enum class OptionArg {
  kNone,
  kOptional,    // taken when the next argument exists and does not begin with '-'
  kScreenshot,  // optional, but an argument ending in ".velmo" stays a bare path
  kSize,        // "WxH", consumed only when well formed
  kPack,        // optional folder, then optional output
};

// Where an option's line stands in the usage.
enum class OptionKind {
  kEditor,    // starts the editor, or shapes how it starts
  kConsole,   // a console mode: does its work and exits
  kSelfTest,  // a self-test of one part of the program, for its developers
};

struct OptionSpec {
  const char* name;
  OptionArg arg;
  std::string CommandLine::*target;  // where an optional argument goes, or null
  OptionKind kind;
  const char* value;  // the argument as the usage shows it ("[folder]"), "" when none
  const char* what;   // what the option does, for its one line in the usage
};

// Every option of the program, in the order the usage lists them. The parser and the usage both
// read this table, so an option cannot be accepted without its line in the usage.
const std::vector<OptionSpec>& AllOptions();

// The usage `--help` prints: a line for each option `available` offers, under its kind's heading.
std::string UsageText(const std::function<bool(std::string_view)>& available);

// Parses argv[1..]. `available` says whether this build offers an option; an option it refuses
// is handled like any other unknown option.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::function<bool(std::string_view)>& available);

}  // namespace velmo
