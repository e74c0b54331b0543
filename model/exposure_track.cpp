/*
 * Reads and edits the cel ids of a track and finds the frames where a drawn cel starts. Reads
 * check bounds first. Both edits call GuardMutation just before the vector's size changes;
 * overwriting an existing frame skips it. The two searches combine IsKeyFrame with a lookup of the
 * cel in the document.
 */
#include "model/exposure_track.h"

#include <algorithm>
#include <cstddef>

#include "model/document.h"
#include "model/reader_guard.h"

namespace velmo {
namespace {
// 4M frames is over 48 hours at 24 fps; a frame beyond it can only come from a broken file or
// caller, and growing a track to it would allocate gigabytes.
constexpr std::int64_t kMaxExposureFrames = std::int64_t{1} << 22;
}  // namespace

std::int32_t ExposureTrack::At(std::int32_t frame) const {
  if (frame < 0 || std::size_t(frame) >= cels.size()) return -1;
  // kNoCel is 0xFFFFFFFF, so the cast turns a stored empty frame into the same -1.
  return std::int32_t(cels[std::size_t(frame)]);
}

void ExposureTrack::Expose(std::int32_t frame, std::uint32_t celId) {
  if (frame < 0 || frame >= kMaxExposureFrames) return;
  const std::size_t at = std::size_t(frame);
  if (at >= cels.size()) {
    GuardMutation("ExposureTrack::Expose (growing)");
    // Exposing frame 5 of a 2-frame track leaves frames 2 to 4 empty.
    cels.resize(at + 1, kNoCel);
  }
  cels[at] = celId;
}

void ExposureTrack::Shorten(std::int32_t length) {
  if (length < 0 || std::size_t(length) >= cels.size()) return;
  GuardMutation("ExposureTrack::Shorten");
  cels.resize(std::size_t(length));
}

bool ExposureTrack::IsKeyFrame(std::int32_t frame) const {
  if (frame < 0 || std::size_t(frame) >= cels.size()) return false;
  const std::uint32_t id = cels[std::size_t(frame)];
  if (id == kNoCel) return false;
  // Ids 7, 7, kNoCel, 7 give key frames 0 and 3.
  return frame == 0 || cels[std::size_t(frame) - 1] != id;
}

namespace {

bool DrawnAt(const Document& doc, const ExposureTrack& track, std::int32_t frame) {
  if (!track.IsKeyFrame(frame)) return false;
  const Cel* cel = doc.CelById(std::uint32_t(track.At(frame)));
  return cel != nullptr && !cel->generated;
}

}  // namespace

std::int32_t NextDrawnFrame(const Document& doc, const ExposureTrack& track, std::int32_t index, std::int32_t count) {
  const std::int64_t limit = std::min<std::int64_t>(count, track.Length());
  // 64-bit, so index + 1 cannot overflow.
  for (std::int64_t f = std::int64_t(index) + 1; f < limit; ++f)
    if (f >= 0 && DrawnAt(doc, track, std::int32_t(f))) return std::int32_t(f);
  return -1;
}

std::int32_t PrevDrawnFrame(const Document& doc, const ExposureTrack& track, std::int32_t index) {
  // Unlike NextDrawnFrame, this tests `index` itself.
  for (std::int32_t f = std::min(index, track.Length() - 1); f >= 0; --f)
    if (DrawnAt(doc, track, f)) return f;
  return -1;
}

}  // namespace velmo
