/*
 * Edits a cut's track list the way the document edits its layer stack, so that track i keeps
 * belonging to layer i. The edits return nothing, and a negative index is dropped silently, so
 * callers check their arguments first. The camera queries pass the cut's own key list on.
 */
#include "model/cut.h"

#include <algorithm>
#include <utility>

namespace velmo {

Cut::Cut(std::string cutName, std::int32_t cutLength, std::int32_t trackCount)
    : name(std::move(cutName)), length(std::max(cutLength, 1)) {
  if (trackCount > 0) tracks.resize(std::size_t(trackCount));
}

ExposureTrack* Cut::Track(std::int32_t layerIndex) {
  if (layerIndex < 0 || std::size_t(layerIndex) >= tracks.size()) return nullptr;
  return &tracks[std::size_t(layerIndex)];
}

const ExposureTrack* Cut::Track(std::int32_t layerIndex) const {
  if (layerIndex < 0 || std::size_t(layerIndex) >= tracks.size()) return nullptr;
  return &tracks[std::size_t(layerIndex)];
}

void Cut::InsertTrack(std::int32_t layerIndex) {
  if (layerIndex < 0) return;
  const std::size_t at = std::size_t(layerIndex);
  // An index past the end grows the list: with 2 tracks, index 4 gives 5, the last three empty.
  if (at >= tracks.size())
    tracks.resize(at + 1);
  else
    tracks.insert(tracks.begin() + std::ptrdiff_t(at), ExposureTrack{});
}

void Cut::PutTrack(std::int32_t layerIndex, ExposureTrack track) {
  if (layerIndex < 0) return;
  const std::size_t at = std::size_t(layerIndex);
  if (at < tracks.size())
    tracks.insert(tracks.begin() + std::ptrdiff_t(at), ExposureTrack{});
  else
    tracks.resize(at + 1);
  // Either branch above has made an empty slot at this index.
  tracks[at] = std::move(track);
}

void Cut::MoveTrack(std::int32_t from, std::int32_t to) {
  const std::int32_t n = TrackCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  ExposureTrack moved = std::move(tracks[std::size_t(from)]);
  tracks.erase(tracks.begin() + from);
  // `to` is the final position, counted after the erase: moving 0 to 2 in A B C gives B C A.
  tracks.insert(tracks.begin() + to, std::move(moved));
}

void Cut::EraseTrack(std::int32_t layerIndex) {
  if (layerIndex < 0 || layerIndex >= TrackCount()) return;
  tracks.erase(tracks.begin() + layerIndex);
}

void Cut::ReorderTracks(const std::vector<std::int32_t>& permutation) {
  if (permutation.size() != tracks.size()) return;
  std::vector<ExposureTrack> old = std::move(tracks);
  tracks.clear();
  tracks.resize(old.size());
  for (std::size_t i = 0; i < permutation.size(); ++i) {
    const std::int32_t from = permutation[i];
    // Copied, not moved, so an index listed twice fills both places; one out of range leaves an
    // empty track.
    if (from >= 0 && std::size_t(from) < old.size()) tracks[i] = old[std::size_t(from)];
  }
}

CameraKey EvaluateCamera(const Cut& cut, std::int32_t frame) { return EvaluateCamera(cut.cameraKeys, frame); }

bool HasCameraKey(const Cut& cut, std::int32_t frame) { return HasCameraKey(cut.cameraKeys, frame); }

}  // namespace velmo
