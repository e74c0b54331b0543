/*
 * Runs the plug-in start-up steps in the order they depend on each other.
 */
#include "editor/plugin_setup.h"

#include "platform/paths.h"

namespace velmo {

void SetUpPlugins(AppState& app, bool bridge) {
  app.pluginHostTable = MakePluginHostTable();
  // The host table must be filled first, since each plug-in's init receives its address; the menus
  // need the finished registry.
  static_cast<void>(app.pluginRegistry.LoadAll(DataFilePath("plugins"), &app.pluginHostTable, bridge));
  BuildPluginMenus(app.pluginRegistry, app.pluginMenus);
  app.requests.videoImport.importerAvailable = app.pluginMenus.importerAvailable;
}

}  // namespace velmo
