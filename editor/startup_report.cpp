/*
 * Builds the start-up report as plain text, line by line, into a string the caller owns. Both the
 * fixed headings and the lines gathered from the platform queries pass through one formatter,
 * which bounds their length and ends each with a newline. The plug-ins section reads the registry
 * it is handed, or else fills a temporary one from the folder and empties it again before
 * returning.
 */
#include "editor/startup_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/plugin_host.h"
#include "editor/utf8_cut.h"
#include "platform/machine_report.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
  // Passed as an argument, not as the format, so a percent sign in the text is printed as it
  // stands.
  for (const std::string& line : lines) AppendReportLine(out, "%s", line.c_str());
}

// The report's own host: it only loads and unloads, so plug-ins get a table that logs nothing,
// never cancels, and names no API version.
PluginHostTable ReportHostTable() {
  // Zeroed first, so a member not set below is null or zero rather than garbage.
  PluginHostTable t{};
  t.size = sizeof(PluginHostTable);
  t.apiVersion = 0;
  t.alloc = [](std::size_t bytes) -> void* { return std::malloc(bytes); };
  t.free = [](void* pointer) { std::free(pointer); };
  t.log = [](const char*, const char*) {};
  t.progress = [](void*, float) -> std::int32_t { return 1; };
  return t;
}

}  // namespace

void AppendReportLine(std::string& out, const char* format, ...) {
  char buffer[kReportLineMaxBytes + 1];
  va_list args;
  va_start(args, format);
  // Returns the length the full text needs, without the terminator, even when the buffer was too
  // short.
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A formatting error still ends the line, leaving it blank.
  if (needed < 0) {
    out += '\n';
    return;
  }
  std::string line;
  // 511 bytes still fit beside the terminator; 512 take the other branch.
  if (std::size_t(needed) < sizeof buffer) {
    line.assign(buffer, std::size_t(needed));
  } else {
    // Format again whole, then cut where a character ends rather than where the buffer did.
    std::vector<char> whole(std::size_t(needed) + 1);
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(whole.data(), whole.size(), format, args);
    va_end(args);
    line = CutUtf8(std::string(whole.data(), std::size_t(needed)), kReportLineMaxBytes);
  }
  out += line;
  out += '\n';
}

void AppendInstallSection(std::string& out, const std::string& pluginsFolder, const PluginRegistry* loaded) {
  AppendReportLine(out, "[install]");
  // Checked before `loaded`, so without the folder no plug-in is listed even when a registry was
  // given.
  if (QueryPath(pluginsFolder) != PathKind::kFolder) {
    AppendReportLine(out, "  plugins        NO plugins folder beside the exe.");
    AppendReportLine(out, "                 Effects and the ffmpeg export will be missing.");
    AppendReportLine(out, "                 Copy the whole build folder, not just velmo.exe.");
    return;
  }
  auto list = [&](const PluginRegistry& registry, std::int32_t count) {
    AppendReportLine(out, "  plugins        %d loaded from %s", int(count), pluginsFolder.c_str());
    for (std::int32_t i = 0; i < registry.Count(); ++i)
      AppendReportLine(out, "                 %s", registry.At(i)->id.c_str());
  };
  if (loaded) {
    list(*loaded, loaded->Count());
    return;
  }
  // Declared before the registry, so the table outlives it: plug-ins may call through it until
  // they are unloaded.
  const PluginHostTable host = ReportHostTable();
  PluginRegistry registry;
  const std::int32_t count = registry.LoadAll(pluginsFolder, &host, false);
  list(registry, count);
  // Only after listing, which reads the ids from the loaded registry.
  registry.UnloadAll();
}

void BuildStartupReport(std::string& out, const Renderer* running, const PluginRegistry* loaded) {
  out.clear();
  AppendReportLine(out, "Velmo - startup report");
  // The moment this source file was compiled; a build that reuses its object file keeps the
  // earlier stamp.
  AppendReportLine(out, "built %s %s", __DATE__, __TIME__);
  AppendReportLine(out, "%s", "");
  AppendReportLine(out, "[system]");
  AppendReportLine(out, "  exe            %s", DataFolder().c_str());
  AppendReportLine(out, "  pointer size   %d-bit", int(sizeof(void*) * 8));
  AppendLines(out, DescribeSystem());
  AppendReportLine(out, "%s", "");
  AppendReportLine(out, "[libraries]");
  AppendLines(out, DescribeLibraries());
  AppendReportLine(out, "%s", "");
  AppendReportLine(out, "[graphics]");
  AppendLines(out, DescribeGraphics(running));
  AppendReportLine(out, "%s", "");
  AppendInstallSection(out, DataFilePath("plugins"), loaded);
  AppendReportLine(out, "%s", "");
}

}  // namespace velmo
