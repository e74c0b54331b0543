#pragma once
// Arithmetic of the cut band and the ruler: cut boxes, which neighbour a dragged cut trades
// places with, the length a cut-end drag gives, and the loop marks. No window needed.
// Loop marks are film frames; the range they give ends exclusively at the larger mark + 1.

#include <cstdint>

#include "editor/app_requests.h"
#include "ui/timeline_layout.h"

namespace velmo {

struct CutBox {
  float x0 = 0.0f;  // first column's left edge
  float x1 = 0.0f;  // past the last column
};

CutBox CutBoxAt(const TimelineLayout& layout, std::int32_t segment);
// -1 or +1 when the pointer passed the middle of the previous or next segment, else 0.
std::int32_t CutSwapStep(const TimelineLayout& layout, std::int32_t segment, float mouseX);
// The length a drag of the segment's end to `mouseX` gives: 1..999.
std::int32_t CutEndDragLength(const TimelineLayout& layout, std::int32_t segment, float mouseX);
// The segment whose box holds the window x, -1 for none.
std::int32_t SegmentAtX(const TimelineLayout& layout, float mouseX);

void MarkLoopStart(PlaybackState& playback, std::int32_t frame);
void MarkLoopEnd(PlaybackState& playback, std::int32_t frame);
bool LoopMarksSet(const PlaybackState& playback);
// Both marks unset; a marked-range loop goes back to the current cut.
void ClearLoopMarks(PlaybackState& playback);
// True when the end mark lies before the start: the left handle then moves the end mark.
bool LoopHandlesSwapped(const PlaybackState& playback);
// A loop handle dragged to `mouseX`: the mark it moves takes the frame under the pointer.
void DragLoopHandle(PlaybackState& playback, const TimelineLayout& layout, bool leftHandle, float mouseX);

}  // namespace velmo
