#pragma once
// For tests that a child process ends with the process that started it: a child that writes its
// process id to a file and then lingers (it never ends on its own while a test waits), and the
// looks a test takes at it: its id once written, and whether it is gone. Every wait is on such a
// sign, bounded so a broken tie fails the test instead of hanging it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fstream>
#include <unistd.h>
#endif

namespace velmo::testing {

// The variable that hands a lingering child the file for its id, through the environment every
// child inherits.
inline constexpr const char* kLingerIdFileVariable = "VELMO_TEST_LINGER_ID_FILE";

// Set for a video plug-in's child: the editor tests' program, started with an encoder's or a
// decoder's arguments, writes its id to the file named there and lingers before any test runs,
// never reading its input nor writing its output (encoder_ends_with_host_test.cpp).
inline constexpr const char* kEncoderStandInVariable = "VELMO_TEST_ENCODER_STAND_IN";

inline void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void ClearVariable(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");  // an empty value removes it
#else
  unsetenv(name);
#endif
}

inline long OwnProcessId() {
#if defined(_WIN32)
  return long(GetCurrentProcessId());
#else
  return long(getpid());
#endif
}

// Writes this process's id to `path` whole (under another name first, then moved there), then
// lingers far longer than any test waits.
[[noreturn]] inline void WriteIdAndLinger(const std::string& path) {
  const std::string partial = path + ".partial";
  if (std::FILE* f = std::fopen(partial.c_str(), "wb")) {
    std::fprintf(f, "%ld\n", OwnProcessId());
    std::fclose(f);
    std::rename(partial.c_str(), path.c_str());
  }
  for (int i = 0; i < 6000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::exit(0);
}

// The id a lingering child wrote to `path`; false until it is there.
inline bool ReadIdFile(const std::string& path, long& id) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool read = std::fscanf(f, "%ld", &id) == 1 && id > 0;
  std::fclose(f);
  return read;
}

// Whether the process `id` has ended (on Linux a dead child not yet reaped by its new parent
// counts as ended).
inline bool ProcessGone(long id) {
#if defined(_WIN32)
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
  if (!h) return true;
  const bool ended = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
  CloseHandle(h);
  return ended;
#else
  if (::kill(pid_t(id), 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string pid, name, state;
  return stat >> pid >> name >> state && state == "Z";
#endif
}

// Ends the process `id` when a test failed and left it running.
inline void EndProcess(long id) {
#if defined(_WIN32)
  if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(id))) {
    TerminateProcess(h, 1);
    CloseHandle(h);
  }
#else
  ::kill(pid_t(id), SIGKILL);
#endif
}

// Polls `done` until it holds, for at most a minute; whether it held.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace velmo::testing
