#pragma once

#include <string>

namespace velmo::harness {

// --mp3test [out.pcm]: decodes the stream compiled into the program with the program's own MP3
// decoder, checks it against fixed facts and a golden hash, and feeds the decoder bad input.
// With a path, also writes the decoded samples there as raw s16le.
int RunMp3Test(const std::string& out);

}  // namespace velmo::harness
