#pragma once
// How XInput2 tablet input becomes PointerEvents, as plain functions over the fields of the
// server's device descriptions and device events, so recorded events can be replayed on any
// machine. The window's XInput2 hookup only copies those fields out of the X structures.
//
// A pen is a slave pointer with a valuator labelled "Abs Pressure". Its eraser end is a device
// (or tool) of its own whose name says "eraser", as both X tablet drivers name them. Pressure
// is normalised over the valuator's range to 0..1 and tilt, which both drivers report in
// degrees, becomes radians: the values the Windows pen path delivers.
//
// Sections:
//   1. Devices and their axes
//   2. Device events and the translator

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer_event.h"

namespace velmo {

// ===== 1. Devices and their axes ===========================================================

// One valuator class of a device, as XIQueryDevice describes it.
struct XiAxisInfo {
  std::string label;  // the label atom's name: "Abs X", "Abs Pressure", "Abs Tilt X", ...
  std::int32_t number = 0;
  double min = 0.0;
  double max = 0.0;
};

struct XiDeviceInfo {
  std::int32_t id = 0;
  std::string name;
  bool slavePointer = false;  // only slave pointers are physical devices
  bool enabled = true;
  std::vector<XiAxisInfo> axes;
};

// A valuator the translation reads; number -1 when the device has none usable.
struct XiAxis {
  std::int32_t number = -1;
  double lo = 0.0;  // the range with its ends in order
  double hi = 0.0;
};

struct XiPen {
  std::int32_t id = 0;
  std::string name;
  bool eraser = false;
  XiAxis pressure;
  XiAxis tiltX;
  XiAxis tiltY;
};

// True when the device is a pen, with its axes in `pen`. A range given upside down is taken
// the right way round; an empty one leaves the axis out (pressure 1, tilt 0, as for a device
// that reports none).
bool PenFromDevice(const XiDeviceInfo& device, XiPen& pen);

// The pressure and tilt of a raw valuator value, clamped into the range.
float PenPressure(const XiAxis& axis, double value);
float PenTilt(const XiAxis& axis, double value);  // radians

// One "--doctor" line per pen: name, id, end and axes with their ranges.
std::string DescribePen(const XiPen& pen);

// ===== 2. Device events and the translator =================================================

enum class XiEventKind : std::uint8_t {
  kMotion,
  kButtonPress,
  kButtonRelease,
  kProximityOut,  // the device is gone (unplugged or disabled) or another pen took over
};

// One XI_Motion, XI_ButtonPress or XI_ButtonRelease of a slave device.
struct XiPenEvent {
  XiEventKind kind = XiEventKind::kMotion;
  std::int32_t sourceId = 0;
  std::int32_t button = 0;  // the detail of a button event; 1 is the tip
  double x = 0.0;           // event_x, event_y: window pixels with the tablet's fraction
  double y = 0.0;
  std::uint32_t time = 0;   // the server's milliseconds
  std::vector<std::int32_t> numbers;  // the valuators the event carries, with their values
  std::vector<double> values;
};

// Turns the events of the known pens into PointerEvents. Drivers send only the valuators that
// changed, so the last value of every axis is kept per pen. The server's millisecond stamps
// give every sample its own time on NowSeconds()'s clock, never later than its delivery: the
// stamps are shifted by the shortest delay from stamp to delivery seen so far.
class XiPenTranslator {
 public:
  // The pens of the device list (hot plug replaces it). A pen that was in contact and is gone
  // ends its stroke: `out` receives its Up.
  void SetDevices(const std::vector<XiDeviceInfo>& devices, double now, std::vector<PointerEvent>& out);
  const std::vector<XiPen>& Pens() const { return pens_; }
  bool IsPen(std::int32_t sourceId) const { return FindPen(sourceId) != nullptr; }

  // `scale` turns window pixels into logical pixels; `now` is NowSeconds() at delivery.
  void Translate(const XiPenEvent& event, float scale, double now, std::vector<PointerEvent>& out);

  // A pen is near the tablet: it sent an event within kPenNearSeconds, or it touches. Core
  // mouse events meanwhile are the pen's own, made up by the server, and are dropped.
  bool PenNear(double now) const;
  bool InContact() const { return contactId_ != 0; }

 private:
  struct Axes {
    std::int32_t id = 0;
    double pressure = -1.0;  // raw values last seen; negative pressure: none yet
    double tiltX = 0.0;
    double tiltY = 0.0;
    bool tiltXSeen = false;
    bool tiltYSeen = false;
  };
  const XiPen* FindPen(std::int32_t id) const;
  Axes& StateOf(std::int32_t id);
  double EventTime(std::uint32_t serverMs, double now);
  PointerEvent Make(PointerKind kind, const XiPen& pen, const Axes& axes, double time) const;
  void EndContact(double now, std::vector<PointerEvent>& out);

  std::vector<XiPen> pens_;
  std::vector<Axes> state_;
  std::int32_t contactId_ = 0;  // the pen touching the tablet; 0 none
  float lastX_ = 0.0f;
  float lastY_ = 0.0f;
  double lastPenTime_ = -1.0;
  bool anchored_ = false;
  std::uint32_t lastMs_ = 0;
  double serverSeconds_ = 0.0;  // the server's stamps unwrapped, from the first event seen
  double offset_ = 0.0;         // the least of delivery time minus stamp seen so far
  double lastTime_ = 0.0;
};

// How long after its last event a pen still counts as near: a hovering pen reports many times
// a second, so the mouse gets its events back this soon after the pen has left.
inline constexpr double kPenNearSeconds = 0.25;

}  // namespace velmo
