/*
 * Turns the loaded records into what the menus show and call. BuildPluginMenus asks the registry
 * for one category at a time, makes an entry for each effect and exporter, and takes just the
 * first importer and updater.
 */
#include "editor/plugin_menus.h"

namespace velmo {
namespace {

template <typename Table>
PluginMenuEntry EntryFor(const PluginRecord& r, const Table* t, bool withExtensions) {
  PluginMenuEntry e;
  e.name = r.name;
  e.id = r.id;
  // The branch is compiled only for table types that have an extensions member, which lets effects
  // and exporters share this template.
  if constexpr (requires { t->extensions; }) {
    if (withExtensions && t->extensions) {
      const char* ext = t->extensions();
      e.extensions = ext ? ext : "";
    }
  }
  // Called without a null test because loading refuses an effect or exporter that lacks
  // optionCount or options.
  e.optionCount = t->optionCount();
  e.options = e.optionCount > 0 ? t->options() : nullptr;
  return e;
}

}  // namespace

std::vector<std::string> SplitSemicolons(const char* text) {
  std::vector<std::string> pieces;
  if (!text) return pieces;
  std::string piece;
  for (const char* p = text;; ++p) {
    // The terminator ends a piece just as ';' does, so the last one is not lost: "mp4;;mkv" gives
    // "mp4" and "mkv".
    if (*p == ';' || *p == '\0') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
      if (*p == '\0') break;
    } else {
      piece.push_back(*p);
    }
  }
  return pieces;
}

void BuildPluginMenus(const PluginRegistry& registry, PluginMenus& menus) {
  // Starting from empty menus keeps a rebuild from appending to old entries.
  menus = PluginMenus{};
  for (const PluginRecord* r : registry.ByCategory(kPluginEffect))
    menus.effectEntries.push_back(EntryFor(*r, static_cast<const EffectTable*>(r->table), false));
  for (const PluginRecord* r : registry.ByCategory(kPluginExporter))
    menus.exporterEntries.push_back(EntryFor(*r, static_cast<const ExporterTable*>(r->table), true));
  const std::vector<const PluginRecord*> importers = registry.ByCategory(kPluginImporter);
  if (!importers.empty()) {
    const auto* t = static_cast<const ImporterTable*>(importers.front()->table);
    menus.importerTable = t;
    menus.importerLastError = importers.front()->lastError;
    menus.importerAvailable = true;
    menus.importerFilter.push_back(DialogFilter{"Video", SplitSemicolons(t->extensions ? t->extensions() : nullptr)});
    menus.importerFilter.push_back(DialogFilter{"All files", {}});
  }
  const std::vector<const PluginRecord*> updaters = registry.ByCategory(kPluginUpdater);
  if (!updaters.empty()) {
    menus.updaterTable = static_cast<const UpdaterTable*>(updaters.front()->table);
    menus.updaterAvailable = true;
  }
}

}  // namespace velmo
