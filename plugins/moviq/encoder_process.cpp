// The encoder's command: raw frames of the export's size and rate on standard input (BT.709
// limited-range YUV 4:2:0 planes, or RGBA rows for it to convert so), the sound from the WAV when
// there is one, encoded to the output file (overwritten) as BT.709 limited-range YUV 4:2:0,
// tagged as such.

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
    // -xerror: a write that fails (a full disk) must end ffmpeg with an error; without it
    // ffmpeg reports the failed trailer and still exits with 0, and a cut video would pass for whole.
    args = {c.program, "-y", "-loglevel", "error", "-xerror", "-f", "rawvideo", "-pix_fmt",
            c.yuv420Input ? "yuv420p" : "rgba", "-s", size, "-r", rate, "-i", "-"};
    if (c.wavPath[0] != '\0') {
      for (const char* a : {"-i", c.wavPath, "-c:a", "aac", "-b:a", "192k", "-map", "0:v:0", "-map", "1:a:0", "-shortest"})
        args.emplace_back(a);
    }
    // The RGB frames become BT.709 limited-range YUV in the scale filter itself (left to itself
    // the conversion would use the older SD matrix), and the stream is tagged with exactly that,
    // so a player neither guesses nor shifts the colours.
    for (const char* a : {"-c:v", c.codec, "-crf", static_cast<const char*>(crf), "-pix_fmt", "yuv420p"})
      args.emplace_back(a);
    if (!c.yuv420Input) {
      for (const char* a : {"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2:out_color_matrix=bt709:out_range=tv,format=yuv420p"})
        args.emplace_back(a);
    }
    for (const char* a : {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range",
                          "tv", c.outPath})
      args.emplace_back(a);
  } catch (const std::bad_alloc&) {
    return plugcommon::kChildOutOfMemory;
  }
  return plugcommon::StartChild(args, plugcommon::ChildPipe::kInput, out, why);
}

}  // namespace moviq
