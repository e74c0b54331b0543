// The child on Windows: an anonymous pipe of which only the child's end is inheritable, and
// CreateProcessW with one command line in which every argument is quoted. An argument holding
// '"' could end its quotes and add arguments of its own, so such a text is refused rather than
// escaped. The child runs in a job of its own that ends it when the job's one handle, held here,
// closes: with the host process, however it ends.

#include <windows.h>

#include <cstring>
#include <new>

#include "child_process.h"

namespace plugcommon {

struct ChildProcess {
  HANDLE process = nullptr;
  HANDLE pipeEnd = nullptr;  // ours: the write end to its input or the read end of its output
  HANDLE job = nullptr;      // ends the child when closed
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
  delete child;
}

}  // namespace

int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why) {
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
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return kChildNoPipe;
  const bool feedsInput = pipe == ChildPipe::kInput;
  HANDLE theirs = feedsInput ? readEnd : writeEnd;
  HANDLE ours = feedsInput ? writeEnd : readEnd;
  SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);  // the child inherits only its own end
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
    return kChildNotStarted;
  }
  auto* child = new (std::nothrow) ChildProcess;
  if (!child) {
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    Reap(pi.hProcess);
    CloseHandle(job);
    CloseHandle(ours);
    return kChildOutOfMemory;
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  child->process = pi.hProcess;
  child->pipeEnd = ours;
  child->job = job;
  *out = child;
  return kChildStarted;
}

bool WriteToChild(ChildProcess* child, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const std::size_t chunk = bytes > kMostPerCall ? kMostPerCall : bytes;
    DWORD written = 0;
    if (!WriteFile(child->pipeEnd, at, DWORD(chunk), &written, nullptr) || written == 0) return false;
    at += written;
    bytes -= written;
  }
  return true;
}

std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    const std::size_t want = bytes - got > kMostPerCall ? kMostPerCall : bytes - got;
    DWORD n = 0;
    if (!ReadFile(child->pipeEnd, at + got, DWORD(want), &n, nullptr)) {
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
  int code = -1;
  if (WaitForSingleObject(child->process, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs)) == WAIT_OBJECT_0) {
    DWORD exit = 1;
    if (GetExitCodeProcess(child->process, &exit)) code = int(exit);
  } else {
    // Never leave a child running behind a reported failure.
    TerminateProcess(child->process, 1);
  }
  Reap(child->process);
  Free(child);
  return code;
}

void KillChild(ChildProcess* child) {
  CloseHandle(child->pipeEnd);
  TerminateProcess(child->process, 1);
  Reap(child->process);
  Free(child);
}

}  // namespace plugcommon
