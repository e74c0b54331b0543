#pragma once
// TouchGestureTracker: up to eight fingers on the canvas become panning, pinch zoom and twist
// rotation of a CanvasView, with a rotation latch, a snap back to upright and tap counting.

#include <cstdint>

#include "paint/canvas_view.h"

namespace velmo {

inline constexpr int kMaxTouches = 8;
inline constexpr float kTouchMoveThreshold = 8.0f;  // logical pixels before a finger steers
inline constexpr float kRotationLatch = 0.12f;      // radians of twist before rotation starts
inline constexpr float kRotationSnap = 0.07f;       // closer to upright than this snaps flat
inline constexpr double kTapSeconds = 0.3;
inline constexpr float kPinchMinZoom = 0.02f;
inline constexpr float kPinchMaxZoom = 32.0f;

struct TouchContact {
  std::uint32_t id = 0;
  ViewPoint pos;
  ViewPoint start;
};

class TouchGestureTracker {
 public:
  // Touch down (or a repeated down of a held finger, which only updates its position).
  void Press(std::uint32_t id, ViewPoint pos, double time);
  // Returns whether the view changed.
  bool Move(CanvasView& view, std::uint32_t id, ViewPoint pos);
  // Returns whether the rotation snapped back to 0.
  bool Lift(CanvasView& view, std::uint32_t id, double time);
  // A cancelled contact: removed without tap detection.
  void Release(std::uint32_t id);
  // Forgets every touch; the gesture can no longer end in a tap.
  void Reset();
  // The finger count of the waiting tap (0 when none); the tap is consumed.
  int TakeTapCount();

  int TouchCount() const { return count_; }
  const TouchContact& Touch(int i) const { return touches_[i]; }
  float RotationAccumulator() const { return accum_; }
  bool RotationUnlocked() const { return unlocked_; }

 private:
  int Find(std::uint32_t id) const;
  void Remove(int index);
  void RebuildBaseline();
  void SetBaselineFromTouches();

  TouchContact touches_[kMaxTouches];
  int count_ = 0;
  ViewPoint baseMid_;
  float baseDist_ = 0.0f;
  float baseAngle_ = 0.0f;
  float accum_ = 0.0f;
  bool unlocked_ = false;
  bool rotated_ = false;
  double startTime_ = 0.0;
  int maxCount_ = 0;
  float maxMove_ = 0.0f;
  bool moved_ = false;
  int tapCount_ = 0;
};

}  // namespace velmo
