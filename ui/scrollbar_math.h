#pragma once
// The arithmetic of the hand-drawn scrollbar: thumb size and place from the range and the view,
// dragging, arrow steps and paging. Lengths are pixels along the bar; range and view are in the
// caller's units (canvas pixels, scroll offsets).

namespace velmo {

inline constexpr float kScrollThumbMin = 12.0f;

struct ScrollbarSpan {
  float rangeStart = 0.0f;
  float rangeEnd = 0.0f;
  float viewStart = 0.0f;
  float viewEnd = 0.0f;
};

struct ScrollThumb {
  bool scrolls = false;  // false: the content fits, the thumb fills the track
  float offset = 0.0f;   // past the first arrow
  float length = 0.0f;
};

// `track` is the length between the two arrows.
ScrollThumb ComputeScrollThumb(const ScrollbarSpan& span, float track);
float ClampViewStart(const ScrollbarSpan& span, float start);
// Pointer (pixels along the bar, track start already subtracted) minus the grab offset to a view start.
float DragViewStart(const ScrollbarSpan& span, float track, float pointerInTrack, float grabOffset);
// An arrow click: -1 the first arrow, +1 the second.
float ArrowViewStart(const ScrollbarSpan& span, int direction);
// A click on the track before (-1) or after (+1) the thumb pages by 0.8 of the view.
float PageViewStart(const ScrollbarSpan& span, int direction);

}  // namespace velmo
