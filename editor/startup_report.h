#pragma once
// The start-up report: a plain-text description of the machine, the libraries the program
// needs, the graphics device and the installed plug-ins, each section ending in what it means
// for the user. `--doctor` prints and saves it; every bug report carries one.

#include <string>

#include "editor/plugin_host.h"
#include "platform/renderer.h"

namespace velmo {

// Longest report line in bytes; a longer one is cut on a character boundary.
inline constexpr std::size_t kReportLineMaxBytes = 511;

// printf-style formatting of one line, appended to `out` with a newline.
void AppendReportLine(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The whole report. With the running renderer the graphics section describes its device; with
// null it makes a small window and device of its own to find out. `running` plug-ins, when
// given, are listed as they are: loading them a second time would initialise and then shut down
// libraries that the program is still using.
void BuildStartupReport(std::string& out, const Renderer* running, const PluginRegistry* loaded = nullptr);

// The plug-ins section for a "plugins" folder at `pluginsFolder` (what the report says after
// "[install]"): the `loaded` registry's plug-ins, or with null those a registry of its own loads
// and unloads again. Apart so a test can point it at any folder.
void AppendInstallSection(std::string& out, const std::string& pluginsFolder, const PluginRegistry* loaded = nullptr);

}  // namespace velmo
