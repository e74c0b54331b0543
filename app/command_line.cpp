#include "app/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace velmo {

// Kept in a named array: gcc 12 warns, wrongly, when this literal builds a string in place.
constexpr char kSizeNote[] = "--size wants WxH, e.g. --size 768x480 - ignoring";

namespace {

bool TakesValue(const std::vector<std::string>& args, std::size_t next) {
  return next < args.size() && !(args[next].size() > 0 && args[next][0] == '-');
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Reads a leading decimal integer like strtol does, saturated to 32 bits.
bool ReadInt(const char* s, const char** end, std::int32_t* out) {
  char* e = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &e, 10);
  if (e == s) return false;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *out = std::int32_t(v);
  *end = e;
  return true;
}

bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
  const char* p = text.c_str();
  const char* end = nullptr;
  std::int32_t W = 0, H = 0;
  if (!ReadInt(p, &end, &W) || *end != 'x') return false;
  if (!ReadInt(end + 1, &end, &H)) return false;
  if (W < 1 || H < 1) return false;
  *w = W;
  *h = H;
  return true;
}

}  // namespace

const std::vector<OptionSpec>& AllOptions() {
  using A = OptionArg;
  using C = CommandLine;
  static const std::vector<OptionSpec> kOptions = {
      {"--headless", A::kNone, nullptr},
      {"--selftest", A::kNone, nullptr},
      {"--selftest-record", A::kNone, nullptr},
      {"--screenshot", A::kScreenshot, &C::screenshotPath},
      {"--size", A::kSize, nullptr},
      {"--version", A::kNone, nullptr},
      {"--doctor", A::kNone, nullptr},
      {"--cowtest", A::kNone, nullptr},
      {"--cliptest", A::kNone, nullptr},
      {"--retimetest", A::kNone, nullptr},
      {"--structtest", A::kNone, nullptr},
      {"--autosavetest", A::kNone, nullptr},
      {"--canvastest", A::kNone, nullptr},
      {"--filltest", A::kNone, nullptr},
      {"--seltest", A::kNone, nullptr},
      {"--vbrushtest", A::kNone, nullptr},
      {"--indextest", A::kNone, nullptr},
      {"--recolortest", A::kNone, nullptr},
      {"--fxindextest", A::kNone, nullptr},
      {"--alphalocktest", A::kNone, nullptr},
      {"--blendtest", A::kNone, nullptr},
      {"--clipmasktest", A::kNone, nullptr},
      {"--layeropstest", A::kNone, nullptr},
      {"--touchtest", A::kNone, nullptr},
      {"--lineworktest", A::kNone, nullptr},
      {"--tweentest", A::kNone, nullptr},
      {"--penlinktest", A::kNone, nullptr},
      {"--recolorexport", A::kOptional, &C::exportFolder},
      {"--penlinkexport", A::kOptional, &C::exportFolder},
      {"--palettefile", A::kOptional, &C::exportFolder},
      {"--tracetest", A::kNone, nullptr},
      {"--mixtest", A::kNone, nullptr},
      {"--mp3test", A::kOptional, &C::mp3Out},
      {"--pentest", A::kOptional, &C::pentestOut},
      {"--roundtrip", A::kOptional, &C::roundtripPath},
      {"--pack", A::kPack, nullptr},
      {"--seed", A::kNone, nullptr},
      {"--demo", A::kNone, nullptr},
      {"--bridge", A::kNone, nullptr},
      {"--plugin-test", A::kNone, nullptr},
      {"--ai-test", A::kNone, nullptr},
      {"--keymaptest", A::kNone, nullptr},
      {"--export", A::kOptional, &C::exportFolder},
  };
  return kOptions;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             const std::function<bool(std::string_view)>& available) {
  CommandLine cl;
  const auto& options = AllOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionSpec* option = nullptr;
    for (const OptionSpec& o : options) {
      if (arg == o.name) {
        option = &o;
        break;
      }
    }
    if (option && available && !available(option->name)) option = nullptr;
    if (!option) {
      if (!arg.empty() && arg[0] == '-') {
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
        if (TakesValue(args, i + 1)) cl.*(option->target) = args[++i];
        break;
      case OptionArg::kScreenshot:
        if (TakesValue(args, i + 1) && !EndsWith(args[i + 1], ".velmo")) cl.*(option->target) = args[++i];
        break;
      case OptionArg::kSize:
        if (i + 1 < args.size() && ParseSize(args[i + 1], &cl.width, &cl.height)) {
          ++i;
        } else {
          cl.notes.emplace_back(kSizeNote);
        }
        break;
      case OptionArg::kPack:
        if (TakesValue(args, i + 1)) {
          cl.packFolder = args[++i];
          if (TakesValue(args, i + 1)) cl.packOut = args[++i];
        }
        break;
    }
  }
  if (cl.screenshot && cl.projectPath.empty()) cl.demo = true;
  return cl;
}

}  // namespace velmo
