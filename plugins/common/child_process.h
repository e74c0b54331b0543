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

// What a plug-in's caller is asked, from the thread that waits on the child, while a write, a read
// or the wait for its end is held up: a nonzero answer gives the wait up. A child that stops
// reading or writing without ending (its output on a stalled network share) would otherwise hold
// that thread, and the cancel or quit that waits for it, for good.
struct ChildStop {
  std::int32_t (*stopped)(void* context) = nullptr;  // null: never asked
  void* context = nullptr;
};
// The longest a wait on the child goes without asking its ChildStop.
inline constexpr int kChildStopCheckMs = 50;
// The longest a kill waits for the killed child to be reaped (one stuck in the kernel, in an I/O
// that cannot be broken, dies only when the I/O returns): past it the child is left to be reaped
// by a later call here, and with the host's exit at the latest, never waited for.
inline constexpr int kChildReapMs = 500;

// How a write to the child ended.
enum class ChildWrite { kWritten, kBroken, kStopped };
// What ReadFromChild answers when its ChildStop gave the read up.
inline constexpr std::int64_t kChildReadStopped = -2;

// Starts args[0] (a path, or a name looked up on PATH) with `args`, the child in `out`.
int StartChild(const std::vector<std::string>& args, ChildPipe pipe, ChildProcess** out, const char** why);
// From now on every wait on `child` asks `stop`; any thread may change what it answers.
void WatchChild(ChildProcess* child, ChildStop stop);
// Writes all of `bytes` to the child's input: kBroken when the pipe broke or wrote short,
// kStopped when the ChildStop answered nonzero before all of it went.
[[nodiscard]] ChildWrite WriteToChild(ChildProcess* child, const void* data, std::size_t bytes);
// Fills `bytes` exactly from the child's output: the count read, which is below `bytes` only at
// the end of the output (0 when it ended before this read), -1 when the pipe failed, or
// kChildReadStopped when the ChildStop answered nonzero first.
[[nodiscard]] std::int64_t ReadFromChild(ChildProcess* child, void* data, std::size_t bytes);
// What FinishChild answers when its ChildStop answered nonzero before the child ended.
inline constexpr int kChildStopped = -3;
// Closes the pipe and waits for the exit, at most timeoutMs (below 0: as long as it takes). The
// exit code; -1 when the child died of a signal or could not be reaped, or was still running at
// the deadline; kChildStopped when the ChildStop answered nonzero first. A child still running
// then is killed (KillChild). Frees the child.
[[nodiscard]] int FinishChild(ChildProcess* child, int timeoutMs);
// Closes the pipe, kills the child and reaps it (waiting at most kChildReapMs), frees it.
void KillChild(ChildProcess* child);
// Reaps any killed child a kill had to leave; the plug-in calls it as it shuts down.
void ReapLeftChildren();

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
