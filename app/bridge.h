#pragma once
// The remote-control bridge's host side. A service plug-in of the "services" category owns the
// transport (a Unix-domain socket or a named pipe) and hands each request to the host through
// BridgeDispatch while the frame polls it; the handler answers every request with one reply.
// UI thread only: the service dispatches from inside Poll.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/plugin_host.h"

namespace velmo {

// What the service's Start receives: a fixed binary layout shared with plug-ins built elsewhere.
struct BridgeHost {
  std::uint32_t size = 24;
  std::uint32_t padding = 0;
  void* user = nullptr;  // the Bridge
  std::int32_t (*dispatch)(void* user, const char* request, char* out, std::int32_t cap) = nullptr;
};

struct BridgeServiceTable {
  std::uint32_t size;
  std::uint32_t padding;
  std::int32_t (*start)(BridgeHost* host);  // 0 when serving
  void (*poll)(void* bridge);
  void (*stop)(void* bridge);
};

inline constexpr std::uint32_t kBridgeServiceTableMinSize = 32;

using BridgeHandler = std::function<std::string(const std::string& request)>;

// Fields in this order: a service reads the table and the host record at the front.
struct Bridge {
  const BridgeServiceTable* table = nullptr;  // none while stopped
  BridgeHost host;
  BridgeHandler handler;
  std::string name;
  bool running = false;

  Bridge() = default;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;
  ~Bridge() { Stop(); }

  // Binds the first service plug-in of the registry and starts it; true when it runs.
  bool Start(const PluginRegistry& registry, BridgeHandler handlerIn);
  void Poll();
  void Stop();
};

// -1 for a missing user, handler or buffer, or cap < 1; otherwise the reply is copied into `out`
// cut to cap - 1 bytes and NUL-ended, and the full reply length is answered.
std::int32_t BridgeDispatch(void* user, const char* request, char* out, std::int32_t cap);

// One "[bridge] ..." line to standard error and to "velmo-bridge.txt" in the data folder, which
// the first line of a run starts afresh.
void BridgeLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Where BridgeLog writes; tests point it elsewhere. Empty: the data folder's file.
void SetBridgeLogPath(const std::string& path);

// The endpoint the service serves by default and the client uses: the path in the environment
// variable VELMO_BRIDGE_SOCKET, else "velmo-bridge.sock" in the data folder; on Windows the pipe.
std::string BridgeEndpoint();

}  // namespace velmo
