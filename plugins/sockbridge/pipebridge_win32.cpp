// pipebridge: the remote-control bridge's service plug-in for Windows, the sibling of the POSIX
// socket service. It serves the named pipe "\\.\pipe\velmo-bridge" with the default security of
// a pipe this user creates (only this user, the system and administrators may open it) and
// refuses clients from other machines. One request per connection: a line of at most 4096 bytes,
// answered with the editor's reply as one message, after which the connection is let go.
// Everything runs inside the host's Poll on the UI thread with overlapped I/O, so a slow or
// silent client never holds the editor up.
//
// The editor rests while nothing moves, so Poll may not come round for a long time. A watcher
// thread waits on the events of the instances Poll left under way and, when one is set, calls
// the host's wake: the next frame polls at once. The watcher waits on copies of those events
// (a closed handle under a wait is undefined) and never touches a pipe.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin_api.h"

namespace {

using velmo::PluginHostTable;
using velmo::PluginInfo;

// The bridge's records as the host lays them out (little-endian, 64-bit pointers).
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
static_assert(sizeof(BridgeHost) == 24 && sizeof(ServiceTable) == 32);

constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\velmo-bridge";
// A request is one line of at most this many bytes, newline excluded. A longer one is refused
// whole: cutting it would run its tail as if it were a command of its own.
constexpr std::size_t kRequestMax = 4096;
constexpr std::size_t kReplyCap = std::size_t(1) << 20;
constexpr DWORD kPipeBuffer = 65536;
constexpr ULONGLONG kIdleMilliseconds = 5000;  // a client that connects and says nothing is let go
// Clients served at once; one past these gets an error line instead of its answer.
constexpr std::size_t kMaxClients = 16;
// Instances kept listening, so clients that arrive together connect at once instead of finding
// the pipe busy; those past them wait for the next (WaitNamedPipe) within their own timeout.
constexpr std::size_t kReadyInstances = 8;
// Every instance at once, listening, served or refused: the watcher waits on all their events
// and the interrupt, and WaitForMultipleObjects takes at most 64 handles.
constexpr std::size_t kMaxInstances = 40;
static_assert(kMaxInstances + 1 <= MAXIMUM_WAIT_OBJECTS && kMaxClients + kReadyInstances <= kMaxInstances);

const PluginInfo kInfo{40, velmo::kPluginApiVersion, velmo::kPluginService, 0, "pipebridge", "Named pipe bridge",
                       "1.0"};

// One pipe instance through its life: waiting for a client, reading its request, writing the
// reply, and (the reply taken) waiting for the client to hang up.
struct Instance {
  enum class Phase { kListening, kReading, kWriting, kDraining };
  HANDLE pipe = INVALID_HANDLE_VALUE;
  OVERLAPPED io{};
  Phase phase = Phase::kListening;
  bool pending = false;  // an overlapped operation is under way
  char chunk[1024];
  std::string request;
  std::string reply;
  bool refused = false;
  ULONGLONG since = 0;

  ~Instance() {
    if (pipe != INVALID_HANDLE_VALUE) {
      if (pending) {
        CancelIoEx(pipe, &io);
        DWORD n = 0;
        GetOverlappedResult(pipe, &io, &n, TRUE);
      }
      CloseHandle(pipe);
    }
    if (io.hEvent != nullptr) CloseHandle(io.hEvent);
  }
};

const PluginHostTable* gHost = nullptr;
BridgeHost* gBridge = nullptr;
bool gFirstCreated = false;  // this process owns the pipe's first instance
std::vector<std::unique_ptr<Instance>> gListeners;
std::vector<std::unique_ptr<Instance>> gClients;  // served and refused
std::vector<char> gReply;
std::string gLastError;

// What the watcher waits on, handed over by each Poll: duplicated event handles it owns once it
// takes them. `generation` tells a wait overtaken by a newer Poll from one that saw real work.
struct Watch {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable armedChanged;
  std::vector<HANDLE> handed;  // the latest Poll's copies, not yet taken by the watcher
  DWORD timeoutMs = INFINITE;  // the soonest idle client's time
  std::uint64_t generation = 0;
  bool armed = false;
  bool stop = false;
  HANDLE interrupt = nullptr;  // auto-reset: a new arming or Stop ends a wait under way
};
// Never destroyed: an exit that skips Stop (a library's exit(), a stop from outside) would
// otherwise destroy a thread still joinable, and that aborts the program on its way out. The
// watcher only ever touches this record, so it may outlive everything else.
Watch& gWatch = *new Watch;
void (*gWake)() = nullptr;

void CloseAll(std::vector<HANDLE>& handles) {
  for (HANDLE h : handles) CloseHandle(h);
  handles.clear();
}

void Log(const std::string& text) {
  if (gHost != nullptr && gHost->log != nullptr) gHost->log(kInfo.id, text.c_str());
}

std::int32_t Fail(const std::string& why) {
  gLastError = why;
  return velmo::kPluginDevice;
}

std::unique_ptr<Instance> NewInstance(bool first) {
  auto in = std::make_unique<Instance>();
  in->io.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (in->io.hEvent == nullptr) return nullptr;
  // The first instance is created with FIRST_PIPE_INSTANCE: when another program already owns
  // the name it fails instead of quietly sharing it.
  const DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  in->pipe = CreateNamedPipeW(kPipeName, open, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                              PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, nullptr);
  if (in->pipe == INVALID_HANDLE_VALUE) return nullptr;
  if (ConnectNamedPipe(in->pipe, &in->io)) {
    in->phase = Instance::Phase::kReading;  // (not expected with overlapped I/O)
  } else {
    const DWORD e = GetLastError();
    if (e == ERROR_IO_PENDING) in->pending = true;
    else if (e == ERROR_PIPE_CONNECTED) in->phase = Instance::Phase::kReading;
    else return nullptr;
  }
  in->since = GetTickCount64();
  return in;
}

// Whether the instance's overlapped operation has finished; its byte count in `bytes`.
// False while it is still under way. A failed operation finishes with `ok` false.
bool Finished(Instance& in, DWORD& bytes, bool& ok, DWORD& error) {
  bytes = 0;
  ok = GetOverlappedResult(in.pipe, &in.io, &bytes, FALSE) != FALSE;
  error = ok ? 0 : GetLastError();
  if (!ok && error == ERROR_IO_INCOMPLETE) return false;
  in.pending = false;
  return true;
}

void StartWrite(Instance& in, std::string text) {
  in.reply = std::move(text);
  in.phase = Instance::Phase::kWriting;
  ResetEvent(in.io.hEvent);
  // A message-mode write completes when the client has read it; the overlapped result says when.
  if (WriteFile(in.pipe, in.reply.data(), DWORD(in.reply.size()), nullptr, &in.io) ||
      GetLastError() == ERROR_IO_PENDING) {
    in.pending = true;
  } else {
    in.phase = Instance::Phase::kDraining;  // the client is gone; the drain read notices
  }
}

void Serve(Instance& in) {
  gReply.resize(kReplyCap);
  const std::int32_t n = gBridge->dispatch(gBridge->user, in.request.c_str(), gReply.data(), std::int32_t(kReplyCap));
  if (n < 0) return StartWrite(in, "error: the editor is not taking commands\n");
  StartWrite(in, std::string(gReply.data(), std::strlen(gReply.data())));
}

// A complete piece of the request arrived: serve it once a line is whole, refuse it once it
// is too long.
void TakeRequestBytes(Instance& in, const char* data, std::size_t n) {
  if (in.refused) return;
  in.request.append(data, n);
  const std::size_t newline = in.request.find('\n');
  if (newline != std::string::npos && newline <= kRequestMax) {
    in.request.resize(newline);
    if (!in.request.empty() && in.request.back() == '\r') in.request.pop_back();
    return Serve(in);
  }
  if (in.request.size() > kRequestMax) {
    in.refused = true;
    in.request.clear();
    StartWrite(in, "error: request longer than " + std::to_string(kRequestMax) + " bytes - refused\n");
  }
}

// Starts a read of the next piece of the request (or of what a client sends after its reply).
bool StartRead(Instance& in) {
  ResetEvent(in.io.hEvent);
  // Whether it completes at once, later, or with more of the message to come, the overlapped
  // result tells: it is collected in Step like every other.
  if (ReadFile(in.pipe, in.chunk, sizeof in.chunk, nullptr, &in.io) || GetLastError() == ERROR_IO_PENDING ||
      GetLastError() == ERROR_MORE_DATA) {
    in.pending = true;
    return true;
  }
  return false;
}

// Moves one instance on as far as it can go without waiting; false when it is finished with.
bool Step(Instance& in) {
  for (;;) {
    if (!in.pending) {
      if (in.phase == Instance::Phase::kWriting) return false;  // (a write is always pending)
      if (!StartRead(in)) return false;  // the client hung up
    }
    DWORD bytes = 0, error = 0;
    bool ok = false;
    if (!Finished(in, bytes, ok, error)) return GetTickCount64() - in.since < kIdleMilliseconds;
    in.since = GetTickCount64();
    const bool data = ok || error == ERROR_MORE_DATA;
    switch (in.phase) {
      case Instance::Phase::kListening:
        return true;  // the listener is moved on by Poll
      case Instance::Phase::kReading:
        if (!data) return false;  // gone before its line was whole
        TakeRequestBytes(in, in.chunk, bytes);
        break;
      case Instance::Phase::kWriting:
        if (!ok) return false;
        // The reply is in the pipe; once the client hangs up it has read it. What it sends
        // meanwhile (the rest of a refused request) is dropped.
        in.phase = Instance::Phase::kDraining;
        break;
      case Instance::Phase::kDraining:
        if (!data) return false;
        break;
    }
  }
}

void WatchLoop() {
  std::vector<HANDLE> set;
  for (;;) {
    std::uint64_t generation = 0;
    DWORD timeout = INFINITE;
    {
      std::unique_lock<std::mutex> lock(gWatch.mutex);
      gWatch.armedChanged.wait(lock, [] { return gWatch.stop || gWatch.armed; });
      if (gWatch.stop) break;
      generation = gWatch.generation;
      timeout = gWatch.timeoutMs;
      CloseAll(set);
      set.push_back(gWatch.interrupt);  // not owned: left out of CloseAll below
      set.insert(set.end(), gWatch.handed.begin(), gWatch.handed.end());
      gWatch.handed.clear();
    }
    const DWORD r = WaitForMultipleObjects(DWORD(set.size()), set.data(), FALSE, timeout);
    set.erase(set.begin());  // the interrupt
    if (r == WAIT_OBJECT_0) {
      // A newer Poll: take its handles. Without one (this wait's own set) nothing changed.
      std::lock_guard<std::mutex> lock(gWatch.mutex);
      if (gWatch.handed.empty() && gWatch.generation == generation && !gWatch.stop) {
        gWatch.handed.swap(set);
      }
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(gWatch.mutex);
      if (gWatch.generation != generation || !gWatch.armed) continue;
      gWatch.armed = false;  // until the Poll this wake brings about arms it again
    }
    gWake();
  }
  CloseAll(set);
}

// End of every Poll: watch the instances still under way until the next one.
void ArmWatch() {
  if (!gWatch.thread.joinable()) return;
  std::vector<HANDLE> copies;
  const HANDLE self = GetCurrentProcess();
  ULONGLONG soonest = INFINITE;
  const ULONGLONG now = GetTickCount64();
  auto add = [&](const Instance& in, bool idles) {
    HANDLE copy = nullptr;
    if (in.io.hEvent != nullptr && DuplicateHandle(self, in.io.hEvent, self, &copy, SYNCHRONIZE, FALSE, 0))
      copies.push_back(copy);
    if (idles) {
      const ULONGLONG left = in.since + kIdleMilliseconds > now ? in.since + kIdleMilliseconds - now : 0;
      soonest = std::min(soonest, left);
    }
  };
  for (const auto& l : gListeners) add(*l, false);
  for (const auto& c : gClients) add(*c, true);
  {
    std::lock_guard<std::mutex> lock(gWatch.mutex);
    CloseAll(gWatch.handed);
    gWatch.handed.swap(copies);
    // A millisecond past the idle time, so the Poll it brings finds the client overdue.
    gWatch.timeoutMs = soonest == ULONGLONG(INFINITE) ? INFINITE : DWORD(std::min<ULONGLONG>(soonest + 1, 0x7FFFFFFF));
    ++gWatch.generation;
    gWatch.armed = true;
  }
  gWatch.armedChanged.notify_one();
  SetEvent(gWatch.interrupt);
  // A listener connected the moment it was made has no operation under way to set its event.
  for (const auto& l : gListeners)
    if (!l->pending) return gWake();
}

void StartWatch() {
  if (!velmo::PluginHostHas(gHost, offsetof(PluginHostTable, wake)) || gHost->wake == nullptr) return;
  gWatch.interrupt = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (gWatch.interrupt == nullptr) return;  // served as before, at the frame's pace
  gWake = gHost->wake;
  gWatch.stop = false;
  gWatch.armed = false;
  gWatch.thread = std::thread(WatchLoop);
}

void StopWatch() {
  if (gWatch.thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(gWatch.mutex);
      gWatch.stop = true;
    }
    gWatch.armedChanged.notify_one();
    SetEvent(gWatch.interrupt);
    gWatch.thread.join();
  }
  CloseAll(gWatch.handed);
  if (gWatch.interrupt != nullptr) CloseHandle(gWatch.interrupt);
  gWatch.interrupt = nullptr;
}

std::int32_t Start(BridgeHost* host) {
  if (host == nullptr || host->size < sizeof(BridgeHost) || host->dispatch == nullptr) return Fail("bad host record");
  if (!gListeners.empty()) return Fail("already serving");
  std::unique_ptr<Instance> first = NewInstance(true);
  if (!first) {
    const DWORD e = GetLastError();
    return Fail(e == ERROR_ACCESS_DENIED ? "another program serves \\\\.\\pipe\\velmo-bridge"
                                         : "cannot create \\\\.\\pipe\\velmo-bridge (error " + std::to_string(e) + ")");
  }
  gListeners.push_back(std::move(first));
  gFirstCreated = true;
  gBridge = host;
  StartWatch();
  ArmWatch();
  Log("serving \\\\.\\pipe\\velmo-bridge");
  return velmo::kPluginOk;
}

std::size_t ServedClients() {
  std::size_t n = 0;
  for (const auto& c : gClients) n += !c->refused;
  return n;
}

void Poll(void*) {
  if (gBridge == nullptr) return;
  // A connected listener becomes a client: served while fewer than kMaxClients are, else told
  // so in an error line. A listener whose connect failed (a client that came and went before
  // it was made, say) is dropped and made again below.
  for (std::size_t i = 0; i < gListeners.size();) {
    Instance& l = *gListeners[i];
    DWORD bytes = 0, error = 0;
    bool ok = false;
    if (l.pending && !Finished(l, bytes, ok, error)) {
      ++i;
      continue;
    }
    std::unique_ptr<Instance> taken = std::move(gListeners[i]);
    gListeners.erase(gListeners.begin() + std::ptrdiff_t(i));
    if (taken->phase == Instance::Phase::kListening && !ok && error != ERROR_PIPE_CONNECTED) continue;
    taken->phase = Instance::Phase::kReading;
    taken->since = GetTickCount64();
    if (ServedClients() >= kMaxClients) {
      taken->refused = true;
      StartWrite(*taken, "error: the editor is busy with " + std::to_string(kMaxClients) +
                             " other clients - try again\n");
    }
    gClients.push_back(std::move(taken));
  }
  for (std::size_t i = 0; i < gClients.size();) {
    if (Step(*gClients[i])) {
      ++i;
    } else {
      DisconnectNamedPipe(gClients[i]->pipe);
      gClients.erase(gClients.begin() + std::ptrdiff_t(i));
    }
  }
  // Listeners again up to kReadyInstances, within kMaxInstances in all: past that a client
  // finds the pipe busy and waits for a free instance rather than being cut off.
  while (gListeners.size() < kReadyInstances && gListeners.size() + gClients.size() < kMaxInstances) {
    std::unique_ptr<Instance> l = NewInstance(false);
    if (!l) break;
    gListeners.push_back(std::move(l));
  }
  ArmWatch();
}

void Stop(void*) {
  StopWatch();
  gClients.clear();
  gListeners.clear();
  gBridge = nullptr;
  gFirstCreated = false;
}

const ServiceTable kTable{sizeof(ServiceTable), 0, Start, Poll, Stop};

}  // namespace

VELMO_PLUGIN_EXPORT const PluginInfo* VelmoPluginGetInfo() { return &kInfo; }

VELMO_PLUGIN_EXPORT std::int32_t VelmoPluginInit(const PluginHostTable* host) {
  gHost = host;
  return velmo::kPluginOk;
}

VELMO_PLUGIN_EXPORT void VelmoPluginShutdown() {
  Stop(nullptr);
  gHost = nullptr;
}

VELMO_PLUGIN_EXPORT const char* VelmoPluginLastError() { return gLastError.c_str(); }

VELMO_PLUGIN_EXPORT const void* VelmoPluginGetTable(std::uint32_t category) {
  return category == velmo::kPluginService ? &kTable : nullptr;
}
