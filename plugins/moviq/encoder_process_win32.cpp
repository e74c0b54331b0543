// The encoder child on Windows: an anonymous pipe whose read end alone is inheritable and
// CreateProcessW with one quoted command line. A path holding '"' could end its quotes and add
// arguments of its own, so such a text is refused rather than escaped.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "encoder_process.h"

namespace moviq {

// Owns both handles from a successful StartEncoder until FinishEncoder or KillEncoder closes them
// and deletes the record, so exactly one of those two may be called, once, and the pointer is dead
// afterwards.
struct EncoderProcess {
  HANDLE process = nullptr;
  HANDLE writeEnd = nullptr;
};

namespace {

constexpr std::size_t kCommandBytes = 1400;  // both NUL included
constexpr std::size_t kAudioBytes = 600;

// The length -1 makes both calls count the terminator, so "ab" gives n = 3 and the final resize
// drops the extra NUL. A failed conversion gives an empty string.
std::wstring Widen(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), n);
  w.resize(std::size_t(n - 1));
  return w;
}

}  // namespace

int StartEncoder(const EncoderCommand& c, EncoderProcess** out, const char** why) {
  for (const char* text : {c.program, c.wavPath, c.outPath}) {
    if (std::strchr(text, '"')) {
      *why = "bad arguments - a path holds a double quote";
      return 2;
    }
  }
  char audio[kAudioBytes] = "";
  if (c.wavPath[0] != '\0') {
    const int n = std::snprintf(audio, sizeof audio,
                                " -i \"%s\" -c:a aac -b:a 192k -map 0:v:0 -map 1:a:0 -shortest", c.wavPath);
    // snprintf returns the length it needed without the NUL: 599 characters fit, 600 are refused,
    // so a cut path never reaches ffmpeg.
    if (n < 0 || std::size_t(n) >= sizeof audio) {
      *why = "bad arguments - the command line is too long";
      return 2;
    }
  }
  char command[kCommandBytes];
  // `audio` brings its own leading space and directly follows the "-" of standard input: empty, it
  // leaves "-i - -c:v"; filled, "-i - -i "a.wav" ... -shortest -c:v", making the sound input 1 as
  // its -map expects.
  const int n = std::snprintf(command, sizeof command,
                              "\"%s\" -y -loglevel error -f rawvideo -pix_fmt rgba -s %dx%d -r %.5f -i -%s -c:v %s "
                              "-crf %d -pix_fmt yuv420p -vf \"scale=trunc(iw/2)*2:trunc(ih/2)*2\" \"%s\"",
                              c.program, c.width, c.height, c.fps, audio, c.codec, c.crf, c.outPath);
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
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // the child inherits only the read end

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = readEnd;
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // With no application name, Windows takes the program from the first quoted token and searches
  // the PATH for a bare name. The call may modify the command line, hence the writable buffer.
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return 3;
  }
  // The child holds its own copy. Keeping this one open would stop writes from failing once the
  // child has died.
  CloseHandle(readEnd);
  CloseHandle(pi.hThread);
  auto* p = new (std::nothrow) EncoderProcess;
  if (!p) {
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(writeEnd);
    return 1;
  }
  p->process = pi.hProcess;
  p->writeEnd = writeEnd;
  *out = p;
  return 0;
}

bool WriteToEncoder(EncoderProcess* p, const void* data, std::size_t bytes) {
  DWORD written = 0;
  // WriteFile counts in a DWORD, so a larger size would be silently truncated.
  if (bytes > 0xFFFFFFFFu) return false;
  return WriteFile(p->writeEnd, data, DWORD(bytes), &written, nullptr) && written == bytes;
}

int FinishEncoder(EncoderProcess* p, int timeoutMs) {
  // Closing the pipe is ffmpeg's end of input; it must precede the wait, or ffmpeg would keep
  // waiting for frames until the timeout.
  CloseHandle(p->writeEnd);
  int code = -1;
  if (WaitForSingleObject(p->process, DWORD(timeoutMs)) == WAIT_OBJECT_0) {
    DWORD exit = 1;
    if (GetExitCodeProcess(p->process, &exit)) code = int(exit);
  } else {
    // Never leave an encoder running behind a reported failure.
    TerminateProcess(p->process, 1);
    // Termination is asynchronous; this wait makes sure the process is gone before returning.
    // `code` stays -1.
    WaitForSingleObject(p->process, INFINITE);
  }
  CloseHandle(p->process);
  delete p;
  return code;
}

void KillEncoder(EncoderProcess* p) {
  CloseHandle(p->writeEnd);
  TerminateProcess(p->process, 1);
  WaitForSingleObject(p->process, INFINITE);
  CloseHandle(p->process);
  delete p;
}

}  // namespace moviq
