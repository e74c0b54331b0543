#pragma once
// StrokeEngine: one pen stroke from raw samples to dabs. Samples pass a pulled-string
// stabiliser, a centripetal Catmull-Rom curve is fitted through them and cut into short pieces,
// dabs are placed along the pieces by distance (by time for the airbrush) and accumulate in a
// stroke buffer of the engine's own. The target is touched only by End (or by Composite on a
// preview copy), so overlapping dabs of one stroke never build past the brush's opacity.

#include <cstdint>
#include <vector>

#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/status.h"
#include "paint/brush_preset.h"
#include "paint/selection_mask.h"

namespace velmo {

struct StrokeSample {
  float x = 0.0f, y = 0.0f;  // canvas pixels
  float pressure = 1.0f;     // 0..1
  float tiltX = 0.0f, tiltY = 0.0f;  // radians
  double time = 0.0;         // seconds, any origin
};
static_assert(sizeof(StrokeSample) == 32, "recorded strokes are stored as 32-byte samples");

// lo + (hi - lo) * curve(x), x clamped to 0..1; unknown modes read as linear.
float EvalDynamicsCurve(const DynamicsCurve& curve, float x);

// Tilt magnitude as a 0..1 input: 60 degrees or more reads as full tilt.
float TiltInput(float tiltX, float tiltY);

struct Stabilizer {
  std::int32_t level = 0;
  float length = 0.0f;  // pixels the smoothed point trails the pen by
  StrokeSample current;
  StrokeSample raw;
  std::uint8_t armed = 0;

  void Configure(std::int32_t lvl);
  void Reset(const StrokeSample& s);
  void Push(const StrokeSample& s, std::vector<StrokeSample>& out);
  void Flush(std::vector<StrokeSample>& out);
};

class StrokeEngine {
 public:
  StrokeEngine();

  // kStatusInvalid for an empty target or a non-finite first sample; a resize status; else kOk
  // with the first dab laid (smudge excepted: it has no motion yet). Samples far outside the
  // target (past its larger side and the brush's reach) are pulled back along their line from
  // the sample before; non-finite ones are skipped.
  Status Begin(Image& targetImage, const BrushPreset& preset, const StrokeSample& first);
  void AddSample(const StrokeSample& s);
  // True when something landed on the target; rect receives the inclusive dirty box.
  bool End(std::int32_t rect[4]);
  void Reset();
  float SamplesPerSecond() const;
  // Samples given to this stroke, the first one included.
  std::int32_t SampleCount() const { return sampleCount; }
  // Composites the stroke so far onto any image of the target's size (a live-preview copy).
  void Composite(Image& image) const;
  void Stamp(Image& image) const { Composite(image); }
  // Composites only the part of the dirty box inside rect. A live preview that keeps its copy
  // between frames restores and recomposites just TakeRecentRect() instead of the whole box.
  void CompositeRect(Image& image, const PixelRect& rect) const;
  // The box of the dabs laid since the previous call (empty when none), then forgets it.
  PixelRect TakeRecentRect();

  bool Active() const { return active != 0; }
  // Inclusive dirty box so far; x1 < x0 when nothing has been laid.
  void DirtyRect(std::int32_t rect[4]) const;

  // Set by the caller before Begin.
  // When set, holding a selection and of the target's size, its coverage scales the composite.
  const SelectionMask* clip = nullptr;
  std::uint8_t alphaLock = 0;
  std::uint8_t record = 0;
  // Every curve input point of the stroke, kept when record is set.
  std::vector<StrokeSample> recorded;

  Image* target = nullptr;
  Image buffer;
  BrushPreset brush;

 private:
  void PushCurvePoint(const StrokeSample& o);
  void DrawCurveSegment(const StrokeSample& p0, const StrokeSample& p1, const StrokeSample& p2,
                        const StrokeSample& p3);
  void PlaceSpacedDabs(const StrokeSample& a, const StrokeSample& b);
  void PlaceTimedDabs(const StrokeSample& a, const StrokeSample& b);
  void Dab(float x, float y, float pressure, float tilt, float vel);
  float SpacingStep(float pressure, float tilt, float vel) const;
  void GrowDirtyRect(float x, float y, float r);
  void UpdateSpeed(float rawSpeed);

  Stabilizer stabilizer;
  float reach[4] = {0, 0, 0, 0};  // x0, y0, x1, y1: where input is kept, canvas pixels
  StrokeSample lastInput;         // the last sample taken in, after keeping it within reach
  std::vector<StrokeSample> curveInput;
  StrokeSample A, B, C;
  float remaining = 0.0f;
  std::int32_t segmentDabs = 0;  // dabs laid by the current curve segment
  float speed = 0.0f;
  float velocity = 0.0f;
  double nextAirTime = 0.0;
  float carried[3] = {0, 0, 0};
  Image snapshot;
  std::vector<std::uint8_t> smudgeCoverage;
  std::vector<std::uint8_t> smudgeScratch;
  float lastSmudgeX = 0.0f, lastSmudgeY = 0.0f;
  std::int32_t sampleCount = 0;
  double firstTime = 0.0, lastTime = 0.0;
  std::int32_t dirty[4] = {0, 0, -1, -1};
  PixelRect recent;
  std::uint8_t active = 0;
};

// Draws a recorded sample list onto the image through a private engine. kStatusInvalid for an
// image without pixels; kOk with nothing drawn for an empty list; Begin's status when it fails.
Status ReplayStroke(Image& image, const BrushPreset& preset, const std::vector<StrokeSample>& samples);

}  // namespace velmo
