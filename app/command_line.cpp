/*
 * Reads the program's arguments into a CommandLine and prints the usage text, both from one table
 * of options. ParseCommandLine walks the arguments once; an option's OptionArg decides how many of
 * the arguments after it are consumed, and what no option claims becomes the project path or the
 * unknown option. The `available` filter works alike in both functions, so an option missing from
 * the usage is also unknown to the parser. Nothing is carried out here: the caller acts on the
 * flags, paths and notes it gets back.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "io/path_form.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"

namespace velmo {

// Kept in a named array: gcc 12 warns, wrongly, when this literal builds a string in place.
constexpr char kSizeNote[] = "--size wants WxH, e.g. --size 768x480 - ignoring";

namespace {

// Anything starting with '-' is taken for the next option, even a lone "-", so a file whose name
// starts with a dash has to be written as "./-name". An empty argument does count as a value.
bool TakesValue(const std::vector<std::string>& args, std::size_t next) {
  return next < args.size() && !(args[next].size() > 0 && args[next][0] == '-');
}

// Whether an argument names a project file by its ending (".velmo" in any case). Only the name
// decides: a project kept under another name, or a name ending in a separator, stays the picture's
// path, and the screenshot's writer refuses it by what stands there.
bool NamesAProject(const std::string& arg) { return HasExtension(arg, ".velmo"); }

// Reads a leading decimal integer like strtol does, saturated to 32 bits.
bool ReadInt(const char* s, const char** end, std::int32_t* out) {
  // errno needs no check: on overflow strtoll returns its largest or smallest value, which the
  // clamp brings into range, so 4000000000 reads as 2147483647. `end` is left at the first
  // character not read, where ParseSize looks for its 'x'.
  char* e = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &e, 10);
  // No digits were found; `out` and `end` stay as they were.
  if (e == s) return false;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *out = std::int32_t(v);
  *end = e;
  return true;
}

// For "768x480" the first read stops at the 'x' and the second starts just after it. Reading in
// base 10 matters: "0x10" is a width of 0 and a height of 10, not a hexadecimal number, and is
// refused.
bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
  const char* p = text.c_str();
  const char* end = nullptr;
  std::int32_t W = 0, H = 0;
  if (!ReadInt(p, &end, &W) || *end != 'x') return false;
  if (!ReadInt(end + 1, &end, &H)) return false;
  // Both sides must be at least 1; the 768x480 minimum from the usage is not applied here. The
  // outputs are written only after this check, so a refused size leaves the caller's width and
  // height alone.
  if (W < 1 || H < 1) return false;
  *w = W;
  *h = H;
  return true;
}

}  // namespace

// Built on the first call and kept for the whole run, so references and pointers to its rows stay
// valid. The order of the rows is the order in the usage, within each kind.
const std::vector<OptionSpec>& AllOptions() {
  using A = OptionArg;
  using C = CommandLine;
  using K = OptionKind;
  // A kOptional or kScreenshot row must name a target, because the parser writes through it
  // unchecked. kSize and kPack rows have none, as their cases fill fixed fields. Several rows
  // share exportFolder, so when more than one is given a folder, the last one stands.
  static const std::vector<OptionSpec> kOptions = {
      {"--demo", A::kNone, nullptr, K::kEditor, "", "open the demo film: two scenes, two drawings, a camera move, a tone"},
      {"--size", A::kSize, nullptr, K::kEditor, "WxH", "the window's size in logical pixels (at least 768x480)"},
      {"--screenshot", A::kScreenshot, &C::screenshotPath, K::kEditor, "[out.png]",
       "draw three frames, write the window to out.png (velmo_ui.png) and exit"},
      {"--bridge", A::kNone, nullptr, K::kEditor, "", "answer text commands on the bridge socket"},
      {"--help", A::kNone, nullptr, K::kConsole, "", "print this usage and exit"},
      {"-h", A::kNone, nullptr, K::kConsole, "", "the same as --help"},
      {"--version", A::kNone, nullptr, K::kConsole, "", "print the build line and exit"},
      {"--doctor", A::kNone, nullptr, K::kConsole, "",
       "print the start-up report and write it to velmo-doctor.txt in the data folder"},
      {"--pack", A::kPack, nullptr, K::kConsole, "folder [out.velmo]",
       "pack an unpacked project folder into one project file (folder.velmo)"},
      {"--seed", A::kNone, nullptr, K::kConsole, "", "install the built-in brushes into the data folder"},
      {"--headless", A::kNone, nullptr, K::kConsole, "",
       "build a small film, ask for its in-between and print it frame by frame"},
      {"--selftest", A::kNone, nullptr, K::kSelfTest, "", "the stroke engine against its golden strokes"},
      {"--selftest-record", A::kNone, nullptr, K::kSelfTest, "", "print a new table of golden strokes"},
      {"--pentest", A::kOptional, &C::pentestOut, K::kSelfTest, "[out.png]", "write the pen bands (pentest.png)"},
      {"--structtest", A::kNone, nullptr, K::kSelfTest, "", "undo of cuts, scenes, layer order and camera eases"},
      {"--canvastest", A::kNone, nullptr, K::kSelfTest, "", "crop, pad and trim of the paper, undone and redone"},
      {"--autosavetest", A::kNone, nullptr, K::kSelfTest, "", "the autosave writer, in a folder of its own"},
      {"--tracetest", A::kNone, nullptr, K::kSelfTest, "", "lifting the ink of a scanned drawing"},
      {"--filltest", A::kNone, nullptr, K::kSelfTest, "", "the bucket fill and its gap closing"},
      {"--seltest", A::kNone, nullptr, K::kSelfTest, "", "growing, shrinking and feathering a selection"},
      {"--vbrushtest", A::kNone, nullptr, K::kSelfTest, "", "brush packs and re-seeding the built-in brushes"},
      {"--indextest", A::kNone, nullptr, K::kSelfTest, "", "swatch ids: look-up, stamp, fill, undo"},
      {"--recolortest", A::kNone, nullptr, K::kSelfTest, "", "tagged pixels shown in their swatch's colour"},
      {"--fxindextest", A::kNone, nullptr, K::kSelfTest, "", "effects on swatch-linked cels"},
      {"--alphalocktest", A::kNone, nullptr, K::kSelfTest, "", "alpha lock in strokes and fills"},
      {"--blendtest", A::kNone, nullptr, K::kSelfTest, "", "the layer blend modes and their storage"},
      {"--clipmasktest", A::kNone, nullptr, K::kSelfTest, "", "clipped layers"},
      {"--layeropstest", A::kNone, nullptr, K::kSelfTest, "", "duplicate, merge down, groups"},
      {"--touchtest", A::kNone, nullptr, K::kSelfTest, "", "finger pan, pinch, twist and taps"},
      {"--penlinktest", A::kNone, nullptr, K::kSelfTest, "", "the pen's strokes tagged with its swatch"},
      {"--penlinkexport", A::kOptional, &C::exportFolder, K::kSelfTest, "[folder]",
       "swatch-tagged strokes exported and recoloured (export_test)"},
      {"--recolorexport", A::kOptional, &C::exportFolder, K::kSelfTest, "[folder]",
       "an indexed fill exported in its swatch's colour (export_test)"},
      {"--palettefile", A::kOptional, &C::exportFolder, K::kSelfTest, "[folder]", "palette files (export_test)"},
      {"--mixtest", A::kNone, nullptr, K::kSelfTest, "", "the sound mixer and its edge fade"},
      {"--mp3test", A::kOptional, &C::mp3Out, K::kSelfTest, "[out.pcm]", "the MP3 decoder; with a path, its samples"},
      {"--cowtest", A::kNone, nullptr, K::kSelfTest, "", "copy-on-write of shared drawings"},
      {"--lineworktest", A::kNone, nullptr, K::kSelfTest, "", "a cel's linework record"},
      {"--tweentest", A::kNone, nullptr, K::kSelfTest, "", "the stroke in-between and Tween"},
      {"--cliptest", A::kNone, nullptr, K::kSelfTest, "", "the frame clipboard"},
      {"--retimetest", A::kNone, nullptr, K::kSelfTest, "", "retiming on ones, twos and threes"},
      {"--roundtrip", A::kOptional, &C::roundtripPath, K::kSelfTest, "[path]",
       "the torture film saved, loaded back and compared (roundtrip.velmo)"},
      {"--plugin-test", A::kOptional, &C::pluginFolder, K::kSelfTest, "[folder]",
       "the test effects in a plugins folder (the program's own)"},
      {"--ai-test", A::kNone, nullptr, K::kSelfTest, "", "the AI back ends"},
      {"--export", A::kOptional, &C::exportFolder, K::kSelfTest, "[folder]", "the whole export path (export_test)"},
      {"--keymaptest", A::kNone, nullptr, K::kSelfTest, "", "the keymap, driven by synthetic keys"},
  };
  return kOptions;
}

std::string UsageText(const std::function<bool(std::string_view)>& available) {
  struct Heading {
    OptionKind kind;
    const char* title;
  };
  constexpr Heading kHeadings[] = {
      {OptionKind::kEditor, "The editor:"},
      {OptionKind::kConsole, "Console modes (each does its work and exits):"},
      {OptionKind::kSelfTest, "Self-tests, for developers (each checks one part of the program and exits):"},
  };
  std::string text = "usage: velmo [option...] [project]\n";
  text += "  project  a .velmo file or an unpacked project folder to open; without one, a new film\n";
  // Measured over all options, even those `available` hides, so the descriptions start in the same
  // column in every build. The longest head is "--pack folder [out.velmo]" with 25 characters.
  std::size_t width = 0;
  for (const OptionSpec& o : AllOptions())
    width = std::max(width, std::strlen(o.name) + (o.value[0] ? 1 + std::strlen(o.value) : 0));
  for (const Heading& h : kHeadings) {
    std::string lines;
    for (const OptionSpec& o : AllOptions()) {
      // An empty `available` means that every option is offered.
      if (o.kind != h.kind || (available && !available(o.name))) continue;
      std::string head = o.name;
      if (o.value[0]) head += std::string(" ") + o.value;
      // The padding brings each head to width + 2: with a width of 25, "--demo" gets 21 spaces. No
      // head is longer than the width, so the unsigned subtraction cannot wrap.
      lines += "  " + head + std::string(width + 2 - head.size(), ' ') + o.what + "\n";
    }
    // A heading is printed only when at least one of its options is.
    if (!lines.empty()) text += std::string("\n") + h.title + "\n" + lines;
  }
  return text;
}

// Expects the arguments without the program's own name, which would otherwise be taken as the
// project path. No input makes it fail: a bad size ends up in `notes` and the first unknown option
// in `unknownOption`, for the caller to judge.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::function<bool(std::string_view)>& available) {
  CommandLine cl;
  const auto& options = AllOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionSpec* option = nullptr;
    for (const OptionSpec& o : options) {
      // The whole argument must match, so "--size=800x600" is not --size but an unknown option.
      if (arg == o.name) {
        option = &o;
        break;
      }
    }
    // Dropped before its flag is set. Its value is not consumed either, and is then read as an
    // argument of its own.
    if (option && available && !available(option->name)) option = nullptr;
    if (!option) {
      if (!arg.empty() && arg[0] == '-') {
        // Only the first unknown option is kept, and likewise the first project path; later ones
        // are passed over.
        if (cl.unknownOption.empty()) cl.unknownOption = arg;
      } else if (cl.projectPath.empty()) {
        cl.projectPath = arg;
      }
      continue;
    }
    cl.flags.insert(option->name);
    const std::string name = option->name;
    if (name == "--screenshot") cl.screenshot = true;
    if (name == "--demo") cl.demo = true;
    if (name == "--bridge") cl.bridge = true;
    if (name == "--selftest-record") cl.selftestRecord = true;

    switch (option->arg) {
      case OptionArg::kNone:
        break;
      case OptionArg::kOptional:
        // The increment steps past the value, so the loop does not meet it again as a project
        // path. Without a value the target keeps what it had, and the flag alone tells that the
        // option was given.
        if (TakesValue(args, i + 1)) cl.*(option->target) = args[++i];
        break;
      case OptionArg::kScreenshot:
        // In "--screenshot film.velmo" the name is left for the next turn of the loop, which makes
        // it the project to open; in "--screenshot out.png film.velmo" both find their place.
        if (TakesValue(args, i + 1) && !NamesAProject(args[i + 1])) cl.*(option->target) = args[++i];
        break;
      case OptionArg::kSize:
        // The next argument is consumed only if it reads as a size. With "--size --demo" a note is
        // added and --demo still takes effect on the next turn.
        if (i + 1 < args.size() && ParseSize(args[i + 1], &cl.width, &cl.height)) {
          ++i;
        } else {
          cl.notes.emplace_back(kSizeNote);
        }
        break;
      case OptionArg::kPack:
        if (TakesValue(args, i + 1)) {
          cl.packFolder = args[++i];
          // The output is looked for only after a folder was found: "--pack a b" packs a into b,
          // while "--pack a --seed" leaves packOut unset.
          if (TakesValue(args, i + 1)) cl.packOut = args[++i];
        }
        break;
    }
  }
  // Decided after the loop because the project may stand after --screenshot. Without a project the
  // picture shows the demo film, as if --demo had been given, though `flags` does not list it.
  if (cl.screenshot && cl.projectPath.empty()) cl.demo = true;
  return cl;
}

}  // namespace velmo
