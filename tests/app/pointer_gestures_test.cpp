/*
 * Plays scripted touches, pen strokes, mouse events and frame ticks through the pointer code and
 * checks who received them. Events go through PointerArbiter::Route and ticks through
 * TickPointerGestures, both working on the same PointerGestureState. What the interface's mouse
 * was told is collected as a short string, while events meant for the canvas pile up in a queue
 * that some tests feed on to the canvas tracker. Times are numbers in the script, so nothing
 * depends on a real clock, but steps must be played in the order they would happen.
 */
#include "app/pointer_gestures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pen_trace.h"

namespace velmo {
namespace {

// The window: a canvas in the middle, a dock on the left, the dope sheet under the canvas (it
// is also the timeline strip); the area right of x 800 is plain interface.
GestureScene WindowScene() {
  // Points used below: (100,100) is on the dock, (300,100) and (300,300) on the canvas, (750,700)
  // on the dope sheet, and (900,100) and (850,700) on plain interface.
  GestureScene s;
  s.canvas = {200, 0, 600, 600};
  s.panels[0] = {0, 0, 200, 600};
  s.panels[2] = {200, 600, 600, 200};
  s.timeline = {200, 600, 600, 200};
  return s;
}

// One line of a script: an event, or a frame tick (t) with the interface's mouse as given.
struct Step {
  // Touch, Pen and the braced steps in the tables fill these fields by position, so their order
  // matters.
  char what;  // 'T' touch, 'P' pen, 'M' mouse, 't' tick
  PointerKind kind = PointerKind::kMove;
  std::uint32_t id = 0;
  float x = 0, y = 0;
  double time = 0;
  float pressure = 1.0f;
  // These and downSeconds are read for ticks only; Play does not pass them on for events.
  bool leftDown = false, rightDown = false;
  double downSeconds = 0;
};

Step Touch(PointerKind k, std::uint32_t id, float x, float y, double t) { return {'T', k, id, x, y, t}; }
// The id 1000 keeps the pen apart from the fingers, which use small numbers. A pressure of 0 is
// used for a hovering pen.
Step Pen(PointerKind k, float x, float y, double t, float p = 0.5f) { return {'P', k, 1000, x, y, t, p}; }
// Here x and y are where the mouse is in that frame. Where the button went down comes from the
// script's last press instead.
Step Tick(double now, bool left = false, double downSeconds = 0, float x = 0, float y = 0, bool right = false) {
  Step s{'t'};
  s.time = now;
  s.leftDown = left;
  s.downSeconds = downSeconds;
  s.x = x;
  s.y = y;
  s.rightDown = right;
  return s;
}
constexpr PointerKind kD = PointerKind::kDown, kM = PointerKind::kMove, kU = PointerKind::kUp;

// One run of the pointer code. Its state lasts from one Play to the next, so a test can stop in
// the middle of a gesture, look at it and go on.
struct Script {
  PointerGestureState g;
  TimelineState timeline;
  PointerArbiter arbiter;
  std::vector<PointerEvent> queue;
  std::string mouse;  // every interface mouse input so far
  float pressX = 0, pressY = 0;  // where the interface saw the left button go down

  // Writes the output as text: "P100,109" is a move to that point, "B0+" and "B0-" are button 0
  // down and up, and "W0.14" is a wheel step. Entries keep the order in which the interface would
  // get them, so the tables check order too.
  void Note(const GestureOutput& out) {
    for (const InterfaceMouseEvent& m : out.mouse) {
      char t[48];
      if (m.kind == InterfaceMouseEvent::Kind::kPosition) std::snprintf(t, sizeof t, "P%.0f,%.0f", m.x, m.y);
      if (m.kind == InterfaceMouseEvent::Kind::kButton) std::snprintf(t, sizeof t, "B%d%c", m.button, m.down ? '+' : '-');
      if (m.kind == InterfaceMouseEvent::Kind::kWheel) std::snprintf(t, sizeof t, "W%.2f", m.wheel);
      mouse += (mouse.empty() ? "" : " ") + std::string(t);
    }
  }

  void Play(const std::vector<Step>& steps, const GestureScene& scene = WindowScene()) {
    for (const Step& s : steps) {
      // New for each step, so Note sees only what this step produced, while the queue behind it is
      // shared and keeps growing.
      GestureOutput out;
      out.queue = &queue;
      if (s.what == 't') {
        GestureFrameInput in;
        in.leftDown = s.leftDown;
        in.rightDown = s.rightDown;
        in.mouseX = s.x;
        in.mouseY = s.y;
        // The long press compares this point with the mouse's present one: a press at (100,100)
        // with the mouse at (109,100) has moved too far.
        in.leftDownX = pressX;
        in.leftDownY = pressY;
        in.leftDownSeconds = s.downSeconds;
        in.now = s.time;
        TickPointerGestures(g, in, out);
      } else {
        PointerEvent e;
        e.kind = s.kind;
        e.source = s.what == 'T' ? PointerSource::kTouch : s.what == 'P' ? PointerSource::kPen : PointerSource::kMouse;
        e.id = s.id;
        e.x = s.x;
        e.y = s.y;
        e.time = s.time;
        e.pressure = s.pressure;
        // A press by any pointer counts, and the point stays after release until the next press.
        if (s.kind == kD) pressX = s.x, pressY = s.y;
        arbiter.Route(g, timeline, scene, e, out);
      }
      Note(out);
    }
  }
};

struct ArbitrationCase {
  const char* name;
  std::vector<Step> steps;
  const char* mouse;      // what the interface's mouse was told
  // Pen and mouse events land here wherever they happen, fingers only when they start on the
  // canvas. In the palm case the count is 2: the pen's press and finger 6, which lands 1.2 s after
  // the pen's last event, while finger 5 at 0.1 s is dropped with its later move and lift.
  std::size_t queued;     // events left for stroke input and the canvas tracker
  bool gestureActiveAfter;
};

TEST(PointerGestures, ArbitrationTable) {
  // A wheel step is the finger's travel over five lines of 13 px: 9 / 65 = 0.14, then from y 109
  // to 174 is 65 / 65 = 1.00. In the creeping case the finger is 3 px away at 0.12, which restarts
  // the timer: the tick at 0.2 is only 0.08 s later, the one at 0.28 is 0.16 s later and presses.
  // In the cancelled long press the mouse is back at its start by 0.6, yet the press stays
  // cancelled.
  const ArbitrationCase cases[] = {
      {"a finger on a dock moving 9 px down scrolls",
       {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 100, 109, 0.05)}, "P100,109 W0.14", 0, true},
      {"the scroll ends when the finger lifts",
       {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 100, 109, 0.05), Touch(kM, 1, 100, 174, 0.1), Touch(kU, 1, 100, 174, 0.2)},
       "P100,109 W0.14 P100,174 W1.00", 0, false},
      {"moving 9 px sideways presses", {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 109, 100, 0.05), Touch(kU, 1, 109, 100, 0.1)},
       "P109,100 B0+ P109,100 B0-", 0, false},
      {"lifted within 8 px it taps: press now, release two frames later",
       {Touch(kD, 1, 100, 100, 0), Touch(kU, 1, 103, 100, 0.05), Tick(0.06), Tick(0.07)}, "P103,100 B0+ B0-", 0, false},
      {"held still past 0.15 s it presses", {Touch(kD, 1, 100, 100, 0), Tick(0.1), Tick(0.16)}, "P100,100 B0+", 0, true},
      {"creeping past 2.5 px restarts the hold timer",
       {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 102, 100, 0.1), Touch(kM, 1, 103, 100, 0.12), Tick(0.2), Tick(0.28)},
       "P103,100 B0+", 0, true},
      {"no hold promotion while a bridge hand step waits", {Touch(kD, 1, 100, 100, 0)}, "", 0, true},
      {"a finger on plain interface presses at once", {Touch(kD, 1, 900, 100, 0), Touch(kM, 1, 905, 120, 0.01), Touch(kU, 1, 905, 120, 0.02)},
       "P900,100 B0+ P905,120 P905,120 B0-", 0, false},
      {"a finger on the canvas never drives the interface", {Touch(kD, 1, 300, 300, 0), Touch(kM, 1, 350, 300, 0.1), Touch(kU, 1, 350, 300, 0.2)},
       "", 3, false},
      {"the pen beats a scrolling finger",
       {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 100, 109, 0.05), Pen(kD, 300, 100, 0.5)}, "P100,109 W0.14 P300,100 B0+", 1, false},
      {"the pen beats a live finger and lets its button go",
       {Touch(kD, 1, 900, 100, 0), Pen(kD, 300, 100, 0.5)}, "P900,100 B0+ B0- P300,100 B0+", 1, false},
      {"a hovering pen leaves the finger scrolling",
       {Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 100, 109, 0.05), Pen(kM, 300, 100, 0.5, 0.0f)}, "P100,109 W0.14", 1, true},
      {"a palm landing while the pen draws is ignored for its whole life",
       {Pen(kD, 300, 100, 1.0), Touch(kD, 5, 350, 300, 1.1), Touch(kM, 5, 400, 300, 2.0), Touch(kU, 5, 400, 300, 2.1),
        Touch(kD, 6, 350, 300, 2.2)},
       "P300,100 B0+", 2, false},
      {"the mouse goes to the queue only", {{'M', kD, 0, 300, 100, 0}, {'M', kU, 0, 300, 100, 0.1}}, "", 2, false},
      {"a pen held 0.5 s outside the canvas is a right click, released next frame",
       {Pen(kD, 100, 100, 0), Tick(0.3, true, 0.3, 100, 100), Tick(0.6, true, 0.6, 101, 100),
        Tick(0.62, false, 0, 101, 100, true)},
       "P100,100 B0+ B0- B1+ B1-", 1, false},
      {"moving 9 px first cancels the long press", {Pen(kD, 100, 100, 0), Tick(0.3, true, 0.3, 109, 100), Tick(0.6, true, 0.6, 100, 100)},
       "P100,100 B0+", 1, false},
      {"a pen held on the canvas is no long press", {Pen(kD, 300, 100, 0), Tick(0.6, true, 0.6, 300, 100)}, "P300,100 B0+", 1, false},
  };
  for (const ArbitrationCase& c : cases) {
    Script run;
    // The case with "bridge" in its name is picked out by that word, so renaming it would lose the
    // extra tick that it is about.
    const bool waiting = std::string(c.name).find("bridge") != std::string::npos;
    if (waiting) {
      run.Play(c.steps);
      GestureOutput out;
      GestureFrameInput in;
      // At 5.0 s the finger has been still far longer than the 0.15 s that would press, so only
      // the waiting hand step keeps the mouse silent. The finger stays pending, and the gesture
      // counts as active.
      in.handStepWaiting = true;
      in.now = 5.0;
      TickPointerGestures(run.g, in, out);
      run.Note(out);
    } else {
      run.Play(c.steps);
    }
    EXPECT_EQ(run.mouse, c.mouse) << c.name;
    EXPECT_EQ(run.queue.size(), c.queued) << c.name;
    EXPECT_EQ(TouchGestureActive(run.g), c.gestureActiveAfter) << c.name;
  }
}

// The pen trace says why a gesture went the way it did, one line per verdict.
TEST(PointerGestures, EveryVerdictLeavesItsTraceLine) {
  struct TraceCase {
    std::vector<Step> steps;
    std::vector<std::string> lines;
  };
  // The whole list must match, so an extra line fails as well. The first swipe's small step of 9
  // px leaves no wheel line, only the full notch does. The pen's line counts the fingers by the
  // state they were in, here one scrolling, and a pinch logs its end once, after the second finger
  // is up.
  const TraceCase cases[] = {
      {{Touch(kD, 1, 100, 100, 0), Touch(kM, 1, 100, 109, 0.05), Touch(kM, 1, 100, 174, 0.1), Touch(kU, 1, 100, 174, 0.2)},
       {"swipe: pend id=1 at (100,100)", "swipe: SCROLL verdict id=1 dy=9.0", "swipe: wheel +1.0000 at (100,174)",
        "swipe: scroll END id=1 (lifted)"}},
      {{Touch(kD, 2, 100, 100, 0), Touch(kM, 2, 109, 100, 0.05)},
       {"swipe: pend id=2 at (100,100)", "swipe: PRESS verdict id=2 (sideways)"}},
      {{Touch(kD, 3, 100, 100, 0), Touch(kU, 3, 103, 100, 0.05)}, {"swipe: pend id=3 at (100,100)", "swipe: TAP verdict id=3"}},
      {{Touch(kD, 4, 100, 100, 0), {'T', PointerKind::kCancel, 4, 100, 100, 0.05}},
       {"swipe: pend id=4 at (100,100)", "swipe: pend id=4 CANCELLED by the platform"}},
      {{Touch(kD, 5, 100, 100, 0), Tick(0.25)}, {"swipe: pend id=5 at (100,100)", "swipe: HOLD promotion after 250ms still"}},
      {{Touch(kD, 6, 100, 100, 0), Touch(kM, 6, 100, 109, 0.05), Pen(kD, 300, 100, 0.5, 0.75f)},
       {"swipe: pend id=6 at (100,100)", "swipe: SCROLL verdict id=6 dy=9.0",
        "swipe: KILLED by pen down p=0.75 (live=0 pend=0 scroll=1 tap=0)"}},
      {{Touch(kD, 1, 850, 700, 0), Touch(kD, 2, 750, 700, 0.01), Touch(kU, 1, 850, 700, 0.1), Touch(kU, 2, 750, 700, 0.2)},
       {"pinch: START a=1 b=2 span=100.0", "pinch: END (both up)"}},
  };
  for (const TraceCase& c : cases) {
    std::vector<std::string> lines;
    CapturePenTrace(&lines);
    Script run;
    run.Play(c.steps);
    // Capture must stop before lines goes out of scope at the end of this pass, as the trace holds
    // a pointer to it.
    CapturePenTrace(nullptr);
    // The first line names the case in a failure, so no case may have an empty list.
    EXPECT_EQ(lines, c.lines) << c.lines.front();
  }
}

TEST(PointerGestures, SecondFingerOffTheCanvasPinchesTheTimeline) {
  Script run;
  // A live finger on plain interface, then a second one on the dope sheet: a pinch starts.
  run.Play({Touch(kD, 1, 850, 700, 0), Touch(kD, 2, 750, 700, 0.01)});
  EXPECT_TRUE(run.g.pinch);
  EXPECT_EQ(run.mouse, "P850,700 B0+ B0-") << "the live finger lets go of the interface";
  // The distance between the fingers when the second lands: 850 - 750.
  EXPECT_FLOAT_EQ(run.g.pinchSpan, 100.0f);
  run.Play({Touch(kM, 2, 700, 700, 0.05)});  // spread to 150 over the timeline
  // The present span over the starting one: 150 / 100.
  EXPECT_FLOAT_EQ(run.timeline.timelineZoomFactor, 1.5f);
  // Midway between the fingers: (850 + 700) / 2.
  EXPECT_FLOAT_EQ(run.timeline.timelineZoomAnchorX, 775.0f);
  // With both fingers still down, the move to 600 would have made the span 250 and the factor 2.5.
  run.Play({Touch(kU, 1, 850, 700, 0.1), Touch(kM, 2, 600, 700, 0.12)});
  EXPECT_FLOAT_EQ(run.timeline.timelineZoomFactor, 1.5f) << "one finger lifted: no more zoom";
  run.Play({Touch(kU, 2, 600, 700, 0.15)});
  EXPECT_FALSE(run.g.pinch);
  // Neither finger started on the canvas, so the canvas tracker gets nothing.
  EXPECT_TRUE(run.queue.empty());
}

// Fingers on the canvas go through the queue into the canvas tracker.
struct CanvasRun : Script {
  TouchGestureTracker tracker;
  CanvasView view;
  // Hands the events over in the order they came, then empties the queue so that the next call
  // does not feed them twice. Call it after Play and before reading tracker or view.
  void Drain() {
    for (const PointerEvent& e : queue) FeedCanvasTouch(tracker, view, e);
    queue.clear();
  }
};

TEST(PointerGestures, TwoAndThreeFingerTapsOnTheCanvas) {
  struct TapCase {
    int fingers;
    double liftAt;
    int taps;
  };
  // Lifting after 0.1 s counts as a tap of that many fingers; after 0.4 s it is too late and gives
  // 0.
  for (const TapCase& c : {TapCase{2, 0.1, 2}, TapCase{3, 0.1, 3}, TapCase{2, 0.4, 0}}) {
    CanvasRun run;
    // Two loops, so that all fingers are down together before the first one lifts. Each lifts
    // where it landed, 40 px from its neighbour.
    for (int f = 0; f < c.fingers; ++f) run.Play({Touch(kD, std::uint32_t(f + 1), 300.0f + 40.0f * float(f), 300, 0)});
    for (int f = 0; f < c.fingers; ++f) run.Play({Touch(kU, std::uint32_t(f + 1), 300.0f + 40.0f * float(f), 300, c.liftAt)});
    run.Drain();
    EXPECT_EQ(run.tracker.TakeTapCount(), c.taps) << c.fingers << " fingers lifted at " << c.liftAt;
    EXPECT_EQ(run.mouse, "");
  }
}

TEST(PointerGestures, PinchOnTheCanvasBecomesAPanWhenAFingerLifts) {
  CanvasRun run;
  run.Play({Touch(kD, 1, 300, 300, 0), Touch(kD, 2, 400, 300, 0.01), Touch(kM, 2, 420, 300, 0.05),
            Touch(kM, 2, 500, 300, 0.1)});
  run.Drain();
  const float zoomed = run.view.zoom;
  // The span goes from 100 to 200. The check asks for more than 1.5 rather than exactly 2, so it
  // does not fix how early in the spread the zoom sets in.
  EXPECT_GT(zoomed, 1.5f) << "spreading the fingers zooms in";
  run.Play({Touch(kU, 2, 500, 300, 0.2), Touch(kM, 1, 340, 330, 0.25)});
  run.Drain();
  // Taken after the remaining finger has moved to (340,330), so the pan below is measured from a
  // known finger position.
  const CanvasView before = run.view;
  run.Play({Touch(kM, 1, 360, 350, 0.3)});
  run.Drain();
  EXPECT_EQ(run.view.zoom, zoomed) << "one finger left: no more zoom";
  // The canvas point under the finger before the move must be under it afterwards too, which holds
  // for a pure pan of 20 px each way.
  const ViewPoint was = before.ScreenToCanvas({340, 330});
  const ViewPoint now = run.view.ScreenToCanvas({360, 350});
  EXPECT_NEAR(now.x, was.x, 1e-3) << "the canvas follows the finger";
  EXPECT_NEAR(now.y, was.y, 1e-3);
  // A finger was lifted, but after a pinch that is no tap.
  EXPECT_EQ(run.tracker.TakeTapCount(), 0);
}

TEST(PointerGestures, GestureStepIsOneNotchPerFiveLines) {
  // Five lines of 13 px are 65 px and five of 15 px are 75, one notch each; the sign follows the
  // finger's direction.
  EXPECT_FLOAT_EQ(GestureStep(65.0f, 13.0f), 1.0f);
  EXPECT_FLOAT_EQ(GestureStep(-75.0f, 15.0f), -1.0f);
  // A font size of 0 falls back to 13, which also avoids dividing by zero.
  EXPECT_FLOAT_EQ(GestureStep(65.0f, 0.0f), 1.0f) << "no interface: 13 px font";
}

}  // namespace
}  // namespace velmo
