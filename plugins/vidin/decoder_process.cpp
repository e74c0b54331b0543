// The decoder's command: raw RGBA frames of the asked size and rate on standard output, from the
// start time on, without sound.

#include "decoder_process.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace vidin {

int StartDecoder(const DecoderCommand& c, plugcommon::ChildProcess** out, const char** why) {
  char start[32], filter[160];
  std::snprintf(start, sizeof start, "%.3f", c.startSeconds);
  std::snprintf(filter, sizeof filter,
                "fps=%.5f,scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=black@0",
                c.fps, c.width, c.height, c.width, c.height);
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
