// A stand-in for the editor around the pipe service: loads the plug-in, starts it, and polls it
// whenever it wakes the loop, as the editor's resting main loop does. "ping" answers "ok",
// "quit" answers "ok" and ends the host, anything else is echoed. The pipe's own tests (many
// clients at once, clients held open) run against it without the editor's window and device.
//   pipe_service_host <pipebridge.dll>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/plugin_api.h"

namespace {

struct BridgeHost {
  std::uint32_t size;
  std::uint32_t padding;
  void* user;
  std::int32_t (*dispatch)(void* user, const char* request, char* out, std::int32_t cap);
};
struct ServiceTable {
  std::uint32_t size;
  std::uint32_t padding;
  std::int32_t (*start)(BridgeHost* host);
  void (*poll)(void* bridge);
  void (*stop)(void* bridge);
};
// The host's bridge record: the service reads the table and the host record through it.
struct BridgeRecord {
  const ServiceTable* table;
  BridgeHost host;
};

HANDLE gWake = nullptr;
bool gQuit = false;

std::int32_t Dispatch(void*, const char* request, char* out, std::int32_t cap) {
  const std::string r = request != nullptr ? request : "";
  std::string reply = r == "ping" || r == "quit" ? "ok\n" : "echo " + r + "\n";
  gQuit = gQuit || r == "quit";
  std::snprintf(out, std::size_t(cap), "%s", reply.c_str());
  return std::int32_t(reply.size());
}

void Log(const char* id, const char* text) { std::fprintf(stderr, "[%s] %s\n", id, text); }
void Wake() { SetEvent(gWake); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pipe_service_host <pipebridge.dll>\n", stderr);
    return 2;
  }
  const HMODULE dll = LoadLibraryA(argv[1]);
  if (dll == nullptr) {
    std::fprintf(stderr, "pipe_service_host: cannot load %s\n", argv[1]);
    return 1;
  }
  using Init = std::int32_t (*)(const velmo::PluginHostTable*);
  using GetTable = const void* (*)(std::uint32_t);
  const auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(dll, "VelmoPluginInit")));
  const auto getTable = reinterpret_cast<GetTable>(reinterpret_cast<void*>(GetProcAddress(dll, "VelmoPluginGetTable")));
  gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  velmo::PluginHostTable host{};
  host.size = sizeof host;
  host.apiVersion = velmo::kPluginApiVersion;
  host.alloc = [](std::size_t n) { return std::malloc(n); };
  host.free = [](void* p) { std::free(p); };
  host.log = Log;
  host.wake = Wake;
  if (init == nullptr || getTable == nullptr || init(&host) != velmo::kPluginOk) return 1;
  BridgeRecord bridge{static_cast<const ServiceTable*>(getTable(velmo::kPluginService)), {24, 0, nullptr, Dispatch}};
  bridge.host.user = &bridge;
  if (bridge.table == nullptr || bridge.table->start(&bridge.host) != 0) return 1;
  std::fputs("serving\n", stdout);
  std::fflush(stdout);
  while (!gQuit) {
    bridge.table->poll(&bridge);
    if (!gQuit) WaitForSingleObject(gWake, INFINITE);
  }
  bridge.table->stop(&bridge);
  return 0;
}
