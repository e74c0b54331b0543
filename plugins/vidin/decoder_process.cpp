// The decoder's command: raw RGBA frames of the asked size and rate on standard output, from the
// start time on, without sound.

#include "decoder_process.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace vidin {

int StartDecoder(const DecoderCommand& c, plugcommon::ChildProcess** out, const char** why) {
  char start[32], filter[320];
  std::snprintf(start, sizeof start, "%.3f", c.startSeconds);
  // Fitted by the shape the footage is shown at (dar: its width over its height, times the
  // sample aspect), not by its stored pixels: anamorphic PAL or HDV is 16:9 on every player.
  // Then its pixels are square, and the rest of the canvas is transparent.
  std::snprintf(filter, sizeof filter,
                "fps=%.5f,scale=w='max(1,min(%d,trunc(%d*dar+0.5)))':h='max(1,min(%d,trunc(%d/dar+0.5)))',"
                "setsar=1,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=black@0",
                c.fps, c.width, c.height, c.height, c.width, c.width, c.height);
  std::vector<std::string> args;
  try {
    args = {c.program, "-nostdin", "-hide_banner", "-loglevel", "error", "-ss", start, "-i", c.inPath,
            "-an", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "rgba", "-"};
  } catch (const std::bad_alloc&) {
    return plugcommon::kChildOutOfMemory;
  }
  return plugcommon::StartChild(args, plugcommon::ChildPipe::kOutput, out, why);
}

}  // namespace vidin
