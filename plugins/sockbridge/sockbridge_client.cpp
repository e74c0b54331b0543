// sockbridge_client: the bridge client as a small program, for the tests that poll a running
// editor many times a second: the same arguments, replies and exit status as scripts/velmo-bridge
// (which stays the client for people), without starting an interpreter per command.
//
//   sockbridge_client --socket PATH COMMAND...
//
// Each command is sent on its own connection and its reply printed as it comes. Exit status: 0
// when every command was answered (an "error: ..." reply is still an answer), 1 when the editor
// cannot be reached or sends nothing back, 2 for a usage error.
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kTimeoutSeconds = 30;  // "shot" and "state" answer within a frame; a busy editor may take longer

// The reply to one command, or false with the reason when the editor cannot be reached.
bool Send(const std::string& path, const std::string& command, std::string& reply, std::string& why) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) {
    why = "the socket path is too long";
    return false;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  timeval limit{kTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Blocking, so a backlog full for a moment (a burst of clients between two of the editor's
  // frames) is waited out within the send timeout instead of failing with EAGAIN.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    why = std::strerror(errno);
    close(fd);
    return false;
  }
  // A refusal may come before the whole line is sent: it is waiting to be read either way.
  const std::string line = command + "\n";
  for (std::size_t sent = 0; sent < line.size();) {
    const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += std::size_t(n);
  }
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, std::size_t(n));
  close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "--socket") != 0) {
    std::fprintf(stderr, "usage: sockbridge_client --socket PATH COMMAND...\n");
    return 2;
  }
  const std::string path = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string command = argv[i];
    if (command.find('\n') != std::string::npos) {
      std::fprintf(stderr, "sockbridge_client: a command is one line\n");
      return 2;
    }
    std::string reply, why;
    if (!Send(path, command, reply, why)) {
      std::fprintf(stderr, "sockbridge_client: cannot reach the editor at %s (%s)\n", path.c_str(), why.c_str());
      return 1;
    }
    if (reply.empty()) {
      std::fprintf(stderr, "sockbridge_client: no reply to '%s'\n", command.c_str());
      return 1;
    }
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
