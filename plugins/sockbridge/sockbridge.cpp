// sockbridge: the remote-control bridge's service plug-in for POSIX systems. It serves a
// Unix-domain socket that only this user can reach, reads one request line per connection,
// hands it to the editor through the host's dispatch callback and writes the reply back before
// closing. Everything runs inside the host's Poll on the UI thread, without blocking on a
// client: a connection is read only when it has bytes waiting.
//
// The editor rests while nothing moves, so Poll may not come round for a long time. A watcher
// thread sleeps on the sockets Poll left open and, when one stirs, calls the host's wake: the
// next frame polls at once. The watcher only watches; every read and write stays in Poll.
//
// The socket is the path in VELMO_BRIDGE_SOCKET, else "velmo-bridge.sock" beside the program
// (the editor's data folder), which is what the client scripts/velmo-bridge uses by default.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A request is one line of at most this many bytes, newline excluded. A longer one is refused
// whole: cutting it would run its tail as if it were a command of its own.
constexpr std::size_t kRequestMax = 4096;
constexpr std::size_t kReplyCap = std::size_t(1) << 20;  // "state" and "help" fit many times over
constexpr int kAcceptPerPoll = 16;
// Connections are accepted only in the frame's Poll: a burst of clients (a test's parallel
// pings, a script's workers) waits in the backlog meanwhile, and one past it is refused with
// EAGAIN. The system caps it at its own limit (net.core.somaxconn).
constexpr int kListenBacklog = SOMAXCONN;
constexpr double kIdleSeconds = 5.0;  // a client that connects and says nothing is let go

struct Client {
  int fd = -1;
  std::string buffer;
  double since = 0.0;
  bool refused = false;  // answered already; what it still sends is read and dropped
};

const PluginInfo kInfo{40, velmo::kPluginApiVersion, velmo::kPluginService, 0, "sockbridge",
                       "Unix socket bridge", "1.0"};
const PluginHostTable* gHost = nullptr;
BridgeHost* gBridge = nullptr;
int gListen = -1;
std::string gPath;
std::vector<Client> gClients;
std::vector<char> gReply;
std::string gLastError;

// What the watcher sleeps on, handed over by each Poll. `generation` tells a watch that was
// overtaken by a newer Poll (its sockets may be closed by now) from one that saw real work.
struct Watch {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable armedChanged;
  std::vector<int> fds;
  int timeoutMs = -1;  // the soonest idle client's time; -1 none
  std::uint64_t generation = 0;
  bool armed = false;
  bool stop = false;
  int interrupt[2] = {-1, -1};  // a pipe: a new arming or Stop ends a poll under way
};
// Never destroyed: an exit that skips Stop (Xlib's exit on an X error, a library's exit(1))
// would otherwise destroy a thread still joinable, and that aborts the program on its way out.
// The watcher only ever touches this record, so it may outlive everything else.
Watch& gWatch = *new Watch;
void (*gWake)() = nullptr;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Log(const std::string& text) {
  if (gHost != nullptr && gHost->log != nullptr) gHost->log(kInfo.id, text.c_str());
}

std::int32_t Fail(const std::string& why) {
  gLastError = why;
  return velmo::kPluginDevice;
}

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  *slash = '\0';
  return path[0] ? path : "/";
}

std::string Endpoint() {
  const char* env = std::getenv("VELMO_BRIDGE_SOCKET");
  if (env != nullptr && env[0] != '\0') return env;
  return ProgramFolder() + "/velmo-bridge.sock";
}

// Only this user may create or replace files in the socket's folder; otherwise another user
// could swap the socket for one of their own.
bool FolderIsPrivate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat st{};
  if (stat(dir.c_str(), &st) != 0) return false;
  const bool sticky = (st.st_mode & S_ISVTX) != 0;  // like /tmp: others cannot replace our file
  return st.st_uid == getuid() && ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || sticky);
}

bool SameUser(int fd) {
#if defined(SO_PEERCRED)
  struct ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  return getpeereid(fd, &uid, &gid) == 0 && uid == getuid();
#endif
}

void Answer(int fd, const char* text, std::size_t length) {
  // The reply goes out whole: the client reads until the connection closes.
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  while (length > 0) {
    const ssize_t n = send(fd, text, length, MSG_NOSIGNAL);
    if (n <= 0) break;
    text += n;
    length -= std::size_t(n);
  }
}

void Serve(Client& c, const std::string& request) {
  gReply.resize(kReplyCap);
  const std::int32_t n = gBridge->dispatch(gBridge->user, request.c_str(), gReply.data(), std::int32_t(kReplyCap));
  if (n < 0) {
    static const char kNoHandler[] = "error: the editor is not taking commands\n";
    Answer(c.fd, kNoHandler, sizeof kNoHandler - 1);
    return;
  }
  Answer(c.fd, gReply.data(), std::strlen(gReply.data()));
}

// True when the client is finished with (answered, refused or gone).
bool Pump(Client& c, double now) {
  char chunk[1024];
  for (;;) {
    const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      if (c.refused) continue;
      c.buffer.append(chunk, std::size_t(n));
      const std::size_t newline = c.buffer.find('\n');
      if (newline != std::string::npos && newline <= kRequestMax) {
        std::string request = c.buffer.substr(0, newline);
        if (!request.empty() && request.back() == '\r') request.pop_back();
        Serve(c, request);
        return true;
      }
      if (c.buffer.size() > kRequestMax) {
        const std::string refusal = "error: request longer than " + std::to_string(kRequestMax) + " bytes - refused\n";
        Answer(c.fd, refusal.data(), refusal.size());
        // Closing with unread bytes would reset the connection and lose the refusal on the
        // way: end our side and drop the rest of the request as it comes.
        shutdown(c.fd, SHUT_WR);
        fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
        c.refused = true;
        c.buffer.clear();
        c.since = now;
        continue;
      }
      continue;
    }
    if (n == 0) {  // the client closed its side: what it sent is the request
      if (!c.refused && !c.buffer.empty()) Serve(c, c.buffer);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return now - c.since > kIdleSeconds;
    return true;
  }
}

void WatchLoop() {
  std::vector<pollfd> set;
  for (;;) {
    std::uint64_t generation = 0;
    int timeout = -1;
    {
      std::unique_lock<std::mutex> lock(gWatch.mutex);
      gWatch.armedChanged.wait(lock, [] { return gWatch.stop || gWatch.armed; });
      if (gWatch.stop) return;
      generation = gWatch.generation;
      timeout = gWatch.timeoutMs;
      set.assign(1, pollfd{gWatch.interrupt[0], POLLIN, 0});
      for (const int fd : gWatch.fds) set.push_back(pollfd{fd, POLLIN, 0});
    }
    const int n = poll(set.data(), nfds_t(set.size()), timeout);
    if (n < 0 && errno == EINTR) continue;
    if (set[0].revents != 0) {
      char drain[64];
      while (read(gWatch.interrupt[0], drain, sizeof drain) > 0) {
      }
    }
    bool stirred = n <= 0;  // an idle client's time ran out, or poll failed: Poll sorts it out
    for (std::size_t i = 1; i < set.size(); ++i) stirred = stirred || set[i].revents != 0;
    if (!stirred) continue;
    {
      std::lock_guard<std::mutex> lock(gWatch.mutex);
      if (gWatch.generation != generation || !gWatch.armed) continue;
      gWatch.armed = false;  // until the Poll this wake brings about arms it again
    }
    gWake();
  }
}

// End of every Poll: watch the sockets still open until the next one.
void ArmWatch(double now) {
  if (!gWatch.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(gWatch.mutex);
    gWatch.fds.clear();
    gWatch.fds.push_back(gListen);
    double soonest = -1.0;
    for (const Client& c : gClients) {
      gWatch.fds.push_back(c.fd);
      const double left = c.since + kIdleSeconds - now;
      if (soonest < 0.0 || left < soonest) soonest = left;
    }
    // A millisecond past the idle time, so the Poll it brings finds the client overdue.
    gWatch.timeoutMs = soonest < 0.0 ? -1 : int(std::ceil(std::max(soonest, 0.0) * 1000.0)) + 1;
    ++gWatch.generation;
    gWatch.armed = true;
  }
  gWatch.armedChanged.notify_one();
  const char poke = 1;
  static_cast<void>(write(gWatch.interrupt[1], &poke, 1));  // a full pipe already says the same
}

void StartWatch() {
  if (!velmo::PluginHostHas(gHost, offsetof(PluginHostTable, wake)) || gHost->wake == nullptr) return;
  if (pipe2(gWatch.interrupt, O_NONBLOCK | O_CLOEXEC) != 0) return;  // served as before, at the frame's pace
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
    const char poke = 1;
    static_cast<void>(write(gWatch.interrupt[1], &poke, 1));
    gWatch.thread.join();
  }
  for (int& fd : gWatch.interrupt) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  gWatch.fds.clear();
}

std::int32_t Start(BridgeHost* host) {
  if (host == nullptr || host->size < sizeof(BridgeHost) || host->dispatch == nullptr) return Fail("bad host record");
  if (gListen >= 0) return Fail("already serving");
  const std::string path = Endpoint();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return Fail("socket path too long: " + path);
  if (!FolderIsPrivate(path)) return Fail("the folder of " + path + " is writable by other users");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

  struct stat st{};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return Fail(path + " exists and is not a socket");
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    if (live) return Fail("another editor serves " + path);
    unlink(path.c_str());  // left behind by a run that did not stop cleanly
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(std::string("socket: ") + std::strerror(errno));
  // Created private: there is no moment at which another user could connect.
  const mode_t old = umask(0177);
  const int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
    const std::string why = std::strerror(errno);
    close(fd);
    if (bound == 0) unlink(path.c_str());
    return Fail("cannot serve " + path + ": " + why);
  }
  gListen = fd;
  gPath = path;
  gBridge = host;
  StartWatch();
  ArmWatch(Now());
  Log("serving " + path);
  return velmo::kPluginOk;
}

void Poll(void*) {
  if (gListen < 0) return;
  const double now = Now();
  for (int i = 0; i < kAcceptPerPoll; ++i) {
    const int fd = accept4(gListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    if (!SameUser(fd)) {
      close(fd);
      continue;
    }
    gClients.push_back(Client{fd, {}, now});
  }
  for (std::size_t i = 0; i < gClients.size();) {
    if (Pump(gClients[i], now)) {
      close(gClients[i].fd);
      gClients.erase(gClients.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  ArmWatch(now);
}

void Stop(void*) {
  StopWatch();  // first: it must not sleep on sockets about to close
  for (Client& c : gClients) close(c.fd);
  gClients.clear();
  if (gListen >= 0) {
    close(gListen);
    unlink(gPath.c_str());
  }
  gListen = -1;
  gBridge = nullptr;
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
