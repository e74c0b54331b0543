#pragma once
// The ffmpeg child of one export: its standard input on a pipe only this library writes, fed
// frame rows (plugcommon::WriteToChild), then waited for (bounded) or killed.

#include <cstdint>

#include "child_process.h"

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
  // True: the frames come as BT.709 limited-range YUV 4:2:0 planes (yuv420_frame.h), which the
  // encoder takes as they are; false: as RGBA rows, which it converts itself the same way.
  bool yuv420Input = false;
};

// A plugcommon::StartChild status, the child in `out` when it is kChildStarted.
int StartEncoder(const EncoderCommand& command, plugcommon::ChildProcess** out, const char** why);

}  // namespace moviq
