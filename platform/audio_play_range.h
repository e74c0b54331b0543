#pragma once
// Which part of a buffer a play hands to the sound device: whole sample frames from the start
// time on. Every system's AudioOut plays the same part.

#include <cstddef>
#include <cstdint>

#include "model/status.h"

namespace velmo {

struct PlayRange {
  std::size_t offset = 0;  // first value played
  std::size_t values = 0;  // values played, a whole number of frames; 0: nothing to play
};

// kStatusInvalid for missing samples, a count of 0, or a rate or channel count below 1; else kOk.
// A negative or NaN start plays from 0; a start past the end plays nothing.
Status PlayRangeFor(const std::int16_t* samples, std::size_t count, std::int32_t rate, std::int32_t channels,
                    double startSeconds, PlayRange& out);

}  // namespace velmo
