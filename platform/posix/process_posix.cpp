#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmo {
namespace {

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, int input, int output, bool ownGroup)
      : pid_(pid), input_(input), output_(output), ownGroup_(ownGroup) {
    // A read is woken by Kill through a pipe of its own: the child's death alone does not end the
    // output while anything it started holds the other end.
    if (output_ >= 0 && ::pipe2(killed_, O_CLOEXEC | O_NONBLOCK) != 0) killed_[0] = killed_[1] = -1;
  }
  ~PosixChild() override {
    CloseInput();
    CloseOutput();
    if (pid_ > 0) {
      Kill();
      Wait();
    }
    for (const int fd : killed_)
      if (fd >= 0) ::close(fd);
  }
  bool Write(const void* data, std::size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && input_ >= 0) {
      const ssize_t n = ::write(input_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= std::size_t(n);
    }
    return size == 0;
  }
  void CloseInput() override {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  bool ReadOutput(std::string& out, std::size_t maxBytes) override {
    out.clear();
    if (output_ < 0) return false;
    char buf[4096];
    for (;;) {
      pollfd fds[2] = {{output_, POLLIN, 0}, {killed_[0], POLLIN, 0}};
      const int ready = ::poll(fds, killed_[0] >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || fds[1].revents != 0) {
        CloseOutput();
        return false;
      }
      const ssize_t n = ::read(output_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        CloseOutput();
        return false;
      }
      if (n == 0) break;
      if (out.size() + std::size_t(n) > maxBytes) {
        out.append(buf, maxBytes - out.size());
        CloseOutput();
        return false;
      }
      out.append(buf, std::size_t(n));
    }
    CloseOutput();
    return true;
  }
  int Wait() override {
    if (pid_ <= 0) return exit_;
    int status = 0;
    pid_t r;
    do r = ::waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    pid_ = -1;
    exit_ = (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return exit_;
  }
  void Kill() override {
    if (pid_ > 0) ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
    if (killed_[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = ::write(killed_[1], &byte, 1);
    }
  }

 private:
  void CloseOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

  pid_t pid_;
  int input_;
  int output_;
  bool ownGroup_;
  int killed_[2] = {-1, -1};
  int exit_ = -1;
};

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
  if (args.empty()) return nullptr;
  // A child that dies must not take us down with SIGPIPE on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  int pipefd[2] = {-1, -1};
  if (options.pipeInput && ::pipe2(pipefd, O_CLOEXEC) != 0) return nullptr;
  int outfd[2] = {-1, -1};
  if (options.captureOutput && ::pipe2(outfd, O_CLOEXEC) != 0) {
    if (options.pipeInput) {
      ::close(pipefd[0]);
      ::close(pipefd[1]);
    }
    return nullptr;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.pipeInput) posix_spawn_file_actions_adddup2(&actions, pipefd[0], 0);
  if (options.captureOutput)
    posix_spawn_file_actions_adddup2(&actions, outfd[1], 1);
  else if (options.quiet)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (options.quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (options.ownGroup && !options.pipeInput) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);  // the child's own id
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (options.pipeInput) ::close(pipefd[0]);
  // Our copy of the write end must go, or reading would never see the end of the output.
  if (options.captureOutput) ::close(outfd[1]);
  if (rc != 0) {
    if (options.pipeInput) ::close(pipefd[1]);
    if (options.captureOutput) ::close(outfd[0]);
    return nullptr;
  }
  return std::make_unique<PosixChild>(pid, options.pipeInput ? pipefd[1] : -1, options.captureOutput ? outfd[0] : -1,
                                      options.ownGroup);
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

}  // namespace velmo
