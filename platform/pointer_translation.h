#pragma once
// How the Windows pointer messages become PointerEvents, as pure functions over the message
// fields, so every rule (back-dated pen history, palm rejection, the mouse trail, the Wintab
// silence) can be checked from recorded messages on any system. The window procedure only
// reads the fields out of the system's records and hands them here.
//
// Sections:
//   1. Pen samples and their history
//   2. Touch contacts and palm rejection
//   3. Mouse messages and the coalesced mouse trail
//   4. Wintab packets

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/canvas_view.h"
#include "platform/pointer_event.h"

namespace velmo {

// Pen input through the Pointer API silences Wintab, and a finger landing this soon after the
// pen is taken for the palm resting on the screen.
inline constexpr double kPenQuietSeconds = 0.25;

// GetMessageExtraInfo() of a mouse message Windows made up from pen or touch input, once its
// low 8 bits are cleared.
inline constexpr std::uint64_t kSynthesizedMouseSignature = 0xFF515700u;
bool IsSynthesizedMouse(std::uint64_t extraInfo);

// Where the client area's origin lies on the screen, and how many physical pixels make one
// logical pixel: what it takes to turn a screen point into the client's logical pixels.
struct ClientMapping {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  float scale = 1.0f;
};
ViewPoint ScreenToLogical(const ClientMapping& mapping, std::int32_t screenX, std::int32_t screenY);

// ===== 1. Pen samples and their history ====================================================

// The fields of one POINTER_PEN_INFO the translation reads. The mask and flag bits are the
// system's own values (below), so a recorded message can be replayed as it came.
struct PenSample {
  std::int32_t screenX = 0;  // ptPixelLocation
  std::int32_t screenY = 0;
  std::uint32_t pressure = 0;  // 0..1024
  std::uint32_t penMask = 0;
  std::uint32_t pointerFlags = 0;
  std::uint32_t penFlags = 0;
  std::int32_t tiltX = 0;  // degrees
  std::int32_t tiltY = 0;
  std::uint32_t time = 0;  // dwTime, milliseconds
};

inline constexpr std::uint32_t kPenMaskPressure = 0x00000001;
inline constexpr std::uint32_t kPenMaskTiltX = 0x00000004;
inline constexpr std::uint32_t kPenMaskTiltY = 0x00000008;
inline constexpr std::uint32_t kPenFlagInverted = 0x00000002;
inline constexpr std::uint32_t kPenFlagEraser = 0x00000004;
inline constexpr std::uint32_t kPointerFlagInContact = 0x00000004;
inline constexpr float kPenPressureFull = 1024.0f;

PointerEvent PenEventFrom(const PenSample& sample, PointerKind kind, std::uint32_t id,
                          const ClientMapping& mapping, double time);

// A WM_POINTERUPDATE's history, newest first as the system gives it, delivered oldest first
// as Move events: the newest at `now`, each earlier one back-dated by its dwTime difference.
void AppendPenHistory(const PenSample* newestFirst, std::size_t count, std::uint32_t id,
                      const ClientMapping& mapping, double now, std::vector<PointerEvent>& out);

// ===== 2. Touch contacts and palm rejection ================================================

enum class TouchVerdict : std::uint8_t { kDeliver, kSwallow };

// Which touch contacts are let through. A contact that lands within kPenQuietSeconds of the
// pen is rejected for its whole life, even after the pen has gone.
class PalmRejector {
 public:
  void NotePen(double now) { lastPenTime_ = now; }
  double LastPenTime() const { return lastPenTime_; }
  bool PenRecent(double now) const;
  // Down, Move or Up of contact `id` at `now`.
  TouchVerdict OnTouch(PointerKind kind, std::uint32_t id, double now);
  // The system took the pointer: the contact is over.
  void Forget(std::uint32_t id);
  bool Accepted(std::uint32_t id) const;
  std::size_t AcceptedCount() const { return accepted_.size(); }

 private:
  double lastPenTime_ = -1.0;  // none yet
  std::vector<std::uint32_t> accepted_;
};

// ===== 3. Mouse messages and the coalesced mouse trail =====================================

// A mouse event at a client position in physical pixels (the signed 16-bit lParam halves).
PointerEvent MouseEventAt(PointerKind kind, std::int32_t clientX, std::int32_t clientY, float scale,
                          double time);

// One MOUSEMOVEPOINT: screen position as display points, time in milliseconds, extra info.
struct TrailPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t time = 0;
  std::uint64_t extra = 0;
};

// Display points of monitors left of or above the primary one arrive as 16-bit values read
// unsigned; this brings them back below zero.
std::int32_t UnwrapDisplayCoordinate(std::int32_t value);

// The newest points of a GetMouseMovePointsEx answer (newest first) not delivered before:
// the points after the remembered one, or only the newest when it is not among them.
// Answers the index of the oldest point to deliver (points start..0 go out).
std::size_t TrailStartIndex(const TrailPoint* newestFirst, std::size_t count, const TrailPoint& last,
                            bool lastValid);

// Moves for points start..0 (oldest first), skipping points made up from pen or touch, each
// back-dated from `now` by its time difference to the newest point.
void AppendMouseTrail(const TrailPoint* newestFirst, std::size_t start, const ClientMapping& mapping,
                      double now, std::vector<PointerEvent>& out);

// ===== 4. Wintab packets ===================================================================

// The packet the fallback's context asks for, in the order the tablet driver writes it.
struct WintabPacket {
  std::uint32_t cursor = 0;
  std::int32_t x = 0;  // virtual-screen pixels, y growing downwards
  std::int32_t y = 0;
  std::uint32_t pressure = 0;
  std::int32_t azimuth = 0;
  std::int32_t altitude = 0;
  std::int32_t twist = 0;
};

// What the tablet said about itself when the fallback opened.
struct WintabAxes {
  float pressureMax = 1024.0f;
  bool tiltAvailable = false;
  float altitudeMax = 0.0f;
  float azimuthMax = 0.0f;
};

// A cursor whose name contains "eras" in any case is an eraser end.
bool IsEraserCursorName(const std::string& name);

// Turns packets into events; remembers the contact and the last position sent.
class WintabTranslator {
 public:
  // False for a hover packet (no pressure, not in contact): nothing to deliver.
  bool Packet(const WintabPacket& packet, const WintabAxes& axes, bool eraser,
              const ClientMapping& mapping, double now, PointerEvent& out);
  // The pen left the tablet's range: an Up when it was still in contact, unless the Pointer
  // API is carrying the pen (then that Up came through it); the contact ends either way.
  bool Leave(bool penRecent, double now, PointerEvent& out);
  bool InContact() const { return inContact_; }

 private:
  bool inContact_ = false;
  float lastX_ = 0.0f;
  float lastY_ = 0.0f;
};

}  // namespace velmo
