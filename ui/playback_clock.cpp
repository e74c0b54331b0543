/*
 * Moves the playhead during playback by measuring time from an anchor, a time and the frame shown
 * then. AdvancePlaybackClock sets a new anchor on start, after a hand move and on a loop wrap.
 * GetLoopRange gives it the frames to wrap in, and SecondsToNextFrame reads the same anchor, so it
 * fits the playhead that the last pass left behind.
 */
#include "ui/playback_clock.h"

#include <limits>

#include "model/document.h"

namespace velmo {

bool GetLoopRange(const Document& doc, const PlaybackState& playback, std::int32_t frame, std::int32_t& first,
                  std::int32_t& end) {
  if (playback.loopMode == LoopMode::kCustom) {
    if (playback.loopStart < 0 && playback.loopEnd < 0) return false;
    const std::int32_t last = doc.FilmFrameCount() - 1;
    if (last < 0) return false;
    // An unset mark means the film's start or end, and a mark past the film is pulled back to its
    // last frame.
    const std::int32_t a = playback.loopStart < 0 ? 0 : (playback.loopStart > last ? last : playback.loopStart);
    const std::int32_t b = playback.loopEnd < 0 ? last : (playback.loopEnd > last ? last : playback.loopEnd);
    // Marks may be reversed, and both are included: 30 and 10 give first 10, end 31.
    first = a < b ? a : b;
    end = (a > b ? a : b) + 1;
    return true;
  }
  const std::int32_t cutIndex = doc.CutAtFrame(frame);
  const Cut* cut = doc.CutAt(cutIndex);
  if (cut == nullptr) return false;
  first = doc.CutStartFrame(cutIndex);
  end = first + cut->length;
  if (playback.loopMode == LoopMode::kScene) {
    for (std::int32_t i = 0; i < doc.CutCount(); ++i) {
      const Cut* other = doc.CutAt(i);
      if (other == nullptr || !other->inTimeline || other->scene != cut->scene) continue;
      const std::int32_t start = doc.CutStartFrame(i);
      if (start < first) first = start;
      if (start + other->length > end) end = start + other->length;
    }
  }
  return true;
}

double SecondsToNextFrame(const PlaybackClock& clock, std::int32_t playhead, const Document& doc, double now) {
  if (clock.lastShown == -1) return std::numeric_limits<double>::infinity();
  const double fps = doc.fps > 0.0f ? double(doc.fps) : 24.0;
  // The clock shows anchorFrame + whole frames elapsed; the next one is due one frame on. Half a
  // millisecond later, so rounding in the clock's product never finds the same frame again.
  const double due = clock.anchorTime + double(playhead - clock.anchorFrame + 1) / fps + 0.0005;
  return due > now ? due - now : 0.0;
}

void AdvancePlaybackClock(PlaybackClock& clock, PlaybackState& playback, std::int32_t& playhead, const Document& doc,
                          double now) {
  const std::int32_t length = doc.FilmFrameCount();
  if (!playback.playing || length <= 0) {
    // Forgets the last frame, so the next start sets a new anchor and asks for no seek.
    clock.lastShown = -1;
    return;
  }
  if (clock.lastShown == -1 || playhead != clock.lastShown) {
    if (clock.lastShown != -1) playback.seekRequested = true;  // the user moved the playhead
    clock.anchorTime = now;
    clock.anchorFrame = playhead;
  }
  const double fps = doc.fps > 0.0f ? double(doc.fps) : 24.0;
  // Counted from the anchor, so rounding does not add up: at 24 fps, 0.5 s after frame 10 gives
  // 22.
  const std::int32_t target = clock.anchorFrame + std::int32_t((now - clock.anchorTime) * fps);
  if (target != playhead) {
    std::int32_t first = 0, end = length;
    // Without a usable range the loop is the whole film.
    if (playback.loopOn && (!GetLoopRange(doc, playback, playhead, first, end) || end <= first)) {
      first = 0;
      end = length;
    }
    playhead = target;
    if (playhead >= end) {
      if (playback.loopOn) {
        const std::int32_t span = end - first;
        // The overshoot is kept: in 10 to 20, target 23 becomes 13.
        playhead = span > 0 ? first + (playhead - first) % span : first;
        clock.anchorTime = now;
        clock.anchorFrame = playhead;
      } else {
        playhead = length - 1;
        playback.playing = false;
      }
    }
  }
  clock.lastShown = playhead;
}

}  // namespace velmo
