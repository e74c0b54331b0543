#include "platform/audio_play_range.h"

#include <cmath>

namespace velmo {

Status PlayRangeFor(const std::int16_t* samples, std::size_t count, std::int32_t rate, std::int32_t channels,
                    double startSeconds, PlayRange& out) {
  out = PlayRange{};
  if (samples == nullptr || count == 0 || rate < 1 || channels < 1) return kStatusInvalid;
  // A NaN start counts as 0 like a negative one; an infinite one lies past every end.
  const double start = startSeconds > 0.0 ? startSeconds : 0.0;
  const double offsetValues = std::floor(start * double(rate)) * double(channels);
  if (!(offsetValues < double(count))) return kOk;
  out.offset = std::size_t(offsetValues);
  // Whole frames only: a trailing partial frame would shift every channel after it.
  out.values = (count - out.offset) / std::size_t(channels) * std::size_t(channels);
  return kOk;
}

}  // namespace velmo
