// Sections: helpers - mouse and pen - touch - the frame's timers.
#include "app/pointer_gestures.h"

#include <cmath>

#include "platform/pen_trace.h"

namespace velmo {
namespace {

// ---- Helpers ----

using GestureSource = InterfaceMouseEvent::Source;

void Position(GestureOutput& out, GestureSource source, float x, float y) {
  InterfaceMouseEvent m;
  m.kind = InterfaceMouseEvent::Kind::kPosition;
  m.source = source;
  m.x = x;
  m.y = y;
  out.mouse.push_back(m);
}

void Button(GestureOutput& out, GestureSource source, std::int32_t button, bool down) {
  InterfaceMouseEvent m;
  m.kind = InterfaceMouseEvent::Kind::kButton;
  m.source = source;
  m.button = button;
  m.down = down;
  out.mouse.push_back(m);
}

// The position goes first, so the wheel turns over the panel under the finger and not wherever the
// pointer was last.
void Wheel(GestureOutput& out, float x, float y, float notches) {
  Position(out, GestureSource::kTouch, x, y);
  InterfaceMouseEvent m;
  m.kind = InterfaceMouseEvent::Kind::kWheel;
  m.source = GestureSource::kTouch;
  m.wheel = notches;
  out.mouse.push_back(m);
}

void Queue(GestureOutput& out, const PointerEvent& e) {
  if (out.queue != nullptr) out.queue->push_back(e);
}

// Squared, so callers compare it with a squared threshold or take the root themselves.
float Distance2(const CanvasPoint& a, float x, float y) {
  const float dx = x - a.x, dy = y - a.y;
  return dx * dx + dy * dy;
}

// True while one finger waits, scrolls or presses. A tap waiting for its release and a pinch are
// not counted.
bool FingerBusy(const PointerGestureState& g) { return g.liveTouch || g.pending || g.scrolling; }

const char* KindName(PointerKind kind) {
  switch (kind) {
    case PointerKind::kDown: return "down";
    case PointerKind::kMove: return "move";
    case PointerKind::kUp: return "up";
    case PointerKind::kCancel: return "cancel";
  }
  return "?";
}

// A tap's or a press verdict's ending: the finger now presses the interface where it is.
void PressHere(PointerGestureState& g, GestureOutput& out) {
  // The caller sets liveTouch or tapFrames first, which decides who releases this button: the
  // finger's lift or the frame timer.
  g.pending = false;
  Position(out, GestureSource::kTouch, g.lastPosition.x, g.lastPosition.y);
  Button(out, GestureSource::kTouch, 0, true);
}

}  // namespace

// Left and top edges are inside, right and bottom are not, so a point on the line between two
// adjoining rectangles belongs to one of them.
bool InsideRect(const FloatRect& r, float x, float y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// With a 13 px font a notch is 65 px, so 13 px of travel gives 0.2. A font size of zero or less
// counts as 13, and one so small that the notch truncates to nothing gives no step.
float GestureStep(float dy, float fontSize) {
  const float notch = std::trunc(5.0f * (fontSize > 0.0f ? fontSize : 13.0f));
  return notch > 0.0f ? dy / notch : 0.0f;
}

// A tap counts until its delayed release is sent, so a new finger cannot start a gesture while the
// button is still held.
bool TouchGestureActive(const PointerGestureState& g) { return FingerBusy(g) || g.tapFrames > 0; }

// ---- Mouse and pen ----

void PointerArbiter::Route(PointerGestureState& g, TimelineState& timeline, const GestureScene& scene,
                           const PointerEvent& e, GestureOutput& out) {
  if (e.source == PointerSource::kTouch) return RouteTouch(g, timeline, scene, e, out);
  const bool pen = e.source == PointerSource::kPen;
  // Follows the latest pen or mouse event: a mouse event clears it, touches leave it alone.
  g.penInUse = pen;
  if (pen) palm_.NotePen(e.time);
  const bool hover = pen && e.kind == PointerKind::kMove && e.pressure <= 0.0f;
  if (TouchGestureActive(g)) {
    // A hovering pen is only on its way; the finger keeps the interface until the pen lands.
    if (hover) return Queue(out, e);
    PenTraceLog("swipe: KILLED by %s %s p=%.2f (live=%d pend=%d scroll=%d tap=%d)", pen ? "pen" : "mouse",
                KindName(e.kind), double(e.pressure), int(g.liveTouch), int(g.pending), int(g.scrolling),
                int(g.tapFrames));
    // Only a live touch and a tap have the left button down, so only they need a release here; a
    // pending or scrolling finger is simply forgotten. The release goes out before the pen's own
    // press below, which would otherwise arrive with the button already held.
    if (g.liveTouch) Button(out, GestureSource::kTouch, 0, false);
    g.liveTouch = false;
    g.touchLifted = 0;
    g.pending = false;
    g.scrolling = false;
    if (g.tapFrames > 0) {
      Button(out, GestureSource::kTouch, 0, false);
      g.tapFrames = 0;
    }
  }
  if (pen) {
    // The system's mouse does not follow a pen it reports through the pointer messages.
    g.penPosition = {e.x, e.y};
    Position(out, GestureSource::kPen, e.x, e.y);
    if (e.kind == PointerKind::kDown) {
      Button(out, GestureSource::kPen, 0, true);
      // Arms the long press that TickPointerGestures watches for; a pen landing on the canvas
      // leaves it unarmed.
      g.penDownOutsideCanvas = !InsideRect(scene.canvas, e.x, e.y);
      g.longPressPromoted = false;
    } else if (e.kind == PointerKind::kUp || e.kind == PointerKind::kCancel) {
      Button(out, GestureSource::kPen, 0, false);
      g.penDownOutsideCanvas = false;
      g.longPressPromoted = false;
    }
  }
  Queue(out, e);
}

// ---- Touch ----

void PointerArbiter::RouteTouch(PointerGestureState& g, TimelineState& timeline, const GestureScene& scene,
                                const PointerEvent& e, GestureOutput& out) {
  // A contact that lands while the pen is in use is the hand resting on the screen: it is
  // dropped for its whole life, even after the pen has gone.
  if (palm_.OnTouch(e.kind, e.id, e.time) == TouchVerdict::kSwallow) return;
  const bool onCanvas = InsideRect(scene.canvas, e.x, e.y);

  // Only a first finger starts a gesture here. One that lands on the canvas with no popup open
  // falls through to the queue for the canvas tracker.
  if (e.kind == PointerKind::kDown && !TouchGestureActive(g) && !scene.canvasTouchActive) {
    bool onPanel = false;
    for (const FloatRect& r : scene.panels) onPanel = onPanel || InsideRect(r, e.x, e.y);
    // Nothing scrolls here, or a popup is open, so the finger presses at once with no wait for a
    // verdict.
    if (scene.popupOpen || (!onCanvas && !onPanel)) {
      g.liveTouch = true;
      g.touchId = e.id;
      g.lastPosition = {e.x, e.y};
      Position(out, GestureSource::kTouch, e.x, e.y);
      Button(out, GestureSource::kTouch, 0, true);
      return;
    }
    if (!onCanvas) {
      g.pending = true;
      g.touchId = e.id;
      // The three points start equal and then part: lastPosition follows the finger, startPosition
      // stays for the verdict, and holdAnchor moves on when the finger creeps.
      g.lastPosition = g.startPosition = g.holdAnchor = {e.x, e.y};
      g.holdAnchorTime = e.time;
      PenTraceLog("swipe: pend id=%u at (%.0f,%.0f)", unsigned(e.id), double(e.x), double(e.y));
      return;
    }
  }

  if (g.pinch && (e.id == g.pinchFingerA || e.id == g.pinchFingerB)) {
    const bool a = e.id == g.pinchFingerA;
    if (e.kind == PointerKind::kUp || e.kind == PointerKind::kCancel) {
      (a ? g.fingerALifted : g.fingerBLifted) = true;
      // The pinch owns both fingers until both are up, so the one left behind neither scrolls nor
      // presses.
      if (g.fingerALifted && g.fingerBLifted) {
        PenTraceLog("pinch: END (both up)");
        g.pinch = false;
      }
      return;
    }
    (a ? g.lastPosition : g.fingerBPosition) = {e.x, e.y};
    if (g.fingerALifted || g.fingerBLifted) return;
    const float span = std::sqrt(Distance2(g.lastPosition, g.fingerBPosition.x, g.fingerBPosition.y));
    const float midX = (g.lastPosition.x + g.fingerBPosition.x) * 0.5f;
    const float midY = (g.lastPosition.y + g.fingerBPosition.y) * 0.5f;
    // Spans of a pixel or less are skipped, as their ratio would be wild or divide by zero. The
    // factor is multiplied, so several moves add up: 100 to 110 to 121 px gives 1.21.
    if (span > 1.0f && g.pinchSpan > 1.0f && InsideRect(scene.timeline, midX, midY)) {
      timeline.timelineZoomAnchorX = midX;
      timeline.timelineZoomFactor *= span / g.pinchSpan;
    }
    // Kept up to date outside the timeline as well, so the zoom does not jump when the midpoint
    // comes back over it.
    g.pinchSpan = span;
    return;
  }

  // A second finger off the canvas turns the first one's gesture into a pinch. A press already
  // made is released first, and lastPosition carries on as the first finger's place.
  if (e.kind == PointerKind::kDown && FingerBusy(g) && !scene.canvasTouchActive && !onCanvas) {
    if (g.liveTouch) Button(out, GestureSource::kTouch, 0, false);
    g.pinch = true;
    g.pinchFingerA = g.touchId;
    g.pinchFingerB = e.id;
    g.liveTouch = g.pending = g.scrolling = false;
    g.fingerALifted = g.fingerBLifted = false;
    g.fingerBPosition = {e.x, e.y};
    g.pinchSpan = std::sqrt(Distance2(g.lastPosition, e.x, e.y));
    PenTraceLog("pinch: START a=%u b=%u span=%.1f", unsigned(g.pinchFingerA), unsigned(g.pinchFingerB),
                double(g.pinchSpan));
    return;
  }

  if (g.pending && e.id == g.touchId) {
    if (e.kind == PointerKind::kCancel) {
      PenTraceLog("swipe: pend id=%u CANCELLED by the platform", unsigned(e.id));
      g.pending = false;
      return;
    }
    g.lastPosition = {e.x, e.y};
    if (e.kind == PointerKind::kUp) {
      PenTraceLog("swipe: TAP verdict id=%u", unsigned(e.id));
      // The press goes out now and the release follows from TickPointerGestures, so the interface
      // gets a frame with the button down.
      g.tapFrames = kTapReleaseFrames;
      return PressHere(g, out);
    }
    // Creep beyond the slack restarts the hold timer, while startPosition stays put so that slow
    // travel still adds up to a verdict.
    if (Distance2(g.holdAnchor, e.x, e.y) > kGestureHoldSlack * kGestureHoldSlack) {
      g.holdAnchor = {e.x, e.y};
      g.holdAnchorTime = e.time;
    }
    if (Distance2(g.startPosition, e.x, e.y) <= kGestureVerdictDistance * kGestureVerdictDistance) return;
    const float dx = e.x - g.startPosition.x, dy = e.y - g.startPosition.y;
    // Leans towards scrolling: 10 px across with 6 down scrolls, 10 across with 5 down presses.
    if (2.0f * std::fabs(dy) > std::fabs(dx)) {
      PenTraceLog("swipe: SCROLL verdict id=%u dy=%.1f", unsigned(e.id), double(dy));
      g.scrolling = true;
      g.pending = false;
      g.scrollAnchor = {e.x, e.y};
      // The whole travel since landing is sent, so the distance spent waiting for the verdict is
      // not lost.
      Wheel(out, e.x, e.y, GestureStep(dy, scene.fontSize));
      return;
    }
    PenTraceLog("swipe: PRESS verdict id=%u (sideways)", unsigned(e.id));
    // Set so that later moves drag and the lift releases the button.
    g.liveTouch = true;
    return PressHere(g, out);
  }

  if (g.scrolling && e.id == g.touchId) {
    if (e.kind == PointerKind::kMove) {
      // Measured from the previous event, so this must be read before lastPosition is updated
      // below.
      const float notches = GestureStep(e.y - g.lastPosition.y, scene.fontSize);
      Wheel(out, e.x, e.y, notches);
      PenTraceLog("swipe: wheel %+.4f at (%.0f,%.0f)", double(notches), double(e.x), double(e.y));
    }
    if (e.kind != PointerKind::kCancel) g.lastPosition = {e.x, e.y};
    if (e.kind == PointerKind::kUp || e.kind == PointerKind::kCancel) {
      PenTraceLog("swipe: scroll END id=%u (%s)", unsigned(e.id), e.kind == PointerKind::kUp ? "lifted" : "CANCEL");
      g.scrolling = false;
    }
    return;
  }

  if (g.liveTouch && e.id == g.touchId) {
    const bool release = e.kind == PointerKind::kUp || e.kind == PointerKind::kCancel;
    if (e.kind == PointerKind::kUp || e.kind == PointerKind::kMove) g.lastPosition = {e.x, e.y};
    // The position precedes the release, so the press ends where the finger left. A cancel brings
    // no position of its own into play; the last known one stands.
    if (e.kind != PointerKind::kCancel) Position(out, GestureSource::kTouch, g.lastPosition.x, g.lastPosition.y);
    if (release) {
      Button(out, GestureSource::kTouch, 0, false);
      g.liveTouch = false;
      if (e.kind == PointerKind::kUp) g.touchLifted = 1;
    }
    return;
  }

  Queue(out, e);  // the canvas tracker's, or a finger no gesture owns
}

// ---- The frame's timers ----

void TickPointerGestures(PointerGestureState& g, const GestureFrameInput& in, GestureOutput& out) {
  // Runs before the promotion below, so the right button pressed there stays down until a later
  // frame has reported it.
  if (g.rightHeldByLongPress && in.rightDown) {
    Button(out, GestureSource::kPen, 1, false);
    g.rightHeldByLongPress = false;
  }
  if (g.penDownOutsideCanvas && !g.longPressPromoted && in.leftDown) {
    const float dx = in.mouseX - in.leftDownX, dy = in.mouseY - in.leftDownY;
    if (dx * dx + dy * dy > kLongPressSlack * kLongPressSlack) {
      g.penDownOutsideCanvas = false;  // it moved: a drag, not a long press
    } else if (in.leftDownSeconds >= kLongPressSeconds) {
      // Left is released before right goes down, so the two are not held together. The promoted
      // flag stops a second right click while the pen stays down.
      Button(out, GestureSource::kPen, 0, false);
      Button(out, GestureSource::kPen, 1, true);
      g.longPressPromoted = true;
      g.rightHeldByLongPress = true;
    }
  }
  // Only the finger timers wait; the pen's long press above has already been handled.
  if (in.handStepWaiting) return;
  // Timed from the last creep beyond the slack, not from landing. The finger then becomes a live
  // touch and can drag.
  if (g.pending && in.now - g.holdAnchorTime > kGestureHoldSeconds) {
    PenTraceLog("swipe: HOLD promotion after %.0fms still", (in.now - g.holdAnchorTime) * 1000.0);
    g.liveTouch = true;
    PressHere(g, out);
  }
  // Counts down once per frame and releases when it reaches zero: from 2, that is the second call.
  if (g.tapFrames > 0 && --g.tapFrames == 0) {
    Button(out, GestureSource::kTouch, 0, false);
    g.touchLifted = 1;
  }
  if (g.touchLifted > 0) --g.touchLifted;
}

// Only a move or a lift can report a changed view; a press and a cancel just update the tracker's
// fingers.
bool FeedCanvasTouch(TouchGestureTracker& tracker, CanvasView& view, const PointerEvent& e) {
  const ViewPoint at{e.x, e.y};
  switch (e.kind) {
    case PointerKind::kDown: tracker.Press(e.id, at, e.time); return false;
    case PointerKind::kMove: return tracker.Move(view, e.id, at);
    case PointerKind::kUp: return tracker.Lift(view, e.id, e.time);
    case PointerKind::kCancel: tracker.Release(e.id); return false;
  }
  return false;
}

}  // namespace velmo
