/*
 * Turns pen samples into dabs and blends the finished stroke into the target image. Begin must
 * succeed first: it sizes the stroke buffers and lays the first dab. Each AddSample then goes
 * through the stabiliser into curve points, and a sliding window A, B, C of those points is drawn
 * as smooth segments with dabs spaced by distance or, for the airbrush, by time. Dabs collect in a
 * separate buffer (for smudge, a copy of the canvas plus a weight map), so overlapping dabs become
 * one layer before opacity, selection and alpha lock apply. Drawing runs one curve point behind
 * the input until End flushes the rest and composites.
 */
#include "paint/stroke_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/dab.h"
#include "paint/portable_math.h"

namespace velmo {
namespace {

// Hand-edited presets and runaway input must not lay millions of dabs or loop forever: the
// airbrush rate, the dabs of one curve segment and the stabiliser's steps per sample are capped.
constexpr float kMaxAirRate = 1000.0f;
// Counted through segmentDabs over a whole curve segment, not over each of the up to 64 pieces it
// is split into.
constexpr int kMaxDabsPerSegment = 2048;
constexpr float kMaxStabilizerSteps = 64.0f;
// Steps a stabiliser walk may take whatever the coordinates: its stride is a 64th of the way,
// so a few more than 64 cover any walk floats can still step through.
constexpr int kMaxStabilizerWalk = 72;
// A smoothed speed of 1200 px/s gives a velocity input of 0.5.
constexpr float kSpeedToVelocity = 1.0f / 2400.0f;  // px/s at which the velocity input is full

// NaN fails the first comparison and comes out as 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

float Distance(const StrokeSample& a, const StrokeSample& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Input is kept within the canvas grown by its larger side and the brush's reach on every edge:
// further out a stroke lays nothing, and far enough out floats cannot step along it at all.
void ReachOf(const Image& target, const BrushPreset& brush, float box[4]) {
  const float radius = std::fabs(brush.radius);
  // A NaN radius fails the comparison and takes the same 131072 cap as a radius of 65536 or more,
  // so the margin stays finite.
  const float brushReach = radius < 65536.0f ? 2.0f * radius : 131072.0f;  // NaN: no reach
  // For a 1000 x 500 canvas and radius 20 the margin is 1040, so x may run from -1040 to 2040 and
  // y from -1040 to 1540.
  const float margin = float(std::max(target.width, target.height)) + brushReach;
  box[0] = -margin;
  box[1] = -margin;
  box[2] = float(target.width) + margin;
  box[3] = float(target.height) + margin;
}

bool InBox(const StrokeSample& s, const float box[4]) {
  return s.x >= box[0] && s.x <= box[2] && s.y >= box[1] && s.y <= box[3];
}

// A finite sample outside the box is pulled back to where the line from `from` (inside the box)
// leaves it, so the stroke keeps its direction; with no `from`, each coordinate is clamped.
StrokeSample WithinBox(const StrokeSample* from, StrokeSample s, const float box[4]) {
  if (InBox(s, box)) return s;
  if (from != nullptr) {
    // Doubles: the difference of two floats near the largest one does not overflow.
    const double dx = double(s.x) - double(from->x), dy = double(s.y) - double(from->y);
    // t is the fraction of the move that fits before the first edge is crossed. Going from x 2000
    // to 2100 with the edge at 2040 gives 0.4, and y then also covers only 40% of its way.
    double t = 1.0;
    if (dx < 0.0) t = std::min(t, (double(box[0]) - from->x) / dx);
    if (dx > 0.0) t = std::min(t, (double(box[2]) - from->x) / dx);
    if (dy < 0.0) t = std::min(t, (double(box[1]) - from->y) / dy);
    if (dy > 0.0) t = std::min(t, (double(box[3]) - from->y) / dy);
    t = std::max(t, 0.0);
    s.x = float(double(from->x) + dx * t);
    s.y = float(double(from->y) + dy * t);
  }
  s.x = std::clamp(s.x, box[0], box[2]);  // and any rounding past the edge
  s.y = std::clamp(s.y, box[1], box[3]);
  return s;
}

// One NaN or infinity rejects the whole sample, since it would otherwise stay in the stabiliser,
// the speed filter and the curve window and spoil later points.
bool Finite(const StrokeSample& s) {
  return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.pressure) && std::isfinite(s.tiltX) &&
         std::isfinite(s.tiltY) && std::isfinite(s.time);
}

// Seconds between airbrush dabs: a rate of 50 gives 0.02, and the clamped rate keeps the result
// between 0.001 and 1, so adding it always moves the spray clock forward.
double AirInterval(float airRate) {
  float rate = airRate > 1.0f ? airRate : 1.0f;  // also catches NaN
  if (rate > kMaxAirRate) rate = kMaxAirRate;
  return 1.0 / double(rate);
}

// Copied with memcpy because p may sit at any byte offset, where reading through a 64-bit pointer
// would be undefined.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// p[0..63] all zero (64 smudge weights), or with alphaOnly the alpha bytes of the 16 pixels there.
bool Clear64Bytes(const std::uint8_t* p, bool alphaOnly) {
  std::uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v |= Load64(p + 8 * k);
  // The mask picks bytes 3 and 7 of each word, the alpha of two RGBA pixels, which holds for
  // little-endian byte order.
  return (alphaOnly ? v & 0xFF000000FF000000ull : v) == 0;
}

// Rounds half up and saturates: 127.5 becomes 128, while NaN and negatives give 0, so the cast
// never sees a value out of range.
std::uint8_t RoundByte(float v) {
  const float t = v + 0.5f;
  if (!(t > 0.0f)) return 0;
  if (t >= 255.0f) return 255;
  return std::uint8_t(t);
}

// Dab and SpacingStep both use this, so spacing follows the size really drawn. The result can be
// zero, negative or NaN with odd presets; both callers test for that.
float DabRadius(const BrushPreset& brush, float pressure, float tilt, float vel) {
  return brush.radius * EvalDynamicsCurve(brush.sizeCurve, pressure) * EvalDynamicsCurve(brush.velCurve, vel) *
         EvalDynamicsCurve(brush.tiltCurve, tilt);
}

}  // namespace

// Maps an input to lo..hi. Inputs at or beyond the ends, and NaN, skip the power function and give
// exactly the t of that end; lo above hi simply makes the curve fall.
float EvalDynamicsCurve(const DynamicsCurve& curve, float x) {
  float t;
  if (!(x > 0.0f)) {
    t = 0.0f;
  } else if (x >= 1.0f) {
    t = 1.0f;
  } else {
    // Strength 0..1 becomes an exponent of 1..4, so strength 0 is a straight line in each mode. At
    // strength 1 an input of 0.5 gives 0.0625 in mode 1 and 0.9375 in mode 2.
    const double e = 1.0 + 3.0 * double(Clamp01(curve.strength));
    const double xd = x;
    switch (curve.mode) {
      case 1: t = float(portable::Pow(xd, e)); break;
      case 2: t = float(1.0 - portable::Pow(1.0 - xd, e)); break;
      // Two mirrored halves that meet at 0.5: with exponent 4, 0.25 maps to 0.03125 and 0.75 to
      // 0.96875.
      case 3:
        t = xd < 0.5 ? float(portable::Pow(2.0 * xd, e) / 2.0)
                     : float(1.0 - portable::Pow(2.0 * (1.0 - xd), e) / 2.0);
        break;
      default: t = x; break;
    }
  }
  return curve.lo + (curve.hi - curve.lo) * t;
}

// Uses only the length of the tilt vector, so its direction has no effect; lengths of 1.047 and
// more count as full tilt.
float TiltInput(float tiltX, float tiltY) {
  return Clamp01(std::sqrt(tiltX * tiltX + tiltY * tiltY) / 1.047f);
}

// ---- Stabilizer -----------------------------------------------------------------------------

void Stabilizer::Configure(std::int32_t lvl) {
  // Level 0 gives length 0, which makes Push hand samples straight through; level 15 lets the
  // point trail the pen by 25.5 pixels.
  level = std::clamp(lvl, 0, 15);
  length = float(level) * 1.7f;
}

void Stabilizer::Reset(const StrokeSample& s) {
  current = raw = s;
  armed = 1;
}

// The point is dragged as if on a string: it stays put while the pen is within `length`, then
// walks straight towards the pen and stops `length` short. With length 17 and the pen 50 away, 33
// remain to walk, giving two points after steps of 17 and 16.
void Stabilizer::Push(const StrokeSample& s, std::vector<StrokeSample>& out) {
  if (!armed) return;
  // Stored even when the point does not move, because Flush needs the last pen position to close
  // the gap.
  raw = s;
  if (length <= 0.0f) {
    current = s;
    out.push_back(s);
    return;
  }
  const float d = Distance(current, s);
  if (d <= length) return;
  const float ux = (s.x - current.x) / d, uy = (s.y - current.y) / d;
  float rest = d - length;
  // Long jumps get a longer stride instead of more points: with length 1.7 and 640 pixels to go,
  // the stride is 10.
  const float stride = std::max(length, rest / kMaxStabilizerSteps);
  // The new sample's values are taken whole, not blended along the walk, so all points of one walk
  // share the same pressure and time.
  current.pressure = s.pressure;
  current.tiltX = s.tiltX;
  current.tiltY = s.tiltY;
  current.time = s.time;
  // The walk ends by its step count too: where floats can no longer take a step, the point
  // snaps to the end of the walk, `length` short of the pen.
  for (int steps = 0; rest > 0.0001f; ++steps) {
    if (steps >= kMaxStabilizerWalk) {
      current.x = s.x - ux * length;
      current.y = s.y - uy * length;
      out.push_back(current);
      break;
    }
    const float step = std::min(stride, rest);
    current.x += ux * step;
    current.y += uy * step;
    out.push_back(current);
    rest -= step;
  }
}

// Walks the point the rest of the way to the pen, to within half a pixel, so the stroke ends where
// the pen did. It disarms first: further Push or Flush calls do nothing until Reset.
void Stabilizer::Flush(std::vector<StrokeSample>& out) {
  if (!armed) return;
  armed = 0;
  float dist = Distance(current, raw);
  if (length <= 0.0f || dist <= 0.5f) return;
  // Steps are 2 pixels for gaps up to 128 and a 64th of the gap beyond that.
  const float stride = std::max(2.0f, dist / kMaxStabilizerSteps);
  current.pressure = raw.pressure;
  current.time = raw.time;
  for (int steps = 0; dist > 0.5f; ++steps) {
    if (steps >= kMaxStabilizerWalk) {  // floats stopped moving the point: snap to the pen
      current.x = raw.x;
      current.y = raw.y;
      out.push_back(current);
      return;
    }
    const float step = std::min(dist, stride);
    current.x += (raw.x - current.x) / dist * step;
    current.y += (raw.y - current.y) / dist * step;
    out.push_back(current);
    dist = Distance(current, raw);
  }
}

// ---- StrokeEngine ---------------------------------------------------------------------------

StrokeEngine::StrokeEngine() { stabilizer.Reset(StrokeSample{}); stabilizer.armed = 0; }

// Abandons the stroke without compositing it. The buffer keeps its old pixels, which the empty
// dirty box hides from CompositeRect until Begin clears them.
void StrokeEngine::Reset() {
  active = 0;
  recent = PixelRect{};
  dirty[2] = dirty[3] = -1;
  sampleCount = 0;
}

void StrokeEngine::DirtyRect(std::int32_t rect[4]) const { std::memcpy(rect, dirty, sizeof dirty); }

// n samples span n - 1 gaps, so 61 samples over 0.5 s give 120. Spans under 0.05 s, or NaN, report
// 0 rather than a wild rate.
float StrokeEngine::SamplesPerSecond() const {
  if (sampleCount < 2) return 0.0f;
  const double span = lastTime - firstTime;
  if (!(span >= 0.05)) return 0.0f;
  return float(double(sampleCount - 1) / span);
}

// A bad image or sample returns before anything changes, so a stroke already running goes on; a
// failed Resize leaves the engine inactive. Only a pointer to the image is kept, so it must stay
// alive and in place until End.
Status StrokeEngine::Begin(Image& targetImage, const BrushPreset& preset, const StrokeSample& firstIn) {
  if (targetImage.width <= 0 || targetImage.height <= 0 || targetImage.Empty()) return kStatusInvalid;
  if (!Finite(firstIn)) return kStatusInvalid;
  ReachOf(targetImage, preset, reach);
  const StrokeSample first = WithinBox(nullptr, firstIn, reach);
  lastInput = first;
  active = 0;
  if (buffer.width == targetImage.width && buffer.height == targetImage.height && !buffer.Empty()) {
    // Buffer alpha is the weight CompositeRect reads, so leftovers of an earlier stroke would show
    // up inside the new dirty box.
    std::memset(buffer.pixels.data(), 0, buffer.pixels.size());
  } else if (Status s = buffer.Resize(targetImage.width, targetImage.height); s != kOk) {
    return s;
  }
  target = &targetImage;
  brush = preset;
  dirty[0] = dirty[1] = 0;
  dirty[2] = dirty[3] = -1;
  recent = PixelRect{};
  remaining = 0.0f;
  speed = 0.0f;
  velocity = 0.0f;
  // Begin lays the first dab itself, so the spray clock starts one interval later.
  nextAirTime = first.time + AirInterval(brush.airRate);
  carried[0] = brush.color.r / 255.0f;
  carried[1] = brush.color.g / 255.0f;
  carried[2] = brush.color.b / 255.0f;
  if (brush.mode == kBrushSmudge) {
    snapshot = targetImage;
    smudgeCoverage.assign(targetImage.PixelCount(), 0);
    lastSmudgeX = first.x;
    lastSmudgeY = first.y;
  }
  sampleCount = 1;
  firstTime = lastTime = first.time;
  stabilizer.Configure(brush.stabilizer);
  stabilizer.Reset(first);
  // With all three points equal, the next point draws a segment of zero length; visible movement
  // starts once B and C differ.
  A = B = C = first;
  active = 1;
  if (record) recorded.push_back(first);
  const float g = TiltInput(first.tiltX, first.tiltY);
  Dab(first.x, first.y, first.pressure, g, 0.0f);
  remaining = SpacingStep(first.pressure, g, 0.0f);
  return kOk;
}

// One sample may yield no curve point, one or many, depending on the stabiliser. Samples outside a
// stroke or with a non-finite field are dropped without ending it.
void StrokeEngine::AddSample(const StrokeSample& in) {
  if (!active || !Finite(in)) return;
  const StrokeSample s = WithinBox(&lastInput, in, reach);
  lastInput = s;
  ++sampleCount;
  lastTime = s.time;
  curveInput.clear();
  stabilizer.Push(s, curveInput);
  for (const StrokeSample& o : curveInput) PushCurvePoint(o);
  // The stabiliser emits nothing while the pen stays within its string, so C is repeated with the
  // new time: no distance passes, but PlaceTimedDabs sees the clock advance.
  if (brush.mode == kBrushAirbrush && curveInput.empty()) {
    // The airbrush keeps spraying while the pen rests.
    StrokeSample rest = C;
    rest.pressure = s.pressure;
    rest.time = s.time;
    PushCurvePoint(rest);
  }
}

// Draws from B to C, with o serving only to shape the curve's end at C; o itself is reached when
// later points arrive or End runs.
void StrokeEngine::PushCurvePoint(const StrokeSample& o) {
  if (record) recorded.push_back(o);
  DrawCurveSegment(A, B, C, o);
  A = B;
  B = C;
  C = o;
}

// Returns true and fills rect only if the canvas was composited; an empty dirty box or an eraser
// under alpha lock leaves both rect and canvas untouched.
bool StrokeEngine::End(std::int32_t rect[4]) {
  if (!active) return false;
  curveInput.clear();
  stabilizer.Flush(curveInput);
  for (const StrokeSample& o : curveInput) PushCurvePoint(o);
  // Repeating C as the missing neighbour draws the last segment, which otherwise waits for a
  // further point.
  DrawCurveSegment(A, B, C, C);
  A = B;
  B = C;
  active = 0;
  if (dirty[2] < dirty[0] || dirty[3] < dirty[1]) return false;
  if (alphaLock && brush.mode == kBrushEraser) return false;
  Composite(*target);
  std::memcpy(rect, dirty, sizeof dirty);
  return true;
}

// Moves 40% of the way to each new reading to damp jitter: from rest, a steady 1000 px/s gives
// 400, 640, then 784.
void StrokeEngine::UpdateSpeed(float rawSpeed) {
  speed += (rawSpeed - speed) * 0.4f;
  velocity = Clamp01(speed * kSpeedToVelocity);
}

// Draws p1 to p2 as a cubic Hermite curve cut into short straight pieces; p0 and p3 affect only
// the tangents.
void StrokeEngine::DrawCurveSegment(const StrokeSample& p0, const StrokeSample& p1, const StrokeSample& p2,
                                    const StrokeSample& p3) {
  segmentDabs = 0;
  const float d = Distance(p1, p2);
  // Also protects the divisions by t12 below. For the airbrush a resting pen still sprays, and its
  // speed decays towards 0.
  if (d <= 0.0001f) {
    if (brush.mode == kBrushAirbrush) {
      UpdateSpeed(0.0f);
      PlaceTimedDabs(p1, p2);
    }
    return;
  }
  const double dt = p2.time - p1.time;
  // Points of one stabiliser walk share a time, so dt is 0 between them and counts as speed 0
  // instead of a division by zero.
  UpdateSpeed(dt > 1e-5 ? float(double(d) / dt) : 0.0f);

  // Centripetal knots keep the curve from looping past sharp corners.
  const float t01 = std::sqrt(Distance(p0, p1)), t12 = std::sqrt(d), t23 = std::sqrt(Distance(p2, p3));
  const float ex = p2.x - p1.x, ey = p2.y - p1.y;
  // The chord is the tangent wherever a neighbour coincides with its end point, as at the start
  // and end of a stroke, since t01 or t23 would then divide by zero.
  float m1x = ex, m1y = ey, m2x = ex, m2y = ey;
  if (t01 > 0.0001f) {
    // The slope over uneven knots, scaled by t12 to fit u in 0..1. For x values 0, 1, 5 the knot
    // gaps are 1 and 2, giving (1 - 5/3 + 2) * 2, about 2.67, gentler than the chord of 4.
    m1x = ((p1.x - p0.x) / t01 - (p2.x - p0.x) / (t01 + t12) + ex / t12) * t12;
    m1y = ((p1.y - p0.y) / t01 - (p2.y - p0.y) / (t01 + t12) + ey / t12) * t12;
  }
  if (t23 > 0.0001f) {
    m2x = (ex / t12 - (p3.x - p1.x) / (t12 + t23) + (p3.x - p2.x) / t23) * t12;
    m2y = (ey / t12 - (p3.y - p1.y) / (t12 + t23) + (p3.y - p2.y) / t23) * t12;
  }
  // About one piece per 4 pixels: a length of 10 gives 3 pieces, and the cap of 64 is reached at
  // 252.
  const int n = int(std::min(64.0f, 1.0f + std::floor(d / 4.0f)));
  StrokeSample prev = p1;
  for (int i = 1; i <= n; ++i) {
    const float u = float(i) / float(n);
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f, h10 = u3 - 2.0f * u2 + u;
    const float h01 = 3.0f * u2 - 2.0f * u3, h11 = u3 - u2;
    StrokeSample q;
    q.x = h00 * p1.x + h10 * m1x + h01 * p2.x + h11 * m2x;
    q.y = h00 * p1.y + h10 * m1y + h01 * p2.y + h11 * m2y;
    q.pressure = p1.pressure + (p2.pressure - p1.pressure) * u;
    q.tiltX = p1.tiltX + (p2.tiltX - p1.tiltX) * u;
    q.tiltY = p1.tiltY + (p2.tiltY - p1.tiltY) * u;
    q.time = p1.time + (p2.time - p1.time) * double(u);
    if (brush.mode == kBrushAirbrush)
      PlaceTimedDabs(prev, q);
    else
      PlaceSpacedDabs(prev, q);
    prev = q;
  }
}

// Radius 10 with spacing 0.1 gives a step of 2 pixels; radius 3 would give 0.6 and is raised to 1,
// so the dab loop always advances.
float StrokeEngine::SpacingStep(float pressure, float tilt, float vel) const {
  // A fraction of the very diameter the dab gets, rounded the same way as its radius.
  const float step = 2.0f * brush.spacing * DabRadius(brush, pressure, tilt, vel);
  return step >= 1.0f ? step : 1.0f;  // never below a pixel, NaN included
}

// `remaining` is the distance still to go to the next dab and carries over between pieces and
// segments, which keeps spacing even across joins. With length 10, remaining 3 and step 4, dabs
// land at 3 and 7, and 1 is left for the next piece.
void StrokeEngine::PlaceSpacedDabs(const StrokeSample& a, const StrokeSample& b) {
  const float len = Distance(a, b);
  if (!(len > 0.0001f)) return;
  if (len < remaining) {
    remaining -= len;
    return;
  }
  if (segmentDabs >= kMaxDabsPerSegment) return;
  float dist = 0.0f;
  do {
    dist += remaining;
    const float f = dist / len;
    const float p = a.pressure + (b.pressure - a.pressure) * f;
    const float tx = a.tiltX + (b.tiltX - a.tiltX) * f;
    const float ty = a.tiltY + (b.tiltY - a.tiltY) * f;
    const float g = TiltInput(tx, ty);
    Dab(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, p, g, velocity);
    remaining = SpacingStep(p, g, velocity);
    if (++segmentDabs >= kMaxDabsPerSegment) {
      dist = len;  // the rest of a runaway segment is skipped
      break;
    }
  } while (dist + remaining <= len);
  remaining -= len - dist;
}

// Like PlaceSpacedDabs, but nextAirTime holds the absolute time of the next dab. With interval
// 0.02, a piece from 1.00 to 1.04 and the next dab due at 1.01, dabs fall at fractions 0.25 and
// 0.75, and 1.05 is due next.
void StrokeEngine::PlaceTimedDabs(const StrokeSample& a, const StrokeSample& b) {
  if (b.time < nextAirTime) return;
  const double interval = AirInterval(brush.airRate);
  const double span = b.time - a.time;
  if (segmentDabs >= kMaxDabsPerSegment) {
    // Moves the clock past this piece, so the skipped dabs do not pile up and spray later.
    nextAirTime = b.time + interval;
    return;
  }
  do {
    float f = 1.0f;
    // A piece with no time span puts its dabs at b; the clamp covers a dab that fell due before a.
    if (span > 1e-6) f = Clamp01(float((nextAirTime - a.time) / span));
    const float p = a.pressure + (b.pressure - a.pressure) * f;
    const float g = TiltInput(a.tiltX + (b.tiltX - a.tiltX) * f, a.tiltY + (b.tiltY - a.tiltY) * f);
    Dab(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, p, g, velocity);
    nextAirTime += interval;
    if (++segmentDabs >= kMaxDabsPerSegment) {
      nextAirTime = b.time + interval;  // a long gap in the samples sprays once, not forever
      break;
    }
  } while (b.time >= nextAirTime);
}

void StrokeEngine::Dab(float x, float y, float pressure, float tilt, float vel) {
  const float r = DabRadius(brush, pressure, tilt, vel);
  float a = brush.flow * EvalDynamicsCurve(brush.flowCurve, pressure);
  // Written so that NaN also returns here, before the carried colour or the last smudge position
  // changes.
  if (!(r > 0.0f) || !(a > 0.0f)) return;
  const BrushColor c = brush.color;
  switch (brush.mode) {
    case kBrushEraser:
      // The colour has no effect: when erasing, CompositeRect reads only the buffer's alpha.
      StampDab(buffer, brush, BrushColor{255, 255, 255, 255}, x, y, r, a);
      break;
    case kBrushMarker: {
      // Reads the target, not the stroke buffer, so the marker picks up canvas colour and not the
      // paint its own dabs have just put in the buffer.
      const std::uint32_t px = target->GetPixel(SaturatingFloor(std::trunc(x)), SaturatingFloor(std::trunc(y)));
      const float pa = float(px >> 24) / 255.0f;
      const float base[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
      const float keep = Clamp01(brush.persistence);
      // Pulls the carried colour back to the preset's: persistence 0 resets it at each dab, 1
      // keeps it, and 0.5 turns a carried 0.6 with base 1.0 into 0.8.
      for (int i = 0; i < 3; ++i) carried[i] = base[i] + (carried[i] - base[i]) * keep;
      if (pa > 0.001f) {
        const float k = Clamp01(brush.blend) * pa;
        for (int i = 0; i < 3; ++i) {
          const float canvas = float((px >> (8 * i)) & 0xFFu) / 255.0f / pa;  // unpremultiplied
          carried[i] += (canvas - carried[i]) * k;
        }
      }
      // Dilution thins paint only where the canvas is transparent: at 0.5 an empty pixel halves
      // the flow, an opaque one leaves it as is.
      a *= 1.0f - Clamp01(brush.dilution) * (1.0f - pa);
      BrushColor paint{RoundByte(Clamp01(carried[0]) * 255.0f), RoundByte(Clamp01(carried[1]) * 255.0f),
                       RoundByte(Clamp01(carried[2]) * 255.0f), c.a};
      StampDab(buffer, brush, paint, x, y, r, a);
      break;
    }
    case kBrushSmudge: {
      const float dx = x - lastSmudgeX, dy = y - lastSmudgeY;
      lastSmudgeX = x;
      lastSmudgeY = y;
      // Smudging needs a direction, so the dab laid by Begin does nothing; returning also leaves
      // the dirty box alone.
      if (!(dx * dx + dy * dy > 0.0001f)) return;
      StampSmudgeDab(snapshot, smudgeCoverage, smudgeScratch, brush, x, y, dx, dy, r, std::min(a, 1.0f));
      break;
    }
    default:  // pen, airbrush, and any unknown mode paints like the pen
      StampDab(buffer, brush, c, x, y, r, a);
      break;
  }
  GrowDirtyRect(x, y, r);
}

// Adds the dab's inclusive box, one pixel wider on each side and cut to the canvas: x 10.5 with
// radius 3 covers columns 6 to 15. The sums use 64 bits because a saturated coordinate plus or
// minus 1 would overflow 32.
void StrokeEngine::GrowDirtyRect(float x, float y, float r) {
  if (target == nullptr) return;
  const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(SaturatingFloor(x - r)) - 1, 0);
  const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(SaturatingFloor(y - r)) - 1, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(SaturatingCeil(x + r)) + 1, target->width - 1);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(SaturatingCeil(y + r)) + 1, target->height - 1);
  if (x1 < x0 || y1 < y0) return;
  recent.Include(PixelRect{std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)});
  // The first box replaces the empty one; merging with its 0, 0 corner would stretch the dirty
  // area to the canvas origin.
  if (dirty[2] < dirty[0] || dirty[3] < dirty[1]) {
    dirty[0] = std::int32_t(x0);
    dirty[1] = std::int32_t(y0);
    dirty[2] = std::int32_t(x1);
    dirty[3] = std::int32_t(y1);
    return;
  }
  dirty[0] = std::min(dirty[0], std::int32_t(x0));
  dirty[1] = std::min(dirty[1], std::int32_t(y0));
  dirty[2] = std::max(dirty[2], std::int32_t(x1));
  dirty[3] = std::max(dirty[3], std::int32_t(y1));
}

// ---- Composite ------------------------------------------------------------------------------

void StrokeEngine::Composite(Image& d) const { CompositeRect(d, PixelRect{dirty[0], dirty[1], dirty[2], dirty[3]}); }

// Hands over the area touched since the last call and clears it, so a caller can refresh just that
// part; the dirty box of the whole stroke is unaffected.
PixelRect StrokeEngine::TakeRecentRect() {
  const PixelRect r = recent;
  recent = PixelRect{};
  return r;
}

// Blends the whole stroke so far into d within rect and changes no engine state, so it can be
// repeated during a stroke. For that, d must hold the canvas without the stroke in that area, or
// the paint is applied twice.
void StrokeEngine::CompositeRect(Image& d, const PixelRect& rect) const {
  if (dirty[2] < dirty[0] || dirty[3] < dirty[1] || rect.Empty()) return;
  if (d.Empty() || d.width != buffer.width || d.height != buffer.height) return;
  if (alphaLock && brush.mode == kBrushEraser) return;
  const bool smudge = brush.mode == kBrushSmudge;
  if (smudge && (snapshot.width != d.width || snapshot.height != d.height ||
                 smudgeCoverage.size() < d.PixelCount()))
    return;
  const float op = Clamp01(brush.opacity);
  const bool clipped = clip != nullptr && clip->HasSelection() && clip->width == d.width &&
                       clip->height == d.height && clip->coverage.size() >= d.PixelCount();
  const bool eraser = brush.mode == kBrushEraser;
  // The overlap of the stroke, the request and the image, with inclusive ends; without an overlap
  // the loops do not run.
  const std::int32_t x0 = std::max({dirty[0], rect.x0, 0}), x1 = std::min({dirty[2], rect.x1, d.width - 1});
  const std::int32_t y0 = std::max({dirty[1], rect.y0, 0}), y1 = std::min({dirty[3], rect.y1, d.height - 1});
  for (std::int32_t y = y0; y <= y1; ++y) {
    std::uint8_t* dp = d.Row(y) + std::size_t(x0) * 4;
    const std::uint8_t* sp = (smudge ? snapshot.Row(y) : buffer.Row(y)) + std::size_t(x0) * 4;
    const std::size_t rowStart = std::size_t(y) * std::size_t(d.width);
    const std::uint8_t* cov = smudge ? smudgeCoverage.data() + rowStart + std::size_t(x0) : nullptr;
    const std::uint8_t* clipRow = clipped ? clip->coverage.data() + rowStart + std::size_t(x0) : nullptr;
    for (std::int32_t x = x0; x <= x1; ++x, dp += 4, sp += 4) {
      // Most of the box is untouched: skip empty weight eight bytes at a time.
      if (smudge) {
        while (x + 64 <= x1 && Clear64Bytes(cov + (x - x0), false)) x += 64, dp += 256, sp += 256;
        while (x + 8 <= x1 && Load64(cov + (x - x0)) == 0) x += 8, dp += 32, sp += 32;
      } else {
        while (x + 16 <= x1 && Clear64Bytes(sp, true)) x += 16, dp += 64, sp += 64;
        while (x + 2 <= x1 && (Load64(sp) & 0xFF000000FF000000ull) == 0) x += 2, dp += 8, sp += 8;
      }
      // The skips above stop with x still at or before x1, so this read stays inside the box.
      const std::uint8_t weightByte = smudge ? cov[x - x0] : sp[3];
      if (weightByte == 0) continue;
      // m is the opacity after selection, and a also includes the stroke's own weight: weight 128
      // with m 0.5 gives about 0.25, so the canvas keeps 0.75.
      const float m = clipped ? op * (float(clipRow[x - x0]) / 255.0f) : op;
      const float a = float(weightByte) / 255.0f * m;
      if (!(a > 0.0f)) continue;
      const float keep = 1.0f - a;
      if (smudge) {
        if (alphaLock) {
          if (dp[3] == 0 || sp[3] == 0) continue;
          // Rescales the premultiplied smudge colour to the canvas alpha, which must not change:
          // source alpha 128 over canvas alpha 64 halves it.
          const float ratio = float(dp[3]) / float(sp[3]);
          for (int c = 0; c < 3; ++c) dp[c] = RoundByte(float(sp[c]) * ratio * a + float(dp[c]) * keep);
        } else {
          for (int c = 0; c < 4; ++c) dp[c] = RoundByte(float(sp[c]) * a + float(dp[c]) * keep);
        }
      } else if (eraser) {
        // Colour shrinks along with alpha because the pixels are premultiplied.
        for (int c = 0; c < 4; ++c) dp[c] = RoundByte(float(dp[c]) * keep);
      } else if (alphaLock) {
        if (dp[3] == 0) continue;
        const float da = float(dp[3]) / 255.0f;
        // Buffer colour already contains its weight, so it is multiplied by m and not a; da keeps
        // it within the canvas alpha, which stays untouched.
        for (int c = 0; c < 3; ++c) dp[c] = RoundByte(float(sp[c]) * m * da + float(dp[c]) * keep);
      } else {
        for (int c = 0; c < 4; ++c) dp[c] = RoundByte(float(sp[c]) * m + float(dp[c]) * keep);
      }
    }
  }
}

// Runs a whole stroke on a fresh engine. The samples pass through the preset's stabiliser like
// live input, so already smoothed points are smoothed again unless its level is 0. An empty list
// succeeds without change, and a non-finite sample after the first is skipped.
Status ReplayStroke(Image& image, const BrushPreset& preset, const std::vector<StrokeSample>& samples) {
  if (image.width <= 0 || image.height <= 0 || image.Empty()) return kStatusInvalid;
  if (samples.empty()) return kOk;
  StrokeEngine engine;
  if (Status s = engine.Begin(image, preset, samples.front()); s != kOk) return s;
  for (std::size_t i = 1; i < samples.size(); ++i) engine.AddSample(samples[i]);
  std::int32_t rect[4];
  engine.End(rect);
  return kOk;
}

}  // namespace velmo
