// The decoder child on Windows: an anonymous pipe whose write end alone is inheritable and
// CreateProcessW with one quoted command line. A path holding '"' could end its quotes and add
// arguments of its own, so such a text is refused rather than escaped.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "decoder_process.h"

namespace vidin {

// Launches the decoder with its output on a pipe, then serves that output in blocks of the asked
// size. StartDecoder checks and builds the command line before it opens a handle, and on success
// hands out a DecoderProcess that owns the process handle and the pipe's read end. ReadFromDecoder
// can then be called until it returns a short count, and FinishDecoder or KillDecoder ends the
// session by closing both handles and freeing the object.
struct DecoderProcess {
  HANDLE process = nullptr;
  HANDLE readEnd = nullptr;
};

namespace {

constexpr std::size_t kCommandBytes = 1600;

std::wstring Widen(const char* utf8) {
  // The length of -1 makes the count include the terminator: "ffmpeg" measures 7, and the last
  // resize keeps 6.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), n);
  w.resize(std::size_t(n - 1));
  return w;
}

}  // namespace

int StartDecoder(const DecoderCommand& c, DecoderProcess** out, const char** why) {
  for (const char* text : {c.program, c.inPath}) {
    if (std::strchr(text, '"')) {
      *why = "bad arguments - a path holds a double quote";
      return 2;
    }
  }
  char command[kCommandBytes];
  const int n = std::snprintf(
      command, sizeof command,
      "\"%s\" -nostdin -hide_banner -loglevel error -ss %.3f -i \"%s\" -an -vf "
      "\"fps=%.5f,scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=black@0\" "
      "-f rawvideo -pix_fmt rgba -",
      c.program, c.startSeconds, c.inPath, c.fps, c.width, c.height, c.width, c.height);
  // snprintf returns the length the whole text needs, so 1599 still fits with its terminator and
  // 1600 means it was cut.
  if (n < 0 || std::size_t(n) >= sizeof command) {
    *why = "bad arguments - the command line is too long";
    return 2;
  }
  std::wstring wide = Widen(command);

  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return 5;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // the child inherits only the write end
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nul;
  si.hStdOutput = writeEnd;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, hence the modifiable buffer.
  const BOOL started =
      CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  // Unless this copy is closed, ReadFile keeps waiting after the child exits instead of reporting
  // a broken pipe.
  CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(readEnd);
    return 3;
  }
  CloseHandle(pi.hThread);
  auto* p = new (std::nothrow) DecoderProcess;
  if (!p) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(readEnd);
    return 1;
  }
  p->process = pi.hProcess;
  p->readEnd = readEnd;
  *out = p;
  return 0;
}

std::int64_t ReadFromDecoder(DecoderProcess* p, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    // ReadFile takes a 32-bit count: uncapped, a request of exactly 4 GiB would become 0 and look
    // like the end of the output.
    const std::size_t want = bytes - got > 0x40000000u ? 0x40000000u : bytes - got;
    DWORD n = 0;
    if (!ReadFile(p->readEnd, at + got, DWORD(want), &n, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the child closed its output
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return std::int64_t(got);
}

int FinishDecoder(DecoderProcess* p) {
  // Closing first makes the child's further writes fail, so it cannot hang on a full pipe during
  // the unlimited wait.
  CloseHandle(p->readEnd);
  int code = -1;
  if (WaitForSingleObject(p->process, INFINITE) == WAIT_OBJECT_0) {
    DWORD exit = 1;
    if (GetExitCodeProcess(p->process, &exit)) code = int(exit);
  }
  CloseHandle(p->process);
  delete p;
  return code;
}

void KillDecoder(DecoderProcess* p) {
  CloseHandle(p->readEnd);
  TerminateProcess(p->process, 1);
  // TerminateProcess can return before the process is gone, so this waits until it has ended.
  WaitForSingleObject(p->process, INFINITE);
  CloseHandle(p->process);
  delete p;
}

}  // namespace vidin
