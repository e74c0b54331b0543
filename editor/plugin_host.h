#pragma once
// The host side of the plug-in interface: the registry that loads plug-in libraries from their
// category folders under "plugins", keeps them for the run and unloads them newest first, and the
// host table's log and progress callbacks. Every refusal prints one "[plugin]" line to standard
// error and frees the library; loading goes on with the next file.
//
// Loading, unloading and look-ups run on the UI thread; table operations run on whichever worker
// the using code calls them from.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/plugin_api.h"
#include "platform/dynamic_library.h"

namespace velmo {

// One loaded plug-in, owned by the registry. Its table and info stay valid until it is unloaded.
struct PluginRecord {
  std::string id;
  std::string name;
  std::string version;
  std::uint32_t category = 0;
  std::uint32_t apiVersion = 0;
  const void* table = nullptr;  // the category's function table
  DynamicLibrary library;
  VelmoPluginLastErrorFn lastError = nullptr;
};

class PluginRegistry {
 public:
  PluginRegistry() = default;
  ~PluginRegistry() { UnloadAll(); }
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // Scans the category folders under `root` (services last, only when asked); returns the
  // number of plug-ins this call loaded.
  std::int32_t LoadAll(const std::string& root, const PluginHostTable* host, bool services);
  // Loads one library for a category; false (with the "[plugin]" line printed) when refused.
  static bool LoadOne(const std::string& path, std::uint32_t category, const PluginHostTable* host, PluginRecord& out);
  // Shuts down and frees every library, newest first.
  void UnloadAll();

  std::int32_t Count() const { return std::int32_t(records_.size()); }
  const PluginRecord* At(std::int32_t index) const;
  std::vector<const PluginRecord*> ByCategory(std::uint32_t category) const;
  const PluginRecord* FindById(const char* id) const;

 private:
  std::vector<PluginRecord> records_;
};

// The folder of a category under "plugins" ("effects", "exporters"...); null for an unknown one.
const char* PluginCategoryFolder(std::uint32_t category);

// The smallest table the host accepts for a category (4 for the service and AI tables, whose
// own users check them).
std::uint32_t PluginTableMinimumSize(std::uint32_t category);

// What a plug-in call running on a worker reports progress and learns of a cancel through: the
// opaque job pointer the host hands to the plug-in points at one of these.
struct PluginCallJob {
  std::atomic<std::uint32_t> progressBits{0};  // the fraction's 32-bit float pattern
  std::atomic<std::uint8_t> cancel{0};
  float Progress() const;
};

// The stop a session's watch asks (PluginStopAsked): `cancelFlag` is a job's
// std::atomic<std::uint8_t> cancel byte, nonzero once the user cancelled or the program is ending.
std::int32_t PluginStopAskedByFlag(void* cancelFlag);
// Hands a session of `table` (an exporter's or an importer's) the cancel byte its waits ask;
// nothing when the table has no watch or there is no byte.
template <typename Table>
void WatchPluginSession(const Table* table, void* handle, const std::atomic<std::uint8_t>* cancelFlag) {
  const auto watch = PluginWatchOf(table);
  // The plug-in only reads the byte; the callback's context is untyped.
  if (watch && handle && cancelFlag)
    watch(handle, &PluginStopAskedByFlag, const_cast<std::atomic<std::uint8_t>*>(cancelFlag));
}

// "[%s] %s" and a newline on standard output, in one write.
void PluginHostLog(const char* id, const char* text);
// A null job answers 1; otherwise stores the fraction and answers 0 once the job is cancelled.
std::int32_t PluginHostProgress(void* job, float fraction);
// {48, 5, malloc, free, PluginHostLog, PluginHostProgress, WakeMainLoop}.
PluginHostTable MakePluginHostTable();

// The folder of the running executable; "plugins" sits beside it.
std::string ExecutableFolder();

}  // namespace velmo
