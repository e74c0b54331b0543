#include "model/exposure_track.h"

#include <cstddef>

#include "model/reader_guard.h"

namespace velmo {
namespace {
// 4M frames is over 48 hours at 24 fps; a frame beyond it can only come from a broken file or
// caller, and growing a track to it would allocate gigabytes.
constexpr std::int64_t kMaxExposureFrames = std::int64_t{1} << 22;
}  // namespace

std::int32_t ExposureTrack::At(std::int32_t frame) const {
  if (frame < 0 || std::size_t(frame) >= cels.size()) return -1;
  return std::int32_t(cels[std::size_t(frame)]);
}

void ExposureTrack::Expose(std::int32_t frame, std::uint32_t celId) {
  if (frame < 0 || frame >= kMaxExposureFrames) return;
  const std::size_t at = std::size_t(frame);
  if (at >= cels.size()) {
    GuardMutation("ExposureTrack::Expose (growing)");
    cels.resize(at + 1, kNoCel);
  }
  cels[at] = celId;
}

bool ExposureTrack::IsKeyFrame(std::int32_t frame) const {
  if (frame < 0 || std::size_t(frame) >= cels.size()) return false;
  const std::uint32_t id = cels[std::size_t(frame)];
  if (id == kNoCel) return false;
  return frame == 0 || cels[std::size_t(frame) - 1] != id;
}

}  // namespace velmo
