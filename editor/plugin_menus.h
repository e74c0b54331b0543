#pragma once
// The menus built from the loaded plug-ins: one entry per effect and per exporter in load order,
// and the first importer and updater. Entries point into the libraries (names are copied), which
// stay loaded for the run.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/plugin_api.h"
#include "editor/plugin_host.h"
#include "platform/file_dialogs.h"

namespace velmo {

struct PluginMenuEntry {
  std::string name;
  std::string id;
  std::string extensions;  // exporters: "mp4;mkv"; empty for effects
  const PluginOptionDesc* options = nullptr;  // null when the count is 0 or less
  std::int32_t optionCount = 0;               // as the plug-in reported it
};

struct PluginMenus {
  std::vector<PluginMenuEntry> effectEntries;
  std::vector<PluginMenuEntry> exporterEntries;  // export kind 2 + i is entry i
  const ImporterTable* importerTable = nullptr;
  VelmoPluginLastErrorFn importerLastError = nullptr;
  std::vector<DialogFilter> importerFilter;  // "Video" with the importer's extensions, then "All files"
  bool importerAvailable = false;
  const UpdaterTable* updaterTable = nullptr;
  bool updaterAvailable = false;
};

// Rebuilds the menus from the registry's records.
void BuildPluginMenus(const PluginRegistry& registry, PluginMenus& menus);

// The pieces of a ';'-separated list, empty pieces dropped.
std::vector<std::string> SplitSemicolons(const char* text);

}  // namespace velmo
