// The child on POSIX systems: a close-on-exec pipe, a fork and an exec of an argument vector (no
// shell, so no quoting of user-editable paths). The child starts with the default SIGPIPE
// whatever this process chose for itself, and on Linux it is killed when the thread that started
// it ends, with the host process too however it ends (a SIGKILL leaves it no time to stop its
// encoder): an export or import starts, feeds and finishes its child on one thread. Our end of
// the pipe does not block: every wait on the child is a poll that asks the caller's ChildStop
// between slices, so a child that stops reading without ending never holds the thread for good.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <chrono>
#include <mutex>
#include <new>

#include "child_process.h"

extern char** environ;

namespace plugcommon {

struct ChildProcess {
  pid_t pid = -1;
  int pipeEnd = -1;  // ours, non-blocking: the write end to its input or the read end of its output
  ChildStop stop;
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

void Pause(long ms) {
  const timespec pause{0, ms * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// Whether `pid` was reaped (or is no child of ours to reap) within `ms`.
bool ReapWithin(pid_t pid, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pause(1);
  }
}

// Killed children not yet reaped when their kill gave up waiting.
std::mutex g_leftLock;
std::vector<pid_t> g_left;

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  if (ReapWithin(pid, kChildReapMs)) return;
  const std::lock_guard<std::mutex> hold(g_leftLock);
  try {
    g_left.push_back(pid);
  } catch (const std::bad_alloc&) {
    // Not kept: reaped with the host's exit instead.
  }
}

bool Stopped(const ChildProcess* child) {
  return child->stop.stopped != nullptr && child->stop.stopped(child->stop.context) != 0;
}

enum class PipeWait { kReady, kStopped, kFailed };

// Until our end of the pipe is ready for `events` (or broken: the next call says so), asking the
// child's ChildStop at least every kChildStopCheckMs.
PipeWait AwaitPipe(const ChildProcess* child, short events) {
  for (;;) {
    if (Stopped(child)) return PipeWait::kStopped;
    pollfd p{child->pipeEnd, events, 0};
    const int n = poll(&p, 1, kChildStopCheckMs);
    if (n > 0) return PipeWait::kReady;
    if (n < 0 && errno != EINTR) return PipeWait::kFailed;
  }
}

// Where args[0] may be found, in the order execvp tries them: itself when it holds a '/', else
// each folder of the PATH (an empty entry is the current folder). Made before the fork: the child
// may call only what is safe between a fork and an exec, and allocating is not.
std::vector<std::string> ProgramCandidates(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* env = getenv("PATH");
  const std::string path = env ? env : "/bin:/usr/bin";
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    const std::string folder = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    out.push_back((folder.empty() ? std::string(".") : folder) + "/" + name);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

// The child's side, between the fork and the exec: only calls that are safe there. Never
// returns: the exec, or the error number to `report` and an exit.
[[noreturn]] void BecomeChild(pid_t parent, int theirs, bool feedsInput, const std::vector<const char*>& candidates,
                              char* const* argv, const sigset_t& mask, int report) {
  int error = 0;
#if defined(__linux__)
  // Tied to the thread that forked it; a host already gone before the tie was made ends it now.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
#else
  (void)parent;
#endif
  // dup2 clears close-on-exec on the copy: the child keeps only its own end, as input or output.
  bool ok = dup2(theirs, feedsInput ? 0 : 1) >= 0;
  if (ok && !feedsInput) {
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ok = null >= 0 && dup2(null, 0) == 0;
  }
  if (!ok) error = errno;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGPIPE, &byDefault, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (std::size_t i = 0; ok && i < candidates.size(); ++i) {
    execve(candidates[i], argv, environ);
    // As execvp: a folder without the program, or one we may not search, is passed over.
    if (errno == EACCES) error = EACCES;
    else if (errno != ENOENT && errno != ENOTDIR) {
      error = errno;
      break;
    }
    if (error == 0) error = errno;
  }
  [[maybe_unused]] const ssize_t told = write(report, &error, sizeof error);
  _exit(127);
}

}  // namespace

int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why) {
  (void)why;
  ReapLeftChildren();
  if (args.empty()) return kChildNotStarted;
  std::vector<char*> argv;
  std::vector<std::string> candidates;
  std::vector<const char*> candidatePointers;
  try {
    argv.reserve(args.size() + 1);
    candidates = ProgramCandidates(args[0]);
    for (const std::string& c : candidates) candidatePointers.push_back(c.c_str());
  } catch (const std::bad_alloc&) {
    return kChildOutOfMemory;
  }
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kChildNoPipe;
  int report[2];  // the exec's failure, told by the child; closed by a successful exec
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(fds[0]);
    close(fds[1]);
    return kChildNoPipe;
  }
  const bool feedsInput = pipe == ChildPipe::kInput;
  const int theirs = feedsInput ? fds[0] : fds[1];
  const int ours = feedsInput ? fds[1] : fds[0];
  if (feedsInput) IgnoreBrokenPipes();

  // No handler of ours runs in the child before its exec: signals wait, blocked, for the program.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) BecomeChild(parent, theirs, feedsInput, candidatePointers, argv.data(), before, report[1]);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(report[1]);
  close(theirs);
  int childError = 0;
  ssize_t told = -1;
  if (pid > 0) {
    do told = read(report[0], &childError, sizeof childError);
    while (told < 0 && errno == EINTR);
  }
  close(report[0]);
  if (pid < 0 || told != 0) {  // no fork, or the child told why its exec failed
    if (pid > 0) Reap(pid);
    close(ours);
    return kChildNotStarted;
  }
  const int flags = fcntl(ours, F_GETFL);
  auto* child = flags < 0 || fcntl(ours, F_SETFL, flags | O_NONBLOCK) != 0 ? nullptr : new (std::nothrow) ChildProcess;
  if (!child) {
    close(ours);
    KillAndReap(pid);
    return flags < 0 ? kChildNoPipe : kChildOutOfMemory;
  }
  child->pid = pid;
  child->pipeEnd = ours;
  *out = child;
  return kChildStarted;
}

void WatchChild(ChildProcess* child, ChildStop stop) { child->stop = stop; }

ChildWrite WriteToChild(ChildProcess* child, const void* data, std::size_t bytes) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = write(child->pipeEnd, at, bytes);
    if (n > 0) {
      at += n;
      bytes -= std::size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const PipeWait ready = AwaitPipe(child, POLLOUT);
      if (ready == PipeWait::kStopped) return ChildWrite::kStopped;
      if (ready == PipeWait::kFailed) return ChildWrite::kBroken;
    } else {
      return ChildWrite::kBroken;
    }
  }
  return ChildWrite::kWritten;
}

std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = read(child->pipeEnd, at + got, bytes - got);
    if (n > 0) {
      got += std::size_t(n);
    } else if (n == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const PipeWait ready = AwaitPipe(child, POLLIN);
      if (ready == PipeWait::kStopped) return kChildReadStopped;
      if (ready == PipeWait::kFailed) return -1;
    } else {
      return -1;
    }
  }
  return std::int64_t(got);
}

int FinishChild(ChildProcess* child, int timeoutMs) {
  close(child->pipeEnd);
  child->pipeEnd = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int code = -1;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child->pid, &status, WNOHANG);
    if (r == child->pid || (r < 0 && errno != EINTR)) {
      code = r == child->pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      delete child;
      return code;
    }
    if (Stopped(child)) {
      code = kChildStopped;
      break;
    }
    // Never leave a child running behind a reported failure.
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) break;
    Pause(5);
  }
  KillChild(child);
  return code;
}

void KillChild(ChildProcess* child) {
  if (child->pipeEnd >= 0) close(child->pipeEnd);
  KillAndReap(child->pid);
  delete child;
  ReapLeftChildren();
}

void ReapLeftChildren() {
  const std::lock_guard<std::mutex> hold(g_leftLock);
  std::erase_if(g_left, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
  });
}

}  // namespace plugcommon
