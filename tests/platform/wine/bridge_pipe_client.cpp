// The bridge's client for Windows, the named-pipe twin of scripts/velmo-bridge, for the tests
// that drive velmo.exe under wine (where the Python client cannot open a Windows pipe): each
// argument is one command on its own connection; each reply is printed as it comes.
//   bridge_pipe_client [--pipe NAME] [--hold N] [--together N] command...
// --hold N keeps N connections open while the commands are sent, each silent after one ping
// (clients that hold on after their answer); --together N sends each command on N connections
// at once, from N threads, and prints every reply.
// A client whose every pipe instance is busy waits for a free one (WaitNamedPipe), and for its
// reply, within kTimeoutMilliseconds in all; one the editor answers as busy with other clients
// asks again within that time, unless connections are held (there the refusal is the answer).
// Exit status: 0 when every command was answered, 1 when the editor cannot be reached or sends
// nothing back in time, 2 for a usage error, 3 when a held connection was let go meanwhile.
// The commands go out in UTF-8, read from the wide command line: the narrow argv has already
// turned every character outside the ANSI code page into a question mark ("shot 名前.png").
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_arguments.h"

namespace {

constexpr ULONGLONG kTimeoutMilliseconds = 30000;  // like the socket client's

DWORD Left(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : DWORD(deadline - now);
}

HANDLE Connect(const std::string& name, ULONGLONG deadline, DWORD& error) {
  for (;;) {
    const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    // Every instance busy: wait for the editor's next free one. Another client may take it
    // first, so the wait repeats until the time is up. No pipe at all: no editor.
    if (error != ERROR_PIPE_BUSY || Left(deadline) == 0) return INVALID_HANDLE_VALUE;
    if (!WaitNamedPipeA(name.c_str(), Left(deadline)) && GetLastError() == ERROR_FILE_NOT_FOUND) {
      error = ERROR_FILE_NOT_FOUND;
      return INVALID_HANDLE_VALUE;
    }
  }
}

// One overlapped operation to its end within the deadline; false when it failed or ran out.
bool Finish(HANDLE h, OVERLAPPED& io, BOOL started, DWORD& bytes, ULONGLONG deadline, DWORD& error) {
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    error = GetLastError();
    return GetOverlappedResult(h, &io, &bytes, FALSE) != FALSE;
  }
  if (WaitForSingleObject(io.hEvent, Left(deadline)) != WAIT_OBJECT_0) {
    CancelIo(h);
    GetOverlappedResult(h, &io, &bytes, TRUE);
    error = WAIT_TIMEOUT;
    return false;
  }
  const bool ok = GetOverlappedResult(h, &io, &bytes, FALSE) != FALSE;
  error = ok ? 0 : GetLastError();
  return ok;
}

// Sends one line on an open connection and reads the reply message whole; false with the
// reason when no reply comes in time.
bool Exchange(HANDLE h, const std::string& command, ULONGLONG deadline, std::string& reply, std::string& why) {
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  OVERLAPPED io{};
  io.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const std::string line = command + "\n";
  DWORD n = 0, error = 0;
  // A refused request may be cut short on its way in; the refusal still waits to be read.
  Finish(h, io, WriteFile(h, line.data(), DWORD(line.size()), nullptr, &io), n, deadline, error);
  char chunk[65536];
  bool answered = true;
  for (;;) {
    ResetEvent(io.hEvent);
    DWORD got = 0;
    const bool ok = Finish(h, io, ReadFile(h, chunk, sizeof chunk, nullptr, &io), got, deadline, error);
    reply.append(chunk, got);
    if (ok) break;  // the message is complete
    if (error == WAIT_TIMEOUT) {
      why = "no reply within " + std::to_string(kTimeoutMilliseconds / 1000) + " s";
      answered = false;
      break;
    }
    if (error != ERROR_MORE_DATA) break;
  }
  CloseHandle(io.hEvent);
  if (answered && reply.empty()) why = "no reply";
  return answered && !reply.empty();
}

HANDLE Open(const std::string& name, ULONGLONG deadline, std::string& why) {
  DWORD error = 0;
  const HANDLE h = Connect(name, deadline, error);
  if (h == INVALID_HANDLE_VALUE)
    why = error == ERROR_PIPE_BUSY ? "every instance busy for " + std::to_string(kTimeoutMilliseconds / 1000) + " s"
                                   : "error " + std::to_string(error);
  return h;
}

bool IsBusyReply(const std::string& reply) { return reply.rfind("error: the editor is busy", 0) == 0; }

// One command on a connection of its own. With `retryBusy`, an editor that says it is busy with
// other clients is asked again a moment later, within the same time: a burst of clients may
// reach it faster than it serves them, as the socket client waits out a full backlog.
bool Send(const std::string& name, const std::string& command, bool retryBusy, std::string& reply, std::string& why) {
  const ULONGLONG deadline = GetTickCount64() + kTimeoutMilliseconds;
  for (;;) {
    const HANDLE h = Open(name, deadline, why);
    if (h == INVALID_HANDLE_VALUE) return false;
    reply.clear();
    const bool answered = Exchange(h, command, deadline, reply, why);
    CloseHandle(h);
    if (!answered || !retryBusy || !IsBusyReply(reply) || Left(deadline) < 50) return answered;
    Sleep(20);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = velmo::ProgramArguments(argc, argv);
  std::string name = "\\\\.\\pipe\\velmo-bridge";
  int hold = 0, together = 1;
  std::size_t first = 0;
  for (; first + 1 < args.size(); first += 2) {
    if (args[first] == "--pipe") name = args[first + 1];
    else if (args[first] == "--hold") hold = std::atoi(args[first + 1].c_str());
    else if (args[first] == "--together") together = std::atoi(args[first + 1].c_str());
    else break;
  }
  if (first >= args.size() || hold < 0 || hold > 64 || together < 1 || together > 64) {
    std::fputs("usage: bridge_pipe_client [--pipe NAME] [--hold N] [--together N] command...\n", stderr);
    return 2;
  }
  // Each held connection is answered a ping before the next is made and then kept, silent:
  // the answer shows the editor has taken it as a client, so the commands come after all of them.
  std::vector<HANDLE> held;
  for (int i = 0; i < hold; ++i) {
    std::string reply, why;
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMilliseconds;
    const HANDLE h = Open(name, deadline, why);
    if (h != INVALID_HANDLE_VALUE) held.push_back(h);
    if (h == INVALID_HANDLE_VALUE || !Exchange(h, "ping", deadline, reply, why) || reply != "ok\n") {
      std::fprintf(stderr, "bridge_pipe_client: could not hold connection %d: %s%s\n", i + 1, why.c_str(), reply.c_str());
      for (HANDLE k : held) CloseHandle(k);
      return 1;
    }
  }
  int status = 0;
  for (std::size_t i = first; i < args.size() && status == 0; ++i) {
    const std::size_t count = static_cast<std::size_t>(together);
    std::vector<std::string> replies(count), whys(count);
    std::vector<char> answered(count, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < together; ++t) {
      threads.emplace_back([&, t] {
        // All threads connect together, as separate clients would.
        ready.fetch_add(1);
        while (ready.load() < together) SwitchToThread();
        // Held connections are there to see the editor refuse a client: then it is not asked again.
        answered[std::size_t(t)] = Send(name, args[i], hold == 0, replies[std::size_t(t)], whys[std::size_t(t)]);
      });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < together; ++t) {
      if (!answered[std::size_t(t)]) {
        std::fprintf(stderr, "bridge_pipe_client: '%s' at %s: %s\n", args[i].c_str(), name.c_str(), whys[std::size_t(t)].c_str());
        status = 1;
        continue;
      }
      std::fwrite(replies[std::size_t(t)].data(), 1, replies[std::size_t(t)].size(), stdout);
    }
    std::fflush(stdout);
  }
  // A held connection the editor let go (one idle too long) made room for the commands: what
  // they were answered says nothing about a full editor. Exit 3 tells the caller to try again.
  bool allHeld = true;
  for (HANDLE h : held) {
    DWORD avail = 0;
    allHeld = allHeld && PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr);
    CloseHandle(h);
  }
  if (status == 0 && !allHeld) {
    std::fputs("bridge_pipe_client: a held connection was let go before the end\n", stderr);
    return 3;
  }
  return status;
}
