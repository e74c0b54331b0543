// The decoder child on POSIX systems: a close-on-exec pipe and posix_spawnp with an argument
// vector (no shell, so no quoting of user-editable paths), the pipe's write end as standard
// output and /dev/null as standard input.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "decoder_process.h"

// Runs the decoder as a child process and passes its output to the caller in blocks of the asked
// size. StartDecoder hands out a DecoderProcess that owns the child and the pipe's read end, and
// ReadFromDecoder drains that pipe. One call of FinishDecoder or KillDecoder must come last, as
// either closes the pipe, reaps the child and frees the object.
extern char** environ;

namespace vidin {

struct DecoderProcess {
  pid_t pid = -1;
  int readEnd = -1;
};

namespace {

// Gives the exit code, or -1 when a signal ended the child or the wait failed.
int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Arguments(const DecoderCommand& c) {
  char start[32], filter[160];
  std::snprintf(start, sizeof start, "%.3f", c.startSeconds);
  // For example, 1920x1080 footage on a 1280x1280 canvas scales to 1280x720 and gets 280 rows of
  // padding above and below.
  std::snprintf(filter, sizeof filter,
                "fps=%.5f,scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=black@0",
                c.fps, c.width, c.height, c.width, c.height);
  return {c.program, "-nostdin", "-hide_banner", "-loglevel", "error", "-ss", start, "-i", c.inPath,
          "-an", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgba", "-"};
}

}  // namespace

int StartDecoder(const DecoderCommand& c, DecoderProcess** out, const char** why) {
  (void)why;
  std::vector<std::string> args = Arguments(c);
  std::vector<char*> argv;
  // These pointers reach into args, which must stay unchanged until the spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 5;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // dup2 clears close-on-exec on the copy: the child keeps only its standard output end.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored SIGPIPE would survive exec; with the default action, writing after the read end
  // closes ends the child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, c.program, &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While this copy stays open, read never reports the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return 3;
  }
  auto* p = new (std::nothrow) DecoderProcess;
  if (!p) {
    kill(pid, SIGKILL);
    Reap(pid);
    close(fds[0]);
    return 1;
  }
  p->pid = pid;
  p->readEnd = fds[0];
  *out = p;
  return 0;
}

// A short count means the output ended. An error gives -1 even after some bytes arrived.
std::int64_t ReadFromDecoder(DecoderProcess* p, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = read(p->readEnd, at + got, bytes - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  return std::int64_t(got);
}

int FinishDecoder(DecoderProcess* p) {
  // Closed before the wait, so a child still writing cannot block forever on a full pipe.
  close(p->readEnd);
  const int code = Reap(p->pid);
  delete p;
  return code;
}

void KillDecoder(DecoderProcess* p) {
  close(p->readEnd);
  kill(p->pid, SIGKILL);
  Reap(p->pid);
  delete p;
}

}  // namespace vidin
