/*
 * Runs a service plug-in's life cycle and carries its requests to the handler. Start picks the
 * first service in the registry, checks its function table and passes it a host record; Poll gives
 * it a turn, and Stop ends it. Requests come back through BridgeDispatch, whose user pointer leads
 * to the Bridge and its handler. Log lines share one path and one first-line flag.
 */
#include "app/bridge.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/file_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

static_assert(sizeof(BridgeHost) == 24 && offsetof(BridgeHost, user) == 8 && offsetof(BridgeHost, dispatch) == 16);
static_assert(sizeof(BridgeServiceTable) == 32 && offsetof(BridgeServiceTable, start) == 8 &&
              offsetof(BridgeServiceTable, poll) == 16 && offsetof(BridgeServiceTable, stop) == 24);

bool gFirstLogLine = true;  // the first line of a run starts the file afresh
std::string gLogPath;

std::string LogPath() { return gLogPath.empty() ? DataFilePath("velmo-bridge.txt") : gLogPath; }

}  // namespace

void SetBridgeLogPath(const std::string& path) {
  gLogPath = path;
  gFirstLogLine = true;
}

void BridgeLog(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Cuts a line at 511 bytes; a cut line also loses its closing newline.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stderr);
  // The data folder may have any name: AppendLogLine takes a UTF-8 path on every system.
  if (AppendLogLine(LogPath(), text, gFirstLogLine)) gFirstLogLine = false;  // used up only by a line that landed
}

std::string BridgeEndpoint() {
#if defined(_WIN32)
  return "\\\\.\\pipe\\velmo-bridge";
#else
  const char* env = std::getenv("VELMO_BRIDGE_SOCKET");
  if (env != nullptr && env[0] != '\0') return env;
  return DataFilePath("velmo-bridge.sock");
#endif
}

bool Bridge::Start(const PluginRegistry& registry, BridgeHandler handlerIn) {
  // Ends a running service before its handler and host record are replaced, so a Start that fails
  // leaves the bridge stopped.
  Stop();
  const std::vector<const PluginRecord*> services = registry.ByCategory(kPluginService);
  if (services.empty()) {
    const std::string folder = ExecutableFolder() + PathSeparator() + "plugins" + PathSeparator() + "services";
    BridgeLog("[bridge] no service plugin in %s\n", folder.c_str());
    return false;
  }
  const PluginRecord& service = *services.front();
  if (services.size() > 1)
    BridgeLog("[bridge] %d services present, using '%s'\n", int(services.size()), service.id.c_str());
  const auto* t = static_cast<const BridgeServiceTable*>(service.table);
  // The size is tested before the pointers, so they are read only from a table that claims to hold
  // them; a larger table passes.
  if (t == nullptr || t->size < kBridgeServiceTableMinSize || !t->start || !t->poll || !t->stop) {
    BridgeLog("[bridge] %s: incomplete service vtable\n", service.id.c_str());
    return false;
  }
  // Handler and host are filled before start runs, so a request dispatched from inside it can
  // already be answered.
  handler = std::move(handlerIn);
  name = service.id;
  host = BridgeHost{};
  host.user = this;
  host.dispatch = BridgeDispatch;
  if (t->start(&host) == 0) {
    table = t;
    running = true;
    BridgeLog("[bridge] %s up on %s\n", name.c_str(), BridgeEndpoint().c_str());
    return true;
  }
  const char* reason = service.lastError ? service.lastError() : nullptr;
  BridgeLog("[bridge] %s: Start failed - %s\n", name.c_str(), reason && reason[0] ? reason : "no reason given");
  handler = nullptr;
  return false;
}

void Bridge::Poll() {
  if (running && table) table->poll(this);
}

void Bridge::Stop() {
  if (!running) return;
  // The handler is still set here, so a request dispatched during the stop gets its reply.
  table->stop(this);
  running = false;
  table = nullptr;
  handler = nullptr;
  BridgeLog("[bridge] %s down\n", name.c_str());
}

std::int32_t BridgeDispatch(void* user, const char* request, char* out, std::int32_t cap) {
  auto* bridge = static_cast<Bridge*>(user);
  if (bridge == nullptr || !bridge->handler || out == nullptr || cap < 1) return -1;
  const std::string reply = bridge->handler(request ? request : "");
  // One byte is kept for the NUL: with cap 8, a 10-byte reply has 7 bytes copied, out[7] ends it,
  // and 10 is returned, which tells the caller it was cut.
  const std::size_t n = std::min(reply.size(), std::size_t(cap - 1));
  std::memcpy(out, reply.data(), n);
  out[n] = '\0';
  return std::int32_t(std::min<std::size_t>(reply.size(), 0x7FFFFFFF));
}

}  // namespace velmo
