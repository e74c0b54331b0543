#pragma once
// One MPEG audio frame header and the Layer III decoder state that frames are decoded with.
// Internal to the MP3 decoder (mp3_io).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmo::mp3 {

struct FrameHeader {
  int version = 0;           // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int bitrate = 0;           // kbit/s
  int sampleRate = 0;        // Hz
  int sampleRateIndex = 0;
  int channels = 0;
  int mode = 0;              // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int modeExtension = 0;
  bool crc = false;
  std::size_t frameLength = 0;
  int sideInfoLength = 0;
};

// True when the four bytes are a valid Layer III header; fills `header`.
bool ParseHeader(const std::uint8_t* bytes, FrameHeader& header);

// Everything a decode carries from one frame to the next, per call.
struct DecoderState {
  std::vector<std::uint8_t> reservoir;
  float overlap[2][32][18] = {};
  float synthesis[2][2048] = {};  // the 1024-value history, written twice so reads never wrap
  int synthesisOffset[2] = {0, 0};
  DecoderState() { reservoir.reserve(4096); }
};

// Decodes one MPEG-1 frame (its bytes start with the header) and appends 1152 samples per channel
// to `out`, or nothing when the frame's reservoir reference cannot be met.
void DecodeFrame(DecoderState& state, const std::uint8_t* frame, const FrameHeader& header,
                 std::vector<std::int16_t>& out);

}  // namespace velmo::mp3
