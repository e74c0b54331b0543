#pragma once
// A plug-in's child program: started from an argument vector without a shell, with one pipe
// whose other end only this library holds - the child's standard input (the plug-in writes) or
// its standard output (the plug-in reads) - then waited for or killed, and always reaped. One
// implementation per platform; nothing here is shared with the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plugcommon {

// Which of the child's standard streams is the pipe. A child whose output is the pipe reads its
// input from the null device; one whose input is the pipe writes its output to this process's.
// Standard error is always this process's own.
enum class ChildPipe { kInput, kOutput };

// What StartChild answers.
inline constexpr int kChildStarted = 0;
inline constexpr int kChildOutOfMemory = 1;
inline constexpr int kChildRefused = 2;  // the command cannot be passed on safely here; `why` says why
inline constexpr int kChildNotStarted = 3;
inline constexpr int kChildNoPipe = 5;

struct ChildProcess;

// Starts args[0] (a path, or a name looked up on PATH) with `args`, the child in `out`.
int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why);
// Writes all of `bytes` to the child's input; false when the pipe broke or wrote short.
bool WriteToChild(ChildProcess* child, const void* data, std::size_t bytes);
// Fills `bytes` exactly from the child's output: the count read, which is below `bytes` only at
// the end of the output (0 when it ended before this read) or when the pipe failed (-1).
std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes);
// Closes the pipe and waits for the exit, at most timeoutMs (below 0: as long as it takes). The
// exit code; -1 when the child died of a signal or could not be reaped, or was still running at
// the deadline (it is then killed and reaped). Frees the child.
int FinishChild(ChildProcess* child, int timeoutMs);
// Closes the pipe, kills and reaps the child, frees it.
void KillChild(ChildProcess* child);

// The last-error text of a failed start of ffmpeg, which both video plug-ins run.
inline const char* FfmpegStartFailure(int status, ChildPipe pipe, const char* why) {
  switch (status) {
    case kChildRefused: return why;
    case kChildNoPipe:
      // The exporter names the call that failed; the export card shows the text as it is.
      return pipe == ChildPipe::kOutput ? "the pipe from ffmpeg could not be made" : "CreatePipe failed";
    case kChildOutOfMemory: return "out of memory";
    default: return "could not start ffmpeg - is it installed / on PATH?";
  }
}

}  // namespace plugcommon
