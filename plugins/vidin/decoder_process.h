#pragma once
// The ffmpeg child of one video import: its standard output on a pipe only this library reads,
// read frame by frame (plugcommon::ReadFromChild), then reaped or killed.

#include <cstdint>

#include "child_process.h"

namespace vidin {

// What the decoder is started with; texts are NUL-terminated and outlive the call.
struct DecoderCommand {
  const char* program;  // "ffmpeg", or a path
  const char* inPath;
  double startSeconds;  // 0 or more
  std::int32_t width;   // frames come out at exactly this size, letterboxed on transparent at
                       // the footage's display aspect
  std::int32_t height;
  double fps;
};

// A plugcommon::StartChild status, the child in `out` when it is kChildStarted.
int StartDecoder(const DecoderCommand& command, plugcommon::ChildProcess** out, const char** why);

}  // namespace vidin
