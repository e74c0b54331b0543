/*
 * Turns raw pen, mouse and Wintab readings into PointerEvents and decides which touches get
 * through, with the current time passed in rather than read from a clock. Screen positions go
 * through ScreenToLogical, while client positions from mouse messages are only divided by the
 * scale. The history and trail functions append to the caller's vector oldest first and leave what
 * it already holds. PalmRejector and WintabTranslator keep state between calls, so their calls
 * must come in the order the input arrived.
 */
#include "platform/pointer_translation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmo {
namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kFullTurn = 6.2831855f;

}  // namespace

bool IsSynthesizedMouse(std::uint64_t extraInfo) {
  // Only the low 32 bits carry the signature; the pointer-sized value may be sign-extended.
  return (extraInfo & 0xFFFFFF00u) == kSynthesizedMouseSignature;
}

ViewPoint ScreenToLogical(const ClientMapping& mapping, std::int32_t screenX, std::int32_t screenY) {
  // A zero or negative scale counts as 1, which keeps the division defined.
  const float scale = mapping.scale > 0.0f ? mapping.scale : 1.0f;
  return {float(screenX - mapping.originX) / scale, float(screenY - mapping.originY) / scale};
}

// ===== 1. Pen samples and their history ====================================================

PointerEvent PenEventFrom(const PenSample& sample, PointerKind kind, std::uint32_t id,
                          const ClientMapping& mapping, double time) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kPen;
  e.id = id;
  const ViewPoint at = ScreenToLogical(mapping, sample.screenX, sample.screenY);
  e.x = at.x;
  e.y = at.y;
  // Without its mask bit the pressure field means nothing, so the pen paints at full strength.
  e.pressure = (sample.penMask & kPenMaskPressure) != 0 ? float(sample.pressure) / kPenPressureFull : 1.0f;
  // A hovering pen reports its last pressure; out of contact it must not paint.
  if ((sample.pointerFlags & kPointerFlagInContact) == 0) e.pressure = 0.0f;
  e.tiltX = (sample.penMask & kPenMaskTiltX) != 0 ? float(sample.tiltX) * kDegreesToRadians : 0.0f;
  e.tiltY = (sample.penMask & kPenMaskTiltY) != 0 ? float(sample.tiltY) * kDegreesToRadians : 0.0f;
  e.eraser = (sample.penFlags & (kPenFlagInverted | kPenFlagEraser)) != 0;
  e.time = time;
  return e;
}

void AppendPenHistory(const PenSample* newestFirst, std::size_t count, std::uint32_t id,
                      const ClientMapping& mapping, double now, std::vector<PointerEvent>& out) {
  if (newestFirst == nullptr || count == 0) return;
  const std::uint32_t newest = newestFirst[0].time;
  // The test comes before the decrement, so the unsigned index stops cleanly after 0. Times 1000,
  // 992 and 984 go out as now - 0.016, now - 0.008 and now.
  for (std::size_t i = count; i-- > 0;) {
    // Unsigned difference: the millisecond clock may wrap between two samples.
    const double ago = double(std::uint32_t(newest - newestFirst[i].time)) * 0.001;
    out.push_back(PenEventFrom(newestFirst[i], PointerKind::kMove, id, mapping, now - ago));
  }
}

// ===== 2. Touch contacts and palm rejection ================================================

bool PalmRejector::PenRecent(double now) const {
  // The negative start value means no pen yet. The bound is exclusive: after a pen at 10.0, a
  // touch at 10.25 is no longer recent.
  return lastPenTime_ >= 0.0 && now - lastPenTime_ < kPenQuietSeconds;
}

bool PalmRejector::Accepted(std::uint32_t id) const {
  return std::find(accepted_.begin(), accepted_.end(), id) != accepted_.end();
}

void PalmRejector::Forget(std::uint32_t id) {
  accepted_.erase(std::remove(accepted_.begin(), accepted_.end(), id), accepted_.end());
}

TouchVerdict PalmRejector::OnTouch(PointerKind kind, std::uint32_t id, double now) {
  if (kind == PointerKind::kDown) {
    // The id is not recorded here, so the contact's later moves and its Up fail the Accepted test
    // below and are swallowed too.
    if (PenRecent(now)) return TouchVerdict::kSwallow;
    if (!Accepted(id)) accepted_.push_back(id);
    return TouchVerdict::kDeliver;
  }
  if (!Accepted(id)) return TouchVerdict::kSwallow;
  // The Up itself is still delivered; dropping the id keeps a later contact that reuses it from
  // inheriting the acceptance.
  if (kind == PointerKind::kUp || kind == PointerKind::kCancel) Forget(id);
  return TouchVerdict::kDeliver;
}

// ===== 3. Mouse messages and the coalesced mouse trail =====================================

PointerEvent MouseEventAt(PointerKind kind, std::int32_t clientX, std::int32_t clientY, float scale,
                          double time) {
  // The id and pressure keep their defaults, 0 and 1, so a mouse paints at full pressure.
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kMouse;
  const float s = scale > 0.0f ? scale : 1.0f;
  e.x = float(clientX) / s;
  e.y = float(clientY) / s;
  e.time = time;
  return e;
}

// For example, 65436 becomes -100, while 32767 and below pass unchanged.
std::int32_t UnwrapDisplayCoordinate(std::int32_t value) { return value > 32767 ? value - 65536 : value; }

std::size_t TrailStartIndex(const TrailPoint* newestFirst, std::size_t count, const TrailPoint& last,
                            bool lastValid) {
  if (!lastValid) return 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TrailPoint& p = newestFirst[i];
    // Time is compared as well, since the pointer may return to the same place. A match at index 3
    // answers 2, so points 2, 1 and 0 go out.
    if (p.x == last.x && p.y == last.y && p.time == last.time) return i == 0 ? 0 : i - 1;
  }
  return 0;
}

void AppendMouseTrail(const TrailPoint* newestFirst, std::size_t start, const ClientMapping& mapping,
                      double now, std::vector<PointerEvent>& out) {
  if (newestFirst == nullptr) return;
  // Ages are measured from entry 0 even when that point is itself skipped as synthesized. `start`
  // must be a valid index into the array.
  const std::uint32_t newest = newestFirst[0].time;
  for (std::size_t i = start + 1; i-- > 0;) {
    const TrailPoint& p = newestFirst[i];
    if (IsSynthesizedMouse(p.extra)) continue;
    const ViewPoint at =
        ScreenToLogical(mapping, UnwrapDisplayCoordinate(p.x), UnwrapDisplayCoordinate(p.y));
    PointerEvent e;
    e.kind = PointerKind::kMove;
    e.source = PointerSource::kMouse;
    e.x = at.x;
    e.y = at.y;
    e.time = now - double(std::uint32_t(newest - p.time)) * 0.001;
    out.push_back(e);
  }
}

// ===== 4. Wintab packets ===================================================================

bool IsEraserCursorName(const std::string& name) {
  std::string lower(name);
  // The cast matters because std::tolower is undefined for negative char values, which non-ASCII
  // bytes can be.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("eras") != std::string::npos;
}

bool WintabTranslator::Packet(const WintabPacket& packet, const WintabAxes& axes, bool eraser,
                              const ClientMapping& mapping, double now, PointerEvent& out) {
  // Zero pressure while in contact goes on, because that packet becomes the Up.
  if (packet.pressure == 0 && !inContact_) return false;  // hovering
  const ViewPoint at = ScreenToLogical(mapping, packet.x, packet.y);
  const float pressureMax = axes.pressureMax > 0.0f ? axes.pressureMax : 1024.0f;
  PointerEvent e;
  e.source = PointerSource::kPen;
  e.x = at.x;
  e.y = at.y;
  e.pressure = std::min(1.0f, float(packet.pressure) / pressureMax);
  e.eraser = eraser;
  if (axes.tiltAvailable && axes.altitudeMax > 0.0f) {
    // Altitude is the pen's angle above the tablet: upright is no tilt, flat a quarter turn.
    const float a = float(std::abs(packet.altitude)) / axes.altitudeMax;
    // With altitudeMax 900, an altitude of 450 gives a = 0.5 and a tilt of about 0.785 radians, or
    // 45 degrees. The floor at 0 covers altitudes beyond the stated maximum.
    const float magnitude = std::max(0.0f, (1.0f - a) * kQuarterTurn);
    const float angle = axes.azimuthMax > 0.0f ? float(packet.azimuth) / axes.azimuthMax * kFullTurn : 0.0f;
    // The azimuth splits the tilt between the axes: 0 puts it all in tiltY, a quarter turn all in
    // tiltX.
    e.tiltX = std::sin(angle) * magnitude;
    e.tiltY = std::cos(angle) * magnitude;
  }
  // Reads the contact state from the previous packet, so it must run before inContact_ is updated
  // below. Pressures 0, 300, 400, 0 give nothing, Down, Move, Up.
  e.kind = packet.pressure > 0 ? (inContact_ ? PointerKind::kMove : PointerKind::kDown) : PointerKind::kUp;
  e.time = now;
  // Kept so that Leave, which gets no packet, can place its Up where the pen was last seen.
  lastX_ = e.x;
  lastY_ = e.y;
  inContact_ = packet.pressure > 0;
  out = e;
  return true;
}

bool WintabTranslator::Leave(bool penRecent, double now, PointerEvent& out) {
  // Saved before clearing, so a second Leave in a row finds no contact and sends no second Up.
  const bool wasInContact = inContact_;
  inContact_ = false;
  if (!wasInContact || penRecent) return false;
  PointerEvent e;
  e.kind = PointerKind::kUp;
  e.source = PointerSource::kPen;
  e.x = lastX_;
  e.y = lastY_;
  e.pressure = 0.0f;
  e.time = now;
  out = e;
  return true;
}

}  // namespace velmo
