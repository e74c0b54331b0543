// The bridge's client for Windows, the named-pipe twin of scripts/velmo-bridge, for the tests
// that drive velmo.exe under wine (where the Python client cannot open a Windows pipe): each
// argument is one command on its own connection; each reply is printed as it comes.
//   bridge_pipe_client [--pipe NAME] command...
// Exit status: 0 when every command was answered, 1 when the editor cannot be reached, 2 for a
// usage error.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kWaitMilliseconds = 5000;

HANDLE Connect(const std::string& name) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    // Every instance busy: wait for the editor's next one.
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name.c_str(), kWaitMilliseconds)) break;
  }
  return INVALID_HANDLE_VALUE;
}

// Sends one line and reads the reply message whole; false when the editor cannot be reached.
bool Send(const std::string& name, const std::string& command, std::string& reply) {
  const HANDLE h = Connect(name);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  const std::string line = command + "\n";
  DWORD written = 0;
  // A refused request may be cut short on its way in; the refusal still waits to be read.
  WriteFile(h, line.data(), DWORD(line.size()), &written, nullptr);
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    const BOOL ok = ReadFile(h, chunk, sizeof chunk, &got, nullptr);
    reply.append(chunk, got);
    if (ok) break;  // the message is complete
    if (GetLastError() != ERROR_MORE_DATA) break;
  }
  CloseHandle(h);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "\\\\.\\pipe\\velmo-bridge";
  int first = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--pipe") == 0) {
    name = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fputs("usage: bridge_pipe_client [--pipe NAME] command...\n", stderr);
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    std::string reply;
    if (!Send(name, argv[i], reply)) {
      std::fprintf(stderr, "bridge_pipe_client: cannot reach the editor at %s (error %lu)\n", name.c_str(),
                   GetLastError());
      return 1;
    }
    if (reply.empty()) {
      std::fprintf(stderr, "bridge_pipe_client: no reply to '%s'\n", argv[i]);
      return 1;
    }
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fflush(stdout);
  }
  return 0;
}
