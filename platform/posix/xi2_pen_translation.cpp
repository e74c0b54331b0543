#include "platform/posix/xi2_pen_translation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pointer_translation.h"

namespace velmo {
namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Both X tablet drivers report tilt in degrees, about -64..64; a range wider than a right angle
// either way cannot be degrees and is scaled so that its larger end is one.
constexpr double kRightAngle = 90.0;

XiAxis AxisOf(const XiAxisInfo& info) {
  XiAxis axis;
  if (!std::isfinite(info.min) || !std::isfinite(info.max) || info.min == info.max) return axis;
  axis.number = info.number;
  axis.lo = std::min(info.min, info.max);
  axis.hi = std::max(info.min, info.max);
  return axis;
}

double Clamp(const XiAxis& axis, double value) {
  if (!std::isfinite(value)) return axis.lo;
  return std::clamp(value, axis.lo, axis.hi);
}

std::string Range(const char* what, const XiAxis& axis) {
  if (axis.number < 0) return std::string("no ") + what;
  char text[96];
  std::snprintf(text, sizeof text, "%s %g..%g", what, axis.lo, axis.hi);
  return text;
}

}  // namespace

// ===== 1. Devices and their axes ===========================================================

bool PenFromDevice(const XiDeviceInfo& device, XiPen& pen) {
  if (!device.slavePointer || !device.enabled) return false;
  pen = XiPen{};
  bool pressureLabel = false;
  for (const XiAxisInfo& a : device.axes) {
    if (a.label == "Abs Pressure") {
      pressureLabel = true;
      pen.pressure = AxisOf(a);
    } else if (a.label == "Abs Tilt X") {
      pen.tiltX = AxisOf(a);
    } else if (a.label == "Abs Tilt Y") {
      pen.tiltY = AxisOf(a);
    }
  }
  if (!pressureLabel) return false;  // a mouse, a touchpad, a tablet's pad of buttons
  pen.id = device.id;
  pen.name = device.name;
  pen.eraser = IsEraserCursorName(device.name);
  return true;
}

float PenPressure(const XiAxis& axis, double value) {
  if (axis.number < 0) return 1.0f;  // as for a pen that reports none
  return float((Clamp(axis, value) - axis.lo) / (axis.hi - axis.lo));
}

float PenTilt(const XiAxis& axis, double value) {
  if (axis.number < 0) return 0.0f;
  double degrees = Clamp(axis, value);
  const double reach = std::max(std::fabs(axis.lo), std::fabs(axis.hi));
  if (reach > kRightAngle) degrees = degrees / reach * kRightAngle;
  return float(degrees) * kDegreesToRadians;
}

std::string DescribePen(const XiPen& pen) {
  char head[320];
  std::snprintf(head, sizeof head, "\"%s\" (device %d, %s): ", pen.name.c_str(), int(pen.id),
                pen.eraser ? "eraser" : "pen tip");
  return head + Range("pressure", pen.pressure) + ", " + Range("tilt x", pen.tiltX) + ", " + Range("tilt y", pen.tiltY);
}

// ===== 2. Device events and the translator =================================================

const XiPen* XiPenTranslator::FindPen(std::int32_t id) const {
  for (const XiPen& p : pens_)
    if (p.id == id) return &p;
  return nullptr;
}

XiPenTranslator::Axes& XiPenTranslator::StateOf(std::int32_t id) {
  for (Axes& a : state_)
    if (a.id == id) return a;
  state_.push_back(Axes{});
  state_.back().id = id;
  return state_.back();
}

void XiPenTranslator::SetDevices(const std::vector<XiDeviceInfo>& devices, double now, std::vector<PointerEvent>& out) {
  std::vector<XiPen> pens;
  for (const XiDeviceInfo& d : devices) {
    XiPen pen;
    if (PenFromDevice(d, pen)) pens.push_back(std::move(pen));
  }
  const bool contactStays = std::any_of(pens.begin(), pens.end(), [&](const XiPen& p) { return p.id == contactId_; });
  if (contactId_ != 0 && !contactStays) EndContact(now, out);  // needs the old list: the pen's end
  pens_ = std::move(pens);
  std::erase_if(state_, [&](const Axes& a) { return FindPen(a.id) == nullptr; });
}

double XiPenTranslator::EventTime(std::uint32_t serverMs, double now) {
  if (!anchored_) {
    anchored_ = true;
    offset_ = now;
  } else {
    serverSeconds_ += double(std::int32_t(serverMs - lastMs_)) * 0.001;  // survives the 32-bit wrap
  }
  lastMs_ = serverMs;
  // A quicker delivery than any before moves the shift; so does a stamp that would make the
  // event more than a second old (the two clocks drifted, or the server restarted its count).
  const double seen = now - serverSeconds_;
  if (seen < offset_ || now - (serverSeconds_ + offset_) > 1.0) offset_ = seen;
  const double t = std::max(serverSeconds_ + offset_, lastTime_);  // samples never run backwards
  lastTime_ = t;
  return t;
}

PointerEvent XiPenTranslator::Make(PointerKind kind, const XiPen& pen, const Axes& axes, double time) const {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kPen;
  e.id = std::uint32_t(pen.id);
  e.x = lastX_;
  e.y = lastY_;
  const bool touching = contactId_ == pen.id && kind != PointerKind::kUp;
  // A pen whose pressure has not been reported yet counts as pressing fully, as one without.
  e.pressure = !touching ? 0.0f : axes.pressure < 0.0 ? 1.0f : PenPressure(pen.pressure, axes.pressure);
  e.tiltX = axes.tiltXSeen ? PenTilt(pen.tiltX, axes.tiltX) : 0.0f;
  e.tiltY = axes.tiltYSeen ? PenTilt(pen.tiltY, axes.tiltY) : 0.0f;
  e.eraser = pen.eraser;
  e.time = time;
  return e;
}

void XiPenTranslator::EndContact(double now, std::vector<PointerEvent>& out) {
  const XiPen* pen = FindPen(contactId_);
  if (pen != nullptr) {
    PointerEvent up = Make(PointerKind::kUp, *pen, StateOf(pen->id), std::max(now, lastTime_));
    out.push_back(up);
  }
  contactId_ = 0;
}

void XiPenTranslator::Translate(const XiPenEvent& event, float scale, double now, std::vector<PointerEvent>& out) {
  const XiPen* pen = FindPen(event.sourceId);
  if (pen == nullptr) return;
  // Another pen (the other end, a second stylus) while one touches: that stroke is over.
  if (contactId_ != 0 && contactId_ != pen->id) EndContact(now, out);
  if (event.kind == XiEventKind::kProximityOut) {
    if (contactId_ == pen->id) EndContact(now, out);
    lastPenTime_ = -1.0;  // gone: the mouse is the mouse again at once
    return;
  }
  Axes& axes = StateOf(pen->id);
  const std::size_t n = std::min(event.numbers.size(), event.values.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = event.numbers[i];
    if (v == pen->pressure.number) axes.pressure = event.values[i];
    if (v == pen->tiltX.number) axes.tiltX = event.values[i], axes.tiltXSeen = true;
    if (v == pen->tiltY.number) axes.tiltY = event.values[i], axes.tiltYSeen = true;
  }
  lastX_ = float(event.x) * scale;
  lastY_ = float(event.y) * scale;
  lastPenTime_ = now;
  const double time = EventTime(event.time, now);
  switch (event.kind) {
    case XiEventKind::kMotion: out.push_back(Make(PointerKind::kMove, *pen, axes, time)); return;
    case XiEventKind::kButtonPress:
      if (event.button != 1 || contactId_ == pen->id) return;  // barrel buttons are no canvas input
      contactId_ = pen->id;
      out.push_back(Make(PointerKind::kDown, *pen, axes, time));
      return;
    case XiEventKind::kButtonRelease:
      if (event.button != 1 || contactId_ != pen->id) return;
      out.push_back(Make(PointerKind::kUp, *pen, axes, time));
      contactId_ = 0;
      return;
    case XiEventKind::kProximityOut: return;
  }
}

bool XiPenTranslator::PenNear(double now) const {
  return contactId_ != 0 || (lastPenTime_ >= 0.0 && now - lastPenTime_ < kPenNearSeconds);
}

}  // namespace velmo
