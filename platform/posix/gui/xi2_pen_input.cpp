/*
 * Turns XInput 2 events arriving on SDL's connection into pointer events. Start selects the events
 * it needs, adds an SDL event watch and lists the devices; from then on SDL calls Watch, which
 * passes generic X events to OnGenericEvent. That either lists the devices again or gives one pen
 * sample to translator_, whose output gathers in pending_ until TakeEvents hands it out.
 * DescribeTablets runs the same device query on a short-lived connection of its own.
 */
#include "platform/posix/gui/xi2_pen_input.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/posix/tablet_report.h"

namespace velmo {
namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// "pen: ..." once per process: a machine without a tablet hears it at the first window only.
void SayOnce(const char* text) {
  static bool said = false;
  if (said) return;
  said = true;
  std::printf("[SdlWindow] pen: %s\n", text);
  std::fflush(stdout);
}

// The server speaks XInput 2.2 or later (the version that made slave events and grabs sane).
bool HasXi2(Display* display, int& opcode) {
  int event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
  // In: the version this client speaks. Out: the one the server supports, so a server with 2.0
  // fails the test and one with 2.2 or 3.0 passes.
  int major = 2, minor = 2;
  return XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2));
}

// An axis without a label gives an empty string. The name Xlib returns is its own allocation, so
// it is copied and then released with XFree.
std::string AtomName(Display* display, Atom atom) {
  if (atom == None) return {};
  char* name = XGetAtomName(display, atom);
  if (name == nullptr) return {};
  std::string text = name;
  XFree(name);
  return text;
}

std::vector<XiDeviceInfo> QueryDevices(Display* display) {
  std::vector<XiDeviceInfo> list;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  if (devices == nullptr) return list;
  for (int i = 0; i < count; ++i) {
    const XIDeviceInfo& d = devices[i];
    XiDeviceInfo info;
    info.id = d.deviceid;
    info.name = d.name ? d.name : "";
    info.slavePointer = d.use == XISlavePointer;
    info.enabled = d.enabled != 0;
    for (int c = 0; c < d.num_classes; ++c) {
      // A device's classes mix buttons, keys, axes and more behind one base struct; `type` tells
      // which cast is valid, and only valuators are axes.
      if (d.classes[c]->type != XIValuatorClass) continue;
      const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(d.classes[c]);
      info.axes.push_back({AtomName(display, v->label), v->number, v->min, v->max});
    }
    list.push_back(std::move(info));
  }
  XIFreeDeviceInfo(devices);
  return list;
}

// Adds `bits` to this client's selection for `device` on `window`, keeping what SDL selected
// there itself (a selection replaces the whole mask of its device).
void SelectMore(Display* display, Window window, int device, const std::vector<int>& bits) {
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  int count = 0;
  if (XIEventMask* had = XIGetSelectedEvents(display, window, &count)) {
    // The old mask may be shorter or longer than ours: the copy stops at the smaller size, and
    // bytes it doesn't reach stay zero.
    for (int i = 0; i < count; ++i)
      if (had[i].deviceid == device)
        std::memcpy(mask, had[i].mask, std::min<std::size_t>(std::size_t(had[i].mask_len), sizeof mask));
    XFree(had);
  }
  for (const int bit : bits) XISetMask(mask, bit);
  XIEventMask select{device, int(sizeof mask), mask};
  XISelectEvents(display, window, &select, 1);
}

}  // namespace

Xi2PenInput::~Xi2PenInput() {
  // display_ is set only when Start goes on to add the watch, so a failed Start leaves nothing to
  // remove. After this SDL no longer holds a pointer to the dying object.
  if (display_ != nullptr) SDL_DelEventWatch(&Xi2PenInput::Watch, this);
}

bool Xi2PenInput::Start(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    SayOnce("not an X11 window (Wayland without XWayland?): a pen works as the mouse, without pressure or tilt");
    return false;
  }
  Display* display = info.info.x11.display;
  if (!HasXi2(display, opcode_)) {
    SayOnce("the X server has no XInput 2.2: a pen works as the mouse, without pressure or tilt");
    return false;
  }
  // Both fields must be set before RefreshDevices, which reads them to query the devices and
  // select events on the window.
  display_ = display;
  window_ = info.info.x11.window;
  // Tablets plugged in later, or their tools appearing (one device per tool with some drivers).
  SelectMore(display, DefaultRootWindow(display), XIAllDevices, {XI_HierarchyChanged});
  // SDL leaves these events off by default; while they are off it doesn't pass X events on, and
  // Watch would see none.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(&Xi2PenInput::Watch, this);
  RefreshDevices(true);
  return true;
}

// Runs at start and after each hierarchy change. The translator gets the whole device list anew,
// and anything it emits while doing so joins pending_. Events are then selected for every pen on
// the list, since a device that has just appeared has no selection on this window yet.
void Xi2PenInput::RefreshDevices(bool announce) {
  Display* display = Dpy(display_);
  const std::size_t before = translator_.Pens().size();
  translator_.SetDevices(QueryDevices(display), NowSeconds(), pending_);
  for (const XiPen& pen : translator_.Pens())
    SelectMore(display, window_, pen.id, {XI_Motion, XI_ButtonPress, XI_ButtonRelease});
  // Xlib only queues the selections; the flush sends them now, not at some later request.
  XFlush(display);
  if (translator_.Pens().empty()) {
    if (announce) SayOnce("no tablet found: a pen works as the mouse, without pressure or tilt");
  } else if (translator_.Pens().size() != before) {
    for (const XiPen& pen : translator_.Pens()) std::printf("[SdlWindow] pen: %s\n", DescribePen(pen).c_str());
    std::fflush(stdout);
  }
}

// SDL takes a plain function with a user pointer, so `self` carries the object. SDL ignores what a
// watch returns.
int Xi2PenInput::Watch(void* self, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr) return 0;
  const SDL_SysWMmsg& msg = *event->syswm.msg;
  if (msg.subsystem != SDL_SYSWM_X11) return 0;
  // A shallow copy: the cookie inside still points at the data SDL fetched, so it is used up
  // before returning.
  XEvent x = msg.msg.x11.event;
  if (x.type == GenericEvent) static_cast<Xi2PenInput*>(self)->OnGenericEvent(&x.xcookie);
  return 0;
}

void Xi2PenInput::OnGenericEvent(void* raw) {
  // SDL fetched the cookie's data before it sent the event and frees it after the watches ran.
  const auto* cookie = static_cast<const XGenericEventCookie*>(raw);
  // Other extensions send generic events too; the opcode found by HasXi2 picks out XInput's, and
  // only those may be cast to its structs.
  if (cookie->extension != opcode_ || cookie->data == nullptr) return;
  if (cookie->evtype == XI_HierarchyChanged) {
    RefreshDevices(false);
    return;
  }
  if (cookie->evtype != XI_Motion && cookie->evtype != XI_ButtonPress && cookie->evtype != XI_ButtonRelease) return;
  const auto* e = static_cast<const XIDeviceEvent*>(cookie->data);
  if (e->event != Window(window_)) return;
  XiPenEvent pen;
  pen.kind = cookie->evtype == XI_Motion        ? XiEventKind::kMotion
             : cookie->evtype == XI_ButtonPress ? XiEventKind::kButtonPress
                                                : XiEventKind::kButtonRelease;
  pen.sourceId = e->sourceid;
  pen.button = e->detail;
  pen.x = e->event_x;
  pen.y = e->event_y;
  // X server time is 32 bits wide in milliseconds, though Xlib keeps it in an unsigned long, so
  // nothing is lost here.
  pen.time = std::uint32_t(e->time);
  // The values come packed: one for every bit set in the mask, in bit order.
  const double* value = e->valuators.values;
  // With bits 0, 2 and 3 set, the three packed values go to axes 0, 2 and 3; `value` advances only
  // on a set bit. Axes the event leaves out are not in the lists.
  for (int bit = 0; bit < e->valuators.mask_len * 8; ++bit) {
    if (!XIMaskIsSet(e->valuators.mask, bit)) continue;
    pen.numbers.push_back(bit);
    pen.values.push_back(*value++);
  }
  translator_.Translate(pen, scale_, NowSeconds(), pending_);
}

void Xi2PenInput::TakeEvents(std::vector<PointerEvent>& out) {
  // Appends, so events already in `out` stay ahead of these.
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

std::vector<std::string> DescribeTablets() {
  const auto line = [](const std::string& text) { return "  tablets        " + text; };
  // Opens the default display itself, so it needs neither SDL nor a window.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {line("none read: no X server (a Wayland session without XWayland?)")};
  std::vector<std::string> lines;
  int opcode = 0;
  if (!HasXi2(display, opcode)) {
    lines.push_back(line("none read: the X server has no XInput 2.2"));
  } else {
    XiPenTranslator pens;
    std::vector<PointerEvent> none;
    // Only the pen list is wanted: the time is a dummy and `none` just takes whatever events the
    // call may emit.
    pens.SetDevices(QueryDevices(display), 0.0, none);
    if (pens.Pens().empty()) lines.push_back(line("none found: a pen works as the mouse"));
    for (const XiPen& pen : pens.Pens()) lines.push_back(line(DescribePen(pen)));
  }
  XCloseDisplay(display);
  return lines;
}

}  // namespace velmo
