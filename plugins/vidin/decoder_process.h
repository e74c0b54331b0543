#pragma once
// The ffmpeg child of one video import: started with an argument vector (no shell), its standard
// output on a pipe whose read end only this library holds, read frame by frame, then reaped or
// killed. One implementation per platform; nothing here is shared with the program.

#include <cstddef>
#include <cstdint>

namespace vidin {

// What the decoder is started with; texts are NUL-terminated and outlive the call.
struct DecoderCommand {
  const char* program;  // "ffmpeg", or a path
  const char* inPath;
  double startSeconds;  // 0 or more
  std::int32_t width;   // frames come out at exactly this size, letterboxed on transparent
  std::int32_t height;
  double fps;
};

struct DecoderProcess;

// 0 with the process in `out`; 2 when the command cannot be expressed safely on this platform
// (`why` set); 5 when the pipe cannot be made; 3 when the program cannot be started; 1 out of memory.
int StartDecoder(const DecoderCommand& command, DecoderProcess** out, const char** why);
// Fills `bytes` exactly: the count read, which is below `bytes` only at the end of the output
// (0 when it ended before this read) or when the pipe failed (-1).
std::int64_t ReadFromDecoder(DecoderProcess* process, void* data, std::size_t bytes);
// Waits for the child after its output ended; its exit code (-1 when it died or could not be
// reaped). Frees the process.
int FinishDecoder(DecoderProcess* process);
// Kills and reaps the child, frees the process.
void KillDecoder(DecoderProcess* process);

}  // namespace vidin
