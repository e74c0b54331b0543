// The encoder's command: raw RGBA frames of the export's size and rate on standard input, the
// sound from the WAV when there is one, encoded to the output file (overwritten).

#include "encoder_process.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace moviq {

int StartEncoder(const EncoderCommand& c, plugcommon::ChildProcess** out, const char** why) {
  char size[32], rate[64], crf[16];
  std::snprintf(size, sizeof size, "%dx%d", c.width, c.height);
  std::snprintf(rate, sizeof rate, "%.5f", c.fps);
  std::snprintf(crf, sizeof crf, "%d", c.crf);
  std::vector<std::string> args;
  try {
    args = {c.program, "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba",
            "-s", size, "-r", rate, "-i", "-"};
    if (c.wavPath[0] != '\0') {
      for (const char* a : {"-i", c.wavPath, "-c:a", "aac", "-b:a", "192k", "-map", "0:v:0", "-map", "1:a:0", "-shortest"})
        args.emplace_back(a);
    }
    for (const char* a : {"-c:v", c.codec, "-crf", static_cast<const char*>(crf), "-pix_fmt", "yuv420p", "-vf",
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2", c.outPath})
      args.emplace_back(a);
  } catch (const std::bad_alloc&) {
    return plugcommon::kChildOutOfMemory;
  }
  return plugcommon::StartChild(args, plugcommon::ChildPipe::kInput, out, why);
}

}  // namespace moviq
