#pragma once
// Pointer arbitration: every pen, touch and mouse event the window delivers (and every one the
// bridge's hand plays) passes through here before the frame sees it. It decides whether the
// event drives the interface library's mouse (a pen or a finger working the panels), goes to
// the pointer queue for stroke input and the canvas touch tracker, or both. Outside the canvas
// a finger on a scrollable panel waits for a verdict (scroll, press, tap, hold) and two fingers
// pinch; a pen held still outside the canvas becomes a right click. The pen always wins over a
// finger, and a finger that lands while the pen is in use is taken for the palm and ignored.
//
// Plain code over the gesture state: what it tells the interface comes out as a list of mouse
// events, so every rule is checked by a table without a window.

#include <cstdint>
#include <vector>

#include "app/touch_gesture_tracker.h"
#include "editor/app_requests.h"
#include "platform/pointer_event.h"
#include "platform/pointer_translation.h"

namespace velmo {

inline constexpr float kGestureVerdictDistance = 8.0f;   // px a pending finger travels before its verdict
inline constexpr float kGestureHoldSlack = 2.5f;         // px of creep that restarts the hold timer
inline constexpr double kGestureHoldSeconds = 0.15;      // a pending finger held still this long presses
inline constexpr double kLongPressSeconds = 0.5;         // a pen held still outside the canvas: right click
inline constexpr float kLongPressSlack = 8.0f;
inline constexpr std::int32_t kTapReleaseFrames = 2;     // a tap's press is released this many frames later

// One input for the interface library's mouse, in the order it must be given.
struct InterfaceMouseEvent {
  enum class Kind : std::uint8_t { kPosition, kButton, kWheel };
  enum class Source : std::uint8_t { kMouse, kPen, kTouch };
  Kind kind = Kind::kPosition;
  Source source = Source::kMouse;
  float x = 0.0f, y = 0.0f;  // kPosition
  std::int32_t button = 0;   // kButton: 0 left, 1 right
  bool down = false;
  float wheel = 0.0f;        // kWheel: notches, + up
};

// What the layout of the last frame says about where an event lands.
struct GestureScene {
  FloatRect canvas;      // the canvas hole
  FloatRect panels[3];   // left dock, right dock, dope sheet: a finger there may scroll
  FloatRect timeline;    // the timeline strip: a pinch over it zooms the sheet
  bool popupOpen = false;
  bool canvasTouchActive = false;  // the canvas touch tracker holds a finger
  float fontSize = 13.0f;          // the interface font size (13 without an interface)
};

struct GestureOutput {
  std::vector<InterfaceMouseEvent> mouse;
  std::vector<PointerEvent>* queue = nullptr;  // the frame's pointer queue
};

// The per-event arbiter: the gesture state lives in the application state; the palm rejector
// remembers when the pen was last seen and which fingers were let through.
class PointerArbiter {
 public:
  void Route(PointerGestureState& g, TimelineState& timeline, const GestureScene& scene, const PointerEvent& e,
             GestureOutput& out);

 private:
  void RouteTouch(PointerGestureState& g, TimelineState& timeline, const GestureScene& scene, const PointerEvent& e,
                  GestureOutput& out);
  PalmRejector palm_;
};

// What the frame reads from the interface library for the gestures' timers.
struct GestureFrameInput {
  bool handStepWaiting = false;  // a bridge hand step is queued: finger timers wait
  bool leftDown = false;
  bool rightDown = false;
  float mouseX = 0.0f, mouseY = 0.0f;
  float leftDownX = 0.0f, leftDownY = 0.0f;  // where the left button went down
  double leftDownSeconds = 0.0;              // how long it has been down
  double now = 0.0;
};

// Once per frame: the long press, the hold promotion of a pending finger, the tap's release.
void TickPointerGestures(PointerGestureState& g, const GestureFrameInput& in, GestureOutput& out);

// A finger or a tap is working the interface: the interface library must see every input in
// its own frame.
bool TouchGestureActive(const PointerGestureState& g);

// Vertical finger travel in pixels as wheel notches: dy / trunc(5 x font size).
float GestureStep(float dy, float fontSize);

bool InsideRect(const FloatRect& r, float x, float y);

// A queued touch event into the canvas tracker; true when the view changed.
bool FeedCanvasTouch(TouchGestureTracker& tracker, CanvasView& view, const PointerEvent& e);

}  // namespace velmo
