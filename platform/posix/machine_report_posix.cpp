// The system and library sections of the start-up report on Linux and other POSIX systems.
#include <dlfcn.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/machine_report.h"

namespace velmo {
namespace {

// The shared libraries the program loads at start, in report order.
constexpr const char* kLibraries[] = {"libSDL2-2.0.so.0", "libGL.so.1", "libstdc++.so.6", "libm.so.6"};

const char* ArchName(const char* machine) {
  if (std::strcmp(machine, "x86_64") == 0 || std::strcmp(machine, "amd64") == 0) return "x64";
  if (std::strcmp(machine, "aarch64") == 0 || std::strcmp(machine, "arm64") == 0) return "ARM64";
  // Skips the digit in between, so i386 and i686 both match on the "86" that follows.
  if (machine[0] == 'i' && std::strcmp(machine + 2, "86") == 0) return "x86";
  return "(other)";
}

}  // namespace

std::vector<std::string> DescribeSystem() {
  std::vector<std::string> lines;
  struct utsname name {};
  // Asked apart from uname, as both branches report it. sysconf answers -1 when it can't tell, and
  // the report then says 1.
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  if (uname(&name) == 0) {
    lines.push_back(ReportLine("os", std::string(name.sysname) + " " + name.release));
    lines.push_back(ReportLine("cpu arch", std::string(ArchName(name.machine)) + ", " +
                                         std::to_string(cores > 0 ? cores : 1) + " cores"));
  } else {
    lines.push_back(ReportLine("os", "(uname unavailable)"));
    lines.push_back(ReportLine("cpu arch", "(other), " + std::to_string(cores > 0 ? cores : 1) + " cores"));
  }
  return lines;
}

std::vector<std::string> DescribeLibraries() {
  std::vector<std::string> lines;
  for (const char* library : kLibraries) {
    std::string where = "MISSING";
    // Opening by bare name uses the loader's own search. A library already in the process is not
    // loaded twice: its reference count goes up, and dlclose below takes it down again.
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL)) {
      struct link_map* map = nullptr;
      // The link map holds the path the loader settled on; when that is absent or empty, the line
      // still says the library was found.
      if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && map->l_name[0])
        where = map->l_name;
      else
        where = "(loaded)";
      dlclose(handle);
    }
    char text[512];
    // The name is padded to 20 columns so the paths line up; a line beyond 511 characters is cut.
    std::snprintf(text, sizeof text, "  %-20s %s", library, where.c_str());
    lines.emplace_back(text);
  }
  return lines;
}

}  // namespace velmo
