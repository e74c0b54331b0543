#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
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

namespace {

// Where `name` may be found, in the order execvp tries them: itself when it holds a '/', else
// each folder of the PATH (an empty entry is the current folder). Made before the fork: the child
// may call only what is safe between a fork and an exec, and allocating is not.
std::vector<std::string> ProgramCandidates(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* env = std::getenv("PATH");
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

// `from` as the child's descriptor `to`, open across the exec.
bool PutOn(int from, int to) {
  if (from == to) return ::fcntl(from, F_SETFD, 0) == 0;
  return ::dup2(from, to) == to;
}

// The child's side, between the fork and the exec: only calls that are safe there. Tied to us,
// it is killed when the thread that forked it ends (Linux sends the signal then), and it ends at
// once when we died before the tie was made. Never returns: the exec, or the error number to
// `report` and an exit.
[[noreturn]] void BecomeChild(pid_t parent, bool tied, bool ownGroup, int input, int output, bool quiet,
                              const std::vector<const char*>& candidates, char* const* argv, const sigset_t& mask,
                              int report) {
  int error = 0;
#if defined(__linux__)
  if (tied && (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)) ::_exit(127);
#else
  static_cast<void>(parent);
  static_cast<void>(tied);
#endif
  if (ownGroup) ::setpgid(0, 0);  // the child's own id
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  bool ok = true;
  if (input >= 0) ok = ok && PutOn(input, 0);
  else if (ownGroup) ok = ok && null >= 0 && PutOn(null, 0);
  if (output >= 0) ok = ok && PutOn(output, 1);
  else if (quiet) ok = ok && null >= 0 && PutOn(null, 1);
  if (quiet) ok = ok && null >= 0 && PutOn(null, 2);
  if (!ok) error = errno;
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (std::size_t i = 0; ok && i < candidates.size(); ++i) {
    ::execve(candidates[i], argv, environ);
    // As execvp: a folder without the program, or one we may not search, is passed over.
    if (errno == EACCES) error = EACCES;
    else if (errno != ENOENT && errno != ENOTDIR) {
      error = errno;
      break;
    }
    if (error == 0) error = errno;
  }
  [[maybe_unused]] const ssize_t told = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
  if (args.empty()) return nullptr;
  // A child that dies must not take us down with SIGPIPE on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  int pipefd[2] = {-1, -1};
  if (options.pipeInput && ::pipe2(pipefd, O_CLOEXEC) != 0) return nullptr;
  int outfd[2] = {-1, -1};
  int report[2] = {-1, -1};  // the exec's failure, told by the child; closed by a successful exec
  const auto closeAll = [&] {
    for (int* pair : {pipefd, outfd, report})
      for (int i = 0; i < 2; ++i)
        if (pair[i] >= 0) ::close(pair[i]);
  };
  if ((options.captureOutput && ::pipe2(outfd, O_CLOEXEC) != 0) || ::pipe2(report, O_CLOEXEC) != 0) {
    closeAll();
    return nullptr;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> candidates = ProgramCandidates(args[0]);
  std::vector<const char*> candidatePointers;
  for (const std::string& c : candidates) candidatePointers.push_back(c.c_str());

  // No signal is handled in the child before its exec: they wait, blocked, for the new program.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0)
    BecomeChild(parent, !options.outlivesParent, options.ownGroup, pipefd[0], outfd[1], options.quiet,
                candidatePointers, argv.data(), before, report[1]);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(report[1]);
  report[1] = -1;
  int childError = 0;
  ssize_t told = -1;
  if (pid > 0) {
    do told = ::read(report[0], &childError, sizeof childError);
    while (told < 0 && errno == EINTR);
  }
  if (options.pipeInput) {
    ::close(pipefd[0]);
    pipefd[0] = -1;
  }
  // Our copy of the write end must go, or reading would never see the end of the output.
  if (options.captureOutput) {
    ::close(outfd[1]);
    outfd[1] = -1;
  }
  if (pid < 0 || told != 0) {  // no fork, or the child told why its exec failed
    if (pid > 0) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    closeAll();
    return nullptr;
  }
  ::close(report[0]);
  return std::make_unique<PosixChild>(pid, options.pipeInput ? pipefd[1] : -1, options.captureOutput ? outfd[0] : -1,
                                      options.ownGroup);
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

}  // namespace velmo
