/*
 * Finds plug-in libraries in their category folders, checks each one in stages and keeps a record
 * of those that pass. LoadAll walks the folder list and hands each matching file to LoadOne, which
 * fills a record only once every check has passed; the look-ups and UnloadAll then work on the
 * stored records. The host table built here carries the log, progress and wake callbacks given to
 * each plug-in at init. Progress and cancel cross between threads through the atomics of a
 * PluginCallJob, with no lock.
 */
#include "editor/plugin_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/main_loop_wake.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace velmo {
namespace {

struct CategoryFolder {
  const char* folder;
  std::uint32_t category;
};

// Scan order; "services" only with the bridge.
constexpr CategoryFolder kFolders[] = {
    {"effects", kPluginEffect},   {"exporters", kPluginExporter}, {"importers", kPluginImporter},
    {"ai", kPluginAi},            {"updater", kPluginUpdater},    {"services", kPluginService},
};

// The length test comes first because the subtraction is unsigned and would wrap for a short text.
// With "a.dll" and ".dll" the comparison starts at 5 - 4 = 1.
bool EndsWith(const std::string& text, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Every operation the host calls for a category must be present; a null one would be a crash
// on a worker thread much later, so the library is refused at load instead.
bool RequiredOperationsPresent(std::uint32_t category, const void* table) {
  // Only the operations called without a null test are demanded. An exporter's abort and
  // extensions may be null, since PluginExporter and the menus test them before each call.
  switch (category) {
    case kPluginExporter: {
      const auto* t = static_cast<const ExporterTable*>(table);
      return t->optionCount && t->options && t->begin && t->writeFrame && t->finish;
    }
    case kPluginEffect: {
      const auto* t = static_cast<const EffectTable*>(table);
      return t->optionCount && t->options && t->apply;
    }
    case kPluginImporter: {
      const auto* t = static_cast<const ImporterTable*>(table);
      return t->optionCount && t->options && t->open && t->readFrame && t->close;
    }
    case kPluginUpdater: {
      const auto* t = static_cast<const UpdaterTable*>(table);
      return t->start && t->poll;
    }
    default: return true;  // the AI back end and the bridge check their own tables
  }
}

}  // namespace

// The text returned is a string literal, so it stays valid for the whole run and is not to be
// freed.
const char* PluginCategoryFolder(std::uint32_t category) {
  for (const CategoryFolder& f : kFolders)
    if (f.category == category) return f.folder;
  return nullptr;
}

std::uint32_t PluginTableMinimumSize(std::uint32_t category) {
  switch (category) {
    case kPluginExporter: return kExporterTableMinSize;
    case kPluginEffect: return kEffectTableMinSize;
    case kPluginImporter: return kImporterTableMinSize;
    case kPluginUpdater: return kUpdaterTableMinSize;
    default: return 4;
  }
}

// Checks run from the outside in: library, exports, info, init, table. Each stage relies on the
// one before it, so their order matters, and every refusal must release exactly what has been
// acquired so far.
bool PluginRegistry::LoadOne(const std::string& path, std::uint32_t category, const PluginHostTable* host,
                             PluginRecord& out) {
  const std::string file = FileNameOf(path);
  const char* fname = file.c_str();
  std::string why;
  DynamicLibrary lib = LoadDynamicLibrary(path, &why);
  if (!lib.handle) {
    std::fprintf(stderr, "[plugin] %s: LoadLibrary failed (%s)\n", fname, why.c_str());
    return false;
  }
  // All five entry points are looked up before any is called, so a library that merely has the
  // right file ending is refused without calling into its exports.
  const auto getInfo = reinterpret_cast<VelmoPluginGetInfoFn>(FindExport(lib, kExportGetInfo));
  const auto init = reinterpret_cast<VelmoPluginInitFn>(FindExport(lib, kExportInit));
  const auto shutdown = reinterpret_cast<VelmoPluginShutdownFn>(FindExport(lib, kExportShutdown));
  const auto lastError = reinterpret_cast<VelmoPluginLastErrorFn>(FindExport(lib, kExportLastError));
  const auto getTable = reinterpret_cast<VelmoPluginGetTableFn>(FindExport(lib, kExportGetTable));
  if (!getInfo || !init || !shutdown || !lastError || !getTable) {
    std::fprintf(stderr, "[plugin] %s: not a velmo plugin (exports missing)\n", fname);
    UnloadDynamicLibrary(lib);
    return false;
  }
  const PluginInfo* info = getInfo();
  // The size is tested before the other fields: a structure shorter than the host's would be read
  // past its end. A missing id or name is refused here, while a missing version is accepted and
  // becomes empty text below.
  if (!info || info->size < sizeof(PluginInfo) || !info->id || !info->name) {
    std::fprintf(stderr, "[plugin] %s: bad plugin info\n", fname);
    UnloadDynamicLibrary(lib);
    return false;
  }
  // Only a newer interface is refused. With a host at version 5, a plug-in asking for 6 is turned
  // away and one built for 4 goes on to the table checks.
  if (info->apiVersion > kPluginApiVersion) {
    std::fprintf(stderr, "[plugin] %s: wants api v%u, host speaks v%u\n", fname, unsigned(info->apiVersion),
                 unsigned(kPluginApiVersion));
    UnloadDynamicLibrary(lib);
    return false;
  }
  if (info->category != category) {
    std::fprintf(stderr, "[plugin] %s: category %u in the wrong folder\n", fname, unsigned(info->category));
    UnloadDynamicLibrary(lib);
    return false;
  }
  if (init(host) != kPluginOk) {
    // The text is fetched and printed before the library is freed, because it may lie in the
    // library's own memory.
    const char* text = lastError();
    std::fprintf(stderr, "[plugin] %s: Init failed - %s\n", fname, text ? text : "");
    UnloadDynamicLibrary(lib);  // a plug-in that refused the host gets no shutdown
    return false;
  }
  // Init has succeeded by now, so from here on each refusal must call shutdown before it frees the
  // library.
  const void* table = getTable(category);
  // A table begins with its own size as a 32-bit number. A value under 4 could not even cover that
  // field, so it is treated like a missing table.
  const std::uint32_t tableSize = table ? *static_cast<const std::uint32_t*>(table) : 0;
  if (!table || tableSize < 4) {
    std::fprintf(stderr, "[plugin] %s: no vtable for category %u\n", fname, unsigned(category));
    shutdown();
    UnloadDynamicLibrary(lib);
    return false;
  }
  // This must precede the test for required operations, which reads function pointers out of the
  // table and could otherwise read beyond a short one.
  const std::uint32_t minimum = PluginTableMinimumSize(category);
  if (tableSize < minimum) {
    std::fprintf(stderr, "[plugin] %s: vtable for category %u too small (%u bytes, needs %u)\n", fname,
                 unsigned(category), unsigned(tableSize), unsigned(minimum));
    shutdown();
    UnloadDynamicLibrary(lib);
    return false;
  }
  if (!RequiredOperationsPresent(category, table)) {
    std::fprintf(stderr, "[plugin] %s: vtable for category %u lacks a required operation\n", fname,
                 unsigned(category));
    shutdown();
    UnloadDynamicLibrary(lib);
    return false;
  }
  // The strings are copied, but the table and lastError still point into the library, so they are
  // usable only while it stays loaded.
  out.id = info->id;
  out.name = info->name;
  out.version = info->version ? info->version : "";
  out.category = category;
  out.apiVersion = info->apiVersion;
  out.table = table;
  out.library = lib;
  out.lastError = lastError;
  return true;
}

std::int32_t PluginRegistry::LoadAll(const std::string& root, const PluginHostTable* host, bool services) {
  std::int32_t loaded = 0;
  const char sep = PathSeparator();
  // Folder order decides load order, and with it which plug-in wins a shared id and which one
  // UnloadAll reaches first.
  for (const CategoryFolder& f : kFolders) {
    if (f.category == kPluginService && !services) continue;
    const std::string folder = root + sep + f.folder;
    if (QueryPath(folder) != PathKind::kFolder) continue;
    std::vector<std::string> names;
    if (!ListFolder(folder, names)) continue;
    for (const std::string& name : names) {
      // Exactly the platform's ending, case-sensitive: "x.DLL" and "x.dll.bak" stay put.
      if (!EndsWith(name, DynamicLibraryExtension())) continue;
      const std::string path = folder + sep + name;
      if (QueryPath(path) != PathKind::kFile) continue;
      PluginRecord record;
      if (!LoadOne(path, f.category, host, record)) continue;
      // Ids are unique across all categories, not just within a folder, and the first one loaded
      // wins. The rejected plug-in is already initialised and never enters records_, so UnloadAll
      // would not reach it; it has to be shut down and freed here.
      if (FindById(record.id.c_str())) {
        std::fprintf(stderr, "[plugin] %s: duplicate id '%s', skipped\n", name.c_str(), record.id.c_str());
        const auto shutdown = reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown));
        if (shutdown) shutdown();
        UnloadDynamicLibrary(record.library);
        continue;
      }
      std::printf("[plugin] loaded %s (%s v%s)\n", record.id.c_str(), record.name.c_str(), record.version.c_str());
      std::fflush(stdout);
      records_.push_back(std::move(record));
      // Counts this call's additions only; records from an earlier call stay and take part in the
      // duplicate test.
      ++loaded;
    }
  }
  return loaded;
}

// Shutdown lives inside the library, so it has to run before that library is freed. Clearing the
// records makes a second call, such as the destructor's, do nothing.
void PluginRegistry::UnloadAll() {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!it->library.handle) continue;
    const auto shutdown = reinterpret_cast<VelmoPluginShutdownFn>(FindExport(it->library, kExportShutdown));
    if (shutdown) shutdown();
    UnloadDynamicLibrary(it->library);
  }
  records_.clear();
  records_.shrink_to_fit();
}

const PluginRecord* PluginRegistry::At(std::int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &records_[std::size_t(index)];
}

// The pointers refer to elements of records_, as do those from At and FindById. Loading another
// plug-in may move the elements and unloading destroys them, so take pointers after loading is
// done.
std::vector<const PluginRecord*> PluginRegistry::ByCategory(std::uint32_t category) const {
  std::vector<const PluginRecord*> out;
  for (const PluginRecord& r : records_)
    if (r.category == category) out.push_back(&r);
  return out;
}

const PluginRecord* PluginRegistry::FindById(const char* id) const {
  if (!id) return nullptr;
  for (const PluginRecord& r : records_)
    if (r.id == id) return &r;
  return nullptr;
}

// Copies the stored bit pattern back into a float, undoing what PluginHostProgress did: 0x3F000000
// reads as 0.5. No numeric conversion takes place.
float PluginCallJob::Progress() const {
  const std::uint32_t bits = progressBits.load();
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void PluginHostLog(const char* id, const char* text) {
  // One formatted write, so lines from several export threads never interleave mid-line.
  std::printf("[%s] %s\n", id ? id : "", text ? text : "");
  std::fflush(stdout);
}

// The answer tells the plug-in whether to go on: 1 to continue, 0 to stop. The fraction is stored
// as given, without clamping, and is stored even when the job is already cancelled.
std::int32_t PluginHostProgress(void* job, float fraction) {
  if (!job) return 1;
  auto* j = static_cast<PluginCallJob*>(job);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &fraction, sizeof bits);
  j->progressBits.exchange(bits);
  return j->cancel.load() != 0 ? 0 : 1;
}

// The untyped pointer must be the address of an atomic byte, as WatchPluginSession passes it; a
// null one means that no stop is asked.
std::int32_t PluginStopAskedByFlag(void* cancelFlag) {
  return cancelFlag != nullptr && static_cast<const std::atomic<std::uint8_t>*>(cancelFlag)->load() != 0 ? 1 : 0;
}

PluginHostTable MakePluginHostTable() {
  PluginHostTable t{};
  t.size = sizeof(PluginHostTable);
  t.apiVersion = kPluginApiVersion;
  // The C heap of the host process, so a plug-in may free what the host allocated and back.
  t.alloc = [](std::size_t bytes) -> void* { return std::malloc(bytes); };
  t.free = [](void* pointer) { std::free(pointer); };
  t.log = &PluginHostLog;
  t.progress = &PluginHostProgress;
  t.wake = &WakeMainLoop;
  return t;
}

// Cuts at the last separator of either kind, so "C:\app\velmo.exe" gives "C:\app" with no trailing
// separator.
std::string ExecutableFolder() {
  const std::string exe = ExecutablePath();
  const std::size_t cut = exe.find_last_of("/\\");
  return cut == std::string::npos ? exe : exe.substr(0, cut);
}

}  // namespace velmo
