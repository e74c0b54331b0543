// The encoder child on POSIX systems: a close-on-exec pipe and posix_spawnp with an argument
// vector (no shell, so no quoting of user-editable paths), the pipe's read end as standard input.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "encoder_process.h"

extern char** environ;

namespace moviq {

struct EncoderProcess {
  pid_t pid = -1;
  int writeEnd = -1;
};

namespace {

// A dying encoder must turn the next write into EPIPE (status 6), not kill the host. Only a
// default disposition is changed: a host that installed its own handler keeps it.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int StartEncoder(const EncoderCommand& c, EncoderProcess** out, const char** why) {
  (void)why;
  char size[32], rate[64], crf[16];
  std::snprintf(size, sizeof size, "%dx%d", c.width, c.height);
  std::snprintf(rate, sizeof rate, "%.5f", c.fps);
  std::snprintf(crf, sizeof crf, "%d", c.crf);
  std::vector<std::string> args = {c.program, "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
                                   "-s", size, "-r", rate, "-i", "-"};
  if (c.wavPath[0] != '\0') {
    for (const char* a : {"-i", c.wavPath, "-c:a", "aac", "-b:a", "192k", "-map", "0:v:0", "-map", "1:a:0", "-shortest"})
      args.emplace_back(a);
  }
  for (const char* a : {"-c:v", c.codec, "-crf", static_cast<const char*>(crf), "-pix_fmt", "yuv420p", "-vf",
                        "scale=trunc(iw/2)*2:trunc(ih/2)*2", c.outPath})
    args.emplace_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 5;
  IgnoreBrokenPipes();

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // dup2 clears close-on-exec on the copy: the child keeps only its standard input.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The child starts with the default SIGPIPE whatever this process chose for itself.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, c.program, &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return 3;
  }
  auto* p = new (std::nothrow) EncoderProcess;
  if (!p) {
    kill(pid, SIGKILL);
    Reap(pid);
    close(fds[1]);
    return 1;
  }
  p->pid = pid;
  p->writeEnd = fds[1];
  *out = p;
  return 0;
}

bool WriteToEncoder(EncoderProcess* p, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(p->writeEnd, at, bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    at += n;
    bytes -= std::size_t(n);
  }
  return true;
}

int FinishEncoder(EncoderProcess* p, int timeoutMs) {
  close(p->writeEnd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int code = -1;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(p->pid, &status, WNOHANG);
    if (r == p->pid) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Never leave an encoder running behind a reported failure.
      kill(p->pid, SIGKILL);
      Reap(p->pid);
      break;
    }
    const timespec pause{0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  delete p;
  return code;
}

void KillEncoder(EncoderProcess* p) {
  close(p->writeEnd);
  kill(p->pid, SIGKILL);
  Reap(p->pid);
  delete p;
}

}  // namespace moviq
