#pragma once
// The strips of the window computed by hand from its size every pass (no docking library):
// menu bar, toolbar, the two dock columns, timeline, transport and the canvas hole with its
// scrollbar bands. Window pixels throughout. A window smaller than its minimum (the minimum is
// only a hint to the window manager, and without one nothing enforces it) is laid out at the
// minimum and shows what falls inside it: the strips are drawn at their laid-out size, and the
// published rects are cut to the window, every one inside it with no negative size.

#include <cstdint>

#include "editor/app_requests.h"
#include "platform/window.h"

namespace velmo {

inline constexpr float kToolbarHeight = 30.0f;
inline constexpr float kTransportHeight = 34.0f;
inline constexpr float kScrollBand = 17.0f;  // the canvas scrollbars take this much right and below the hole
inline constexpr float kDockOpenWidth = 225.0f;
inline constexpr float kDockCollapsedWidth = 24.0f;
inline constexpr float kTimelineMinHeight = 165.0f;
inline constexpr float kTimelineFoldedHeight = 24.0f;
inline constexpr float kTimelineMaxShare = 0.55f;  // of the window height

struct ChromeInputs {
  float width = 0.0f;   // window, pixels
  float height = 0.0f;
  float menuHeight = 0.0f;  // the frame height of the interface font
  float leftDock = 0.0f;    // 0, kDockCollapsedWidth or kDockOpenWidth
  float rightDock = 0.0f;
  float timelineStored = 225.0f;
  bool timelineFolded = false;
};

// Rects in this order: menu, toolbar, left dock, right dock, timeline, transport, canvas hole,
// sheet (the last is the timeline's, set by it).
enum ChromeRectIndex : std::int32_t {
  kRectMenu, kRectToolbar, kRectDockLeft, kRectDockRight, kRectTimeline, kRectTransport, kRectHole, kRectSheet,
  kChromeRectCount
};

// The size the strips are laid out at, at the least (the window's minimum, logical pixels).
inline constexpr float kChromeMinWidth = float(kMinWindowWidth);
inline constexpr float kChromeMinHeight = float(kMinWindowHeight);

struct ChromeLayout {
  FloatRect rects[kChromeRectCount];   // cut to the window: what shows, published
  FloatRect strips[kChromeRectCount];  // as laid out, where the strips draw themselves
  float timelineStored = 225.0f;  // clamped; the caller stores it back
  float timelineTop = 0.0f;       // T
  FloatRect scrollV;              // the vertical canvas scrollbar band
  FloatRect scrollH;
  FloatRect corner;               // the square where the two bands meet
  FloatRect dimArea;              // what Dim Canvas darkens
};

// Dock width of a side from its shown-card count and collapse flag.
float DockWidth(std::int32_t shownCards, bool collapsed);
// The stored timeline height clamped to [165, max(165, 0.55 x window height)].
float ClampTimelineHeight(float stored, float windowHeight);
ChromeLayout ComputeChromeLayout(const ChromeInputs& in);

}  // namespace velmo
