#pragma once
// The ffmpeg child of one export: started with its standard input on a pipe whose write end only
// this library holds, fed frame rows, then waited for (bounded) or killed. One implementation
// per platform; nothing here is shared with the program.

#include <cstddef>
#include <cstdint>

namespace moviq {

// What the encoder is started with; texts are NUL-terminated and outlive the call.
struct EncoderCommand {
  const char* program;   // "ffmpeg", or a path
  std::int32_t width;
  std::int32_t height;
  double fps;
  const char* wavPath;   // "" for a silent video
  const char* codec;     // "libx264" or "libx265"
  std::int32_t crf;      // 0..51
  const char* outPath;
};

struct EncoderProcess;

// 0 with the process in `out`; 2 when the command cannot be expressed safely on this platform
// (set `why`); 5 when the pipe cannot be made; 3 when the program cannot be started.
int StartEncoder(const EncoderCommand& command, EncoderProcess** out, const char** why);
// False when the pipe broke or wrote short.
bool WriteToEncoder(EncoderProcess* process, const void* data, std::size_t bytes);
// Closes the pipe and waits at most timeoutMs for the exit. The exit code; a child still running
// then is killed and reaped and counts as a failure (-1). Frees the process.
int FinishEncoder(EncoderProcess* process, int timeoutMs);
// Closes the pipe, kills and reaps the child, frees the process.
void KillEncoder(EncoderProcess* process);

}  // namespace moviq
