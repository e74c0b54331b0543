#pragma once
// Child processes: started with an argument vector (no shell), optionally fed through a pipe on
// standard input, waited for or killed outright.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velmo {

class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  // Writes to the child's standard input (only when started with a pipe). False on a broken pipe.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Closes the child's standard input so it sees end of file.
  virtual void CloseInput() = 0;
  // Waits for the child to end; its exit code, or -1 when it was killed or the wait failed.
  virtual int Wait() = 0;
  // Ends the child at once, without letting it clean up (SIGKILL / TerminateProcess).
  virtual void Kill() = 0;
};

struct ProcessOptions {
  bool pipeInput = false;      // give the child a pipe on standard input
  bool quiet = false;          // send the child's standard output and error to the null device
};

// Starts `args[0]` (searched on the PATH when it has no folder) with the remaining arguments.
// Null when it could not be started.
std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& args, const ProcessOptions& options);

// The path of the running executable.
std::string ExecutablePath();

}  // namespace velmo
