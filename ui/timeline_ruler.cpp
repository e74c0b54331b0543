/*
 * Turns pointer positions over the cut band and the ruler into edits, and keeps the pair of loop
 * marks in PlaybackState. The cut functions all measure against CutBoxAt, so hit tests, swaps and
 * length drags agree on where a segment stands. A mark of -1 is unset, and setting either mark
 * switches the loop mode to the marked range.
 */
#include "ui/timeline_ruler.h"

#include <algorithm>
#include <cmath>

#include "editor/cut_band_edits.h"

namespace velmo {

CutBox CutBoxAt(const TimelineLayout& layout, std::int32_t segment) {
  if (segment < 0 || segment >= std::int32_t(layout.segments.size())) return {};
  const SheetSegment& s = layout.segments[std::size_t(segment)];
  return {ColumnX(layout, s.start), ColumnX(layout, s.start + s.length)};
}

// Answers at most one step per call, however far the pointer went. With the next segment spanning
// 200 to 260, the pointer must pass 230.
std::int32_t CutSwapStep(const TimelineLayout& layout, std::int32_t segment, float mouseX) {
  const auto count = std::int32_t(layout.segments.size());
  if (segment < 0 || segment >= count) return 0;
  auto middle = [&](std::int32_t s) {
    const CutBox b = CutBoxAt(layout, s);
    return (b.x0 + b.x1) * 0.5f;
  };
  if (segment > 0 && mouseX < middle(segment - 1)) return -1;
  if (segment + 1 < count && mouseX > middle(segment + 1)) return 1;
  return 0;
}

std::int32_t CutEndDragLength(const TimelineLayout& layout, std::int32_t segment, float mouseX) {
  const CutBox b = CutBoxAt(layout, segment);
  if (layout.cellWidth <= 0.0f) return 1;
  // The column under the pointer counts as part of the cut: with x0 100, cells 10 wide and the
  // pointer at 125, floor(2.5) + 1 gives 3.
  const auto n = std::int64_t(std::floor((mouseX - b.x0) / layout.cellWidth)) + 1;
  return std::int32_t(std::clamp<std::int64_t>(n, 1, kMaxCutFrames));
}

std::int32_t SegmentAtX(const TimelineLayout& layout, float mouseX) {
  for (std::int32_t s = 0; s < std::int32_t(layout.segments.size()); ++s) {
    const CutBox b = CutBoxAt(layout, s);
    if (mouseX >= b.x0 && mouseX < b.x1) return s;
  }
  return -1;
}

void MarkLoopStart(PlaybackState& playback, std::int32_t frame) {
  playback.loopStart = frame;
  playback.loopMode = LoopMode::kCustom;
}

void MarkLoopEnd(PlaybackState& playback, std::int32_t frame) {
  playback.loopEnd = frame;
  playback.loopMode = LoopMode::kCustom;
}

bool LoopMarksSet(const PlaybackState& playback) { return playback.loopStart >= 0 || playback.loopEnd >= 0; }

void ClearLoopMarks(PlaybackState& playback) {
  playback.loopStart = -1;
  playback.loopEnd = -1;
  if (playback.loopMode == LoopMode::kCustom) playback.loopMode = LoopMode::kCut;
}

bool LoopHandlesSwapped(const PlaybackState& playback) {
  // An unset start is -1, so a lone end mark never counts as swapped.
  return playback.loopEnd >= 0 && playback.loopEnd < playback.loopStart;
}

void DragLoopHandle(PlaybackState& playback, const TimelineLayout& layout, bool leftHandle, float mouseX) {
  const std::int32_t frame = FrameAtX(layout, mouseX);
  // With start 20 and end 10 the handles are swapped, so the left one moves the end mark.
  const bool movesStart = leftHandle != LoopHandlesSwapped(playback);
  (movesStart ? playback.loopStart : playback.loopEnd) = frame;
}

}  // namespace velmo
