// The child on Windows: an anonymous pipe of which only the child's end is inheritable, and
// CreateProcessW with one command line in which every argument is quoted. An argument holding
// '"' could end its quotes and add arguments of its own, so such a text is refused rather than
// escaped. The child runs in a job of its own that ends it when the job's one handle, held here,
// closes: with the host process, however it ends. The pipe is a named one whose end here is
// overlapped (an anonymous pipe cannot be): every wait on the child waits on an event in slices,
// asking the caller's ChildStop between them, so a child that stops reading without ending never
// holds the thread for good.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "child_process.h"

namespace plugcommon {

struct ChildProcess {
  HANDLE process = nullptr;
  HANDLE pipeEnd = nullptr;  // ours, overlapped: the write end to its input or the read end of its output
  HANDLE event = nullptr;    // signalled when an overlapped call on pipeEnd completes
  HANDLE job = nullptr;      // ends the child when closed
  ChildStop stop;
};

namespace {

constexpr std::size_t kCommandChars = 32767;  // CreateProcessW's limit, the terminator included
constexpr std::size_t kMostPerCall = 0x40000000u;

std::wstring Widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
  w.resize(std::size_t(n - 1));
  return w;
}

// Each argument in double quotes. Backslashes are literal except before a quote, so the ones
// that end an argument are doubled to keep its closing quote a quote.
std::string CommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += a;
    for (std::size_t i = a.size(); i > 0 && a[i - 1] == '\\'; --i) line += '\\';
    line += '"';
  }
  return line;
}

void Reap(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
}

// Killed children not yet ended when their kill gave up waiting.
std::mutex g_leftLock;
std::vector<HANDLE> g_left;

void KillAndReap(HANDLE process) {
  TerminateProcess(process, 1);
  if (WaitForSingleObject(process, DWORD(kChildReapMs)) == WAIT_OBJECT_0) {
    CloseHandle(process);
    return;
  }
  const std::lock_guard<std::mutex> hold(g_leftLock);
  try {
    g_left.push_back(process);
  } catch (const std::bad_alloc&) {
    CloseHandle(process);  // the job still ends it; only its exit goes unseen
  }
}

bool Stopped(const ChildProcess* child) {
  return child->stop.stopped != nullptr && child->stop.stopped(child->stop.context) != 0;
}

enum class PipeCall { kDone, kBroken, kStopped };

// Runs one overlapped ReadFile or WriteFile on our end to its completion, asking the ChildStop
// every kChildStopCheckMs; a stop cancels the call and waits for the cancel to land, so the
// buffer is ours again on return. `moved`: the bytes it moved.
template <typename Call>
PipeCall RunOverlapped(ChildProcess* child, Call call, DWORD& moved) {
  moved = 0;
  OVERLAPPED ov{};
  ov.hEvent = child->event;
  ResetEvent(child->event);
  if (!call(&ov) && GetLastError() != ERROR_IO_PENDING) return PipeCall::kBroken;
  for (;;) {
    if (WaitForSingleObject(child->event, DWORD(kChildStopCheckMs)) == WAIT_OBJECT_0) break;
    if (Stopped(child)) {
      CancelIoEx(child->pipeEnd, &ov);
      GetOverlappedResult(child->pipeEnd, &ov, &moved, TRUE);
      return PipeCall::kStopped;
    }
  }
  return GetOverlappedResult(child->pipeEnd, &ov, &moved, FALSE) ? PipeCall::kDone : PipeCall::kBroken;
}

// A pipe name no other process has made: this process's id and a count.
std::wstring FreshPipeName() {
  static std::atomic<unsigned> count{0};
  wchar_t name[96];
  std::swprintf(name, sizeof name / sizeof name[0], L"\\\\.\\pipe\\velmo-child-%lu-%u", GetCurrentProcessId(),
                count.fetch_add(1));
  return name;
}

// Our end (overlapped) and the child's (inheritable, blocking) of a new pipe that carries bytes
// toward the child when `towardChild`; false when either cannot be made.
bool MakePipe(bool towardChild, HANDLE& ours, HANDLE& theirs) {
  const std::wstring name = FreshPipeName();
  constexpr DWORD kBufferBytes = 64 * 1024;
  ours = CreateNamedPipeW(name.c_str(),
                          (towardChild ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND) | FILE_FLAG_OVERLAPPED |
                              FILE_FLAG_FIRST_PIPE_INSTANCE,
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kBufferBytes, kBufferBytes, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  theirs = CreateFileW(name.c_str(), towardChild ? GENERIC_READ : GENERIC_WRITE, 0, &sa, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (theirs == INVALID_HANDLE_VALUE) {
    CloseHandle(ours);
    return false;
  }
  return true;
}

// A job that kills what is in it when its last handle closes; null when none can be made.
HANDLE MakeEndingJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// Frees the child once it has been reaped; closing its job ends anything it left running.
void Free(ChildProcess* child) {
  if (child->job) CloseHandle(child->job);
  if (child->event) CloseHandle(child->event);
  delete child;
}

}  // namespace

int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why) {
  ReapLeftChildren();
  if (args.empty()) return kChildNotStarted;
  for (const std::string& a : args) {
    if (std::strchr(a.c_str(), '"')) {
      *why = "bad arguments - a path holds a double quote";
      return kChildRefused;
    }
  }
  std::wstring wide;
  try {
    wide = Widen(CommandLine(args));
  } catch (const std::bad_alloc&) {
    return kChildOutOfMemory;
  }
  if (wide.size() >= kCommandChars) {
    *why = "bad arguments - the command line is too long";
    return kChildRefused;
  }

  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  const bool feedsInput = pipe == ChildPipe::kInput;
  HANDLE ours = nullptr, theirs = nullptr;  // the child inherits only its own end
  if (!MakePipe(feedsInput, ours, theirs)) return kChildNoPipe;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) {
    CloseHandle(ours);
    CloseHandle(theirs);
    return kChildNoPipe;
  }
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (!feedsInput)
    nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = feedsInput ? theirs : nul;
  si.hStdOutput = feedsInput ? GetStdHandle(STD_OUTPUT_HANDLE) : theirs;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // Suspended until it is in the job, so nothing it starts can be outside it; a child that
  // cannot be tied to this process is not started.
  HANDLE job = MakeEndingJob();
  PROCESS_INFORMATION pi{};
  BOOL started = job != nullptr && CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE,
                                                  CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &si, &pi);
  CloseHandle(theirs);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (started && !AssignProcessToJobObject(job, pi.hProcess)) {
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    Reap(pi.hProcess);
    started = FALSE;
  }
  if (!started) {
    if (job) CloseHandle(job);
    CloseHandle(ours);
    CloseHandle(event);
    return kChildNotStarted;
  }
  auto* child = new (std::nothrow) ChildProcess;
  if (!child) {
    CloseHandle(pi.hThread);
    KillAndReap(pi.hProcess);
    CloseHandle(job);
    CloseHandle(ours);
    CloseHandle(event);
    return kChildOutOfMemory;
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  child->process = pi.hProcess;
  child->pipeEnd = ours;
  child->event = event;
  child->job = job;
  *out = child;
  return kChildStarted;
}

void WatchChild(ChildProcess* child, ChildStop stop) { child->stop = stop; }

ChildWrite WriteToChild(ChildProcess* child, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const DWORD chunk = DWORD(bytes > kMostPerCall ? kMostPerCall : bytes);
    DWORD written = 0;
    const PipeCall call = RunOverlapped(
        child, [&](OVERLAPPED* ov) { return WriteFile(child->pipeEnd, at, chunk, nullptr, ov) != FALSE; }, written);
    if (call == PipeCall::kStopped) return ChildWrite::kStopped;
    if (call == PipeCall::kBroken || written == 0) return ChildWrite::kBroken;
    at += written;
    bytes -= written;
  }
  return ChildWrite::kWritten;
}

std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    const DWORD want = DWORD(bytes - got > kMostPerCall ? kMostPerCall : bytes - got);
    DWORD n = 0;
    const PipeCall call = RunOverlapped(
        child, [&](OVERLAPPED* ov) { return ReadFile(child->pipeEnd, at + got, want, nullptr, ov) != FALSE; }, n);
    if (call == PipeCall::kStopped) return kChildReadStopped;
    if (call == PipeCall::kBroken) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the child closed its output
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return std::int64_t(got);
}

int FinishChild(ChildProcess* child, int timeoutMs) {
  CloseHandle(child->pipeEnd);
  child->pipeEnd = nullptr;
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutMs < 0 ? 0 : timeoutMs);
  int code = -1;
  for (;;) {
    if (WaitForSingleObject(child->process, DWORD(kChildStopCheckMs)) == WAIT_OBJECT_0) {
      DWORD exit = 1;
      if (GetExitCodeProcess(child->process, &exit)) code = int(exit);
      Reap(child->process);
      Free(child);
      return code;
    }
    if (Stopped(child)) {
      code = kChildStopped;
      break;
    }
    // Never leave a child running behind a reported failure.
    if (timeoutMs >= 0 && GetTickCount64() >= deadline) break;
  }
  KillChild(child);
  return code;
}

void KillChild(ChildProcess* child) {
  if (child->pipeEnd) CloseHandle(child->pipeEnd);
  KillAndReap(child->process);
  Free(child);
  ReapLeftChildren();
}

void ReapLeftChildren() {
  const std::lock_guard<std::mutex> hold(g_leftLock);
  std::erase_if(g_left, [](HANDLE process) {
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(process);
    return true;
  });
}

}  // namespace plugcommon
