/*
 * Converts a scroll range and view into a thumb, and converts drags, arrow clicks and track clicks
 * back into a view start. The movers pass their result through ClampViewStart; only a drag with
 * nothing to scroll returns the current start untouched. Nothing is stored, so the caller keeps
 * the returned start.
 */
#include "ui/scrollbar_math.h"

#include <algorithm>

namespace velmo {

ScrollThumb ComputeScrollThumb(const ScrollbarSpan& s, float track) {
  const float C = s.rangeEnd - s.rangeStart, V = s.viewEnd - s.viewStart;
  ScrollThumb t;
  if (C > V + 0.5f && track > 16.0f && V > 0.0f) {
    t.scrolls = true;
    // For range 0..1000, view 450..550 and track 200, the length is 100 * 200 / 1000 = 20 and the
    // offset 450 / 900 * 180 = 90.
    t.length = std::max(kScrollThumbMin, V * track / C);
    t.offset = std::clamp((s.viewStart - s.rangeStart) / (C - V), 0.0f, 1.0f) * (track - t.length);
  } else {
    t.length = std::max(0.0f, track);
  }
  return t;
}

float ClampViewStart(const ScrollbarSpan& s, float start) {
  const float V = s.viewEnd - s.viewStart;
  // The outer max wins when the view is longer than the range, which pins the view to rangeStart.
  return std::max(s.rangeStart, std::min(start, s.rangeEnd - V));
}

float DragViewStart(const ScrollbarSpan& s, float track, float pointerInTrack, float grabOffset) {
  const ScrollThumb t = ComputeScrollThumb(s, track);
  if (!t.scrolls || track - t.length <= 0.0f) return s.viewStart;
  const float C = s.rangeEnd - s.rangeStart, V = s.viewEnd - s.viewStart;
  return ClampViewStart(s, (pointerInTrack - grabOffset) / (track - t.length) * (C - V) + s.rangeStart);
}

float ArrowViewStart(const ScrollbarSpan& s, int direction) {
  const float V = s.viewEnd - s.viewStart;
  return ClampViewStart(s, s.viewStart + float(direction) * std::max(0.1f * V, 1.0f));
}

float PageViewStart(const ScrollbarSpan& s, int direction) {
  const float V = s.viewEnd - s.viewStart;
  return ClampViewStart(s, s.viewStart + float(direction) * 0.8f * V);
}

}  // namespace velmo
