/*
 * Turns finger contacts into pan, pinch zoom and twist of a CanvasView. Contacts sit packed in
 * press order, and the first two steer while two or more are down. Each two-finger move applies
 * the difference from a stored midpoint, distance and angle, then stores the current ones as the
 * next baseline. Press starts a gesture when no finger is held, Move steers once past the
 * threshold, and Lift settles the snap and the tap.
 */
#include "app/touch_gesture_tracker.h"

#include <algorithm>
#include <cmath>

namespace velmo {
namespace {

float Distance(ViewPoint a, ViewPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

int TouchGestureTracker::Find(std::uint32_t id) const {
  for (int i = 0; i < count_; ++i)
    if (touches_[i].id == id) return i;
  return -1;
}

// Keeps press order, so when a steering finger leaves, the third takes its place; the new baseline
// stops the view jumping to the new pair.
void TouchGestureTracker::Remove(int index) {
  for (int i = index; i + 1 < count_; ++i) touches_[i] = touches_[i + 1];
  --count_;
  RebuildBaseline();
}

void TouchGestureTracker::SetBaselineFromTouches() {
  const ViewPoint a = touches_[0].pos;
  const ViewPoint b = touches_[1].pos;
  baseMid_ = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  baseDist_ = Distance(a, b);
  baseAngle_ = std::atan2(b.y - a.y, b.x - a.x);
}

void TouchGestureTracker::RebuildBaseline() {
  // With fewer than two fingers the old baseline stays for the snap on lift.
  if (count_ >= 2) SetBaselineFromTouches();
}

void TouchGestureTracker::Press(std::uint32_t id, ViewPoint pos, double time) {
  const int known = Find(id);
  if (known >= 0) {
    touches_[known].pos = pos;
    return;
  }
  if (count_ >= kMaxTouches) return;
  // A waiting tap count is not cleared here; it survives until TakeTapCount.
  if (count_ == 0) {
    startTime_ = time;
    maxCount_ = 0;
    maxMove_ = 0.0f;
    moved_ = false;
    accum_ = 0.0f;
    unlocked_ = false;
    rotated_ = false;
  }
  touches_[count_] = {id, pos, pos};
  ++count_;
  maxCount_ = std::max(maxCount_, count_);
  RebuildBaseline();
}

bool TouchGestureTracker::Move(CanvasView& view, std::uint32_t id, ViewPoint pos) {
  const int index = Find(id);
  if (index < 0) return false;
  const ViewPoint old = touches_[index].pos;
  touches_[index].pos = pos;
  maxMove_ = std::max(maxMove_, Distance(touches_[index].start, pos));

  if (!moved_) {
    // The slop up to the threshold is swallowed so a tap never nudges the view.
    if (maxMove_ <= kTouchMoveThreshold) return false;
    moved_ = true;
    // Retakes the baseline so the swallowed travel is not applied by the next move.
    if (count_ >= 2) SetBaselineFromTouches();
    return false;
  }

  if (count_ == 1) {
    const ViewPoint d{pos.x - old.x, pos.y - old.y};
    view.Pan(d);
    return d.x != 0.0f || d.y != 0.0f;
  }
  // Later fingers do not steer, but their stored positions must stay current in case they move up.
  if (index > 1) return false;

  const ViewPoint a = touches_[0].pos;
  const ViewPoint b = touches_[1].pos;
  const ViewPoint mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  const float dist = Distance(a, b);
  const float angle = std::atan2(b.y - a.y, b.x - a.x);
  bool changed = false;

  if (mid.x != baseMid_.x || mid.y != baseMid_.y) {
    view.Pan({mid.x - baseMid_.x, mid.y - baseMid_.y});
    changed = true;
  }

  // Flooring both distances avoids a zero divisor and wild ratios: 2 to 6 pixels counts as 8 to 8,
  // no zoom, while 100 to 150 at zoom 2 gives 3.
  const float d0 = std::max(baseDist_, kTouchMoveThreshold);
  const float d1 = std::max(dist, kTouchMoveThreshold);
  if (d0 != d1) {
    const float zoom = std::clamp(d1 / d0 * view.zoom, kPinchMinZoom, kPinchMaxZoom);
    if (zoom != view.zoom) {
      view.ZoomAround(mid, zoom / view.zoom);
      changed = true;
    }
  }

  const float dA = WrapAngle(angle - baseAngle_);
  if (!unlocked_) {
    // The sum is signed, so opposite twists cancel; three moves of 0.05 reach 0.15 and unlock.
    accum_ += dA;
    if (std::fabs(accum_) > kRotationLatch) unlocked_ = true;  // this move's twist is not applied
  } else if (dA != 0.0f) {
    view.RotateAround(mid, dA);
    view.rotation = WrapAngle(view.rotation);
    rotated_ = true;
    changed = true;
  }

  baseMid_ = mid;
  baseDist_ = dist;
  baseAngle_ = angle;
  return changed;
}

bool TouchGestureTracker::Lift(CanvasView& view, std::uint32_t id, double time) {
  const int index = Find(id);
  if (index < 0) return false;
  const int before = count_;
  Remove(index);
  bool snapped = false;
  if (before == 2) {
    if (rotated_ && std::fabs(view.rotation) < kRotationSnap) {
      // With one finger left, baseMid_ still holds the last two-finger midpoint.
      view.RotateAround(baseMid_, -view.rotation);
      snapped = true;
    }
    accum_ = 0.0f;
    unlocked_ = false;
  }
  if (count_ == 0 && !moved_ && time - startTime_ < kTapSeconds) tapCount_ = maxCount_;
  return snapped;
}

void TouchGestureTracker::Release(std::uint32_t id) {
  const int index = Find(id);
  if (index < 0) return;
  Remove(index);
  // Keeps the remaining fingers from ending in a tap.
  moved_ = true;
}

void TouchGestureTracker::Reset() {
  count_ = 0;
  moved_ = true;
}

int TouchGestureTracker::TakeTapCount() {
  const int taps = tapCount_;
  tapCount_ = 0;
  return taps;
}

}  // namespace velmo
