// The child on POSIX systems: a close-on-exec pipe and posix_spawnp with an argument vector (no
// shell, so no quoting of user-editable paths). The child starts with the default SIGPIPE
// whatever this process chose for itself.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <new>

#include "child_process.h"

extern char** environ;

namespace plugcommon {

struct ChildProcess {
  pid_t pid = -1;
  int pipeEnd = -1;  // ours: the write end to its input or the read end of its output
};

namespace {

// A dying child must turn the next write into EPIPE, not kill the host. Only a default
// disposition is changed: a host that installed its own handler keeps it.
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

int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why) {
  (void)why;
  if (args.empty()) return kChildNotStarted;
  std::vector<char*> argv;
  try {
    argv.reserve(args.size() + 1);
  } catch (const std::bad_alloc&) {
    return kChildOutOfMemory;
  }
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kChildNoPipe;
  const bool feedsInput = pipe == ChildPipe::kInput;
  const int theirs = feedsInput ? fds[0] : fds[1];
  const int ours = feedsInput ? fds[1] : fds[0];
  if (feedsInput) IgnoreBrokenPipes();

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // dup2 clears close-on-exec on the copy: the child keeps only its own end, as input or output.
  posix_spawn_file_actions_adddup2(&actions, theirs, feedsInput ? 0 : 1);
  if (!feedsInput) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(theirs);
  if (rc != 0) {
    close(ours);
    return kChildNotStarted;
  }
  auto* child = new (std::nothrow) ChildProcess;
  if (!child) {
    kill(pid, SIGKILL);
    Reap(pid);
    close(ours);
    return kChildOutOfMemory;
  }
  child->pid = pid;
  child->pipeEnd = ours;
  *out = child;
  return kChildStarted;
}

bool WriteToChild(ChildProcess* child, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(child->pipeEnd, at, bytes);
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

std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = read(child->pipeEnd, at + got, bytes - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  return std::int64_t(got);
}

int FinishChild(ChildProcess* child, int timeoutMs) {
  close(child->pipeEnd);
  int code = -1;
  if (timeoutMs < 0) {
    code = Reap(child->pid);
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(child->pid, &status, WNOHANG);
      if (r == child->pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (r < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        // Never leave a child running behind a reported failure.
        kill(child->pid, SIGKILL);
        Reap(child->pid);
        break;
      }
      const timespec pause{0, 5 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  delete child;
  return code;
}

void KillChild(ChildProcess* child) {
  close(child->pipeEnd);
  kill(child->pid, SIGKILL);
  Reap(child->pid);
  delete child;
}

}  // namespace plugcommon
