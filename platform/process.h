#pragma once
// Child processes: started with an argument vector (no shell), optionally fed through a pipe on
// standard input or read from a pipe on standard output, waited for or killed outright, and
// ended with this process unless asked to outlive it.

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
  // Reads the child's standard output to its end (only when started with captureOutput), keeping
  // at most `maxBytes`. False when the output was longer (the pipe is then closed, so the child
  // sees a broken pipe instead of blocking), could not be read, or the child was killed meanwhile
  // (a read on another thread ends with the Kill, even while a program the child started still
  // holds the output open). A child that is also fed through pipeInput must have its input
  // written and closed first, or both sides can block.
  virtual bool ReadOutput(std::string& out, std::size_t maxBytes) = 0;
  // Waits for the child to end; its exit code, or -1 when it was killed or the wait failed.
  virtual int Wait() = 0;
  // Ends the child at once, without letting it clean up (SIGKILL / TerminateProcess); started
  // with ownGroup, every program it started in its group goes with it. Any thread, while no
  // other thread is in Wait.
  virtual void Kill() = 0;
};

struct ProcessOptions {
  bool pipeInput = false;      // give the child a pipe on standard input
  bool quiet = false;          // send the child's standard output and error to the null device
  bool captureOutput = false;  // a pipe on standard output for ReadOutput (wins over quiet for it)
  // POSIX: the child leads a process group of its own, which Kill ends whole, so no program it
  // started lives on holding its output open; its standard input is the null device then, as a
  // group apart from the terminal's would be stopped reading it. Windows: no effect.
  bool ownGroup = false;
  // false: the child ends with this process, however it ends (a kill that leaves no time to clean
  // up too), so no helper it started works on for no one. On Linux it is tied to the thread that
  // starts it, which the system's signal follows: start it on a thread that waits for it. On
  // Windows it is held in a job that is closed with this process. true only for a program handed
  // over to the user (a browser or file manager a link opened).
  bool outlivesParent = false;
};

// Starts `args[0]` (searched on the PATH when it has no folder) with the remaining arguments.
// Null when it could not be started.
std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& args, const ProcessOptions& options);

// The path of the running executable.
std::string ExecutablePath();

}  // namespace velmo
