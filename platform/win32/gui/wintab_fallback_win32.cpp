/*
 * Loads Wintab32.dll at run time, opens a context on the given window and turns its packets into
 * PointerEvents for the callback. Open finds the entry points, reads the tablet's ranges and asks
 * for coordinates in screen pixels. After that the window's messages drive everything:
 * HandleMessage fetches a packet, HandlePacket adds the eraser flag and the window mapping, and
 * the translator decides whether an event results. A null context_ means closed, and messages are
 * then declined.
 */
#include "platform/win32/gui/wintab_fallback.h"

#include <cstdio>

#include "platform/pen_trace.h"

namespace velmo {
namespace {

constexpr std::size_t kEraserCacheSize = 8;
constexpr UINT kMaxCursorNameChars = 128;
constexpr int kQueuePackets = 128;

template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
  // A missing export gives null, which Open checks before any call.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

void WintabFallback::Open(HWND window, float scale, std::function<void(const PointerEvent&)> pointer) {
  // Reopening first releases the earlier context and library, so neither leaks.
  Close();
  window_ = window;
  scale_ = scale;
  pointer_ = std::move(pointer);
  module_ = LoadLibraryW(L"Wintab32.dll");
  if (module_ == nullptr) {
    status_ = "wintab: Wintab32.dll not present - fallback off";
    return;
  }
  info_ = Entry<wintab::InfoFn>(module_, "WTInfoA");
  open_ = Entry<wintab::OpenFn>(module_, "WTOpenA");
  close_ = Entry<wintab::CloseFn>(module_, "WTClose");
  packet_ = Entry<wintab::PacketFn>(module_, "WTPacket");
  queueSizeSet_ = Entry<wintab::QueueSizeSetFn>(module_, "WTQueueSizeSet");
  if (!info_ || !open_ || !close_ || !packet_) {
    // Close leaves status_ alone, so the reason set here outlives the cleanup.
    status_ = "wintab: DLL present but entry points missing - fallback off";
    Close();
    return;
  }
  wintab::Axis pressure{};
  if (info_(wintab::kInfoDevices, wintab::kDeviceNormalPressure, &pressure) > 0 && pressure.max > 0) {
    axes_.pressureMax = float(pressure.max);
  }
  // The driver writes three records for this index, so the array must hold all three.
  wintab::Axis orientation[3]{};  // azimuth, altitude, twist
  if (info_(wintab::kInfoDevices, wintab::kDeviceOrientation, orientation) > 0 && orientation[1].max > 0) {
    axes_.tiltAvailable = true;
    axes_.altitudeMax = float(orientation[1].max);
    axes_.azimuthMax = float(orientation[0].max);
  }
  wintab::LogContextA context{};
  if (info_(wintab::kInfoDefaultSystemContext, 0, &context) == 0) {
    status_ = "wintab: WTInfo(DEFSYSCTX) failed - fallback off";
    Close();
    return;
  }
  // The default context's messageBase is kept; HandleMessage compares against fixed message
  // numbers and so depends on it.
  context.options |= wintab::kContextSystem | wintab::kContextMessages;
  // These bits fix the layout the driver writes into wintab::Packet. Adding or removing one
  // without changing the struct would shift the later fields or overrun it.
  context.packetData = wintab::kPacketCursor | wintab::kPacketX | wintab::kPacketY |
                       wintab::kPacketNormalPressure | wintab::kPacketOrientation;
  context.packetMode = 0;  // every field absolute
  context.moveMask = wintab::kPacketX | wintab::kPacketY | wintab::kPacketNormalPressure |
                     wintab::kPacketOrientation;
  context.buttonUpMask = context.buttonDownMask;
  // Virtual-screen pixels with y growing downwards (a negative extent flips the tablet's axis).
  context.outOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN);
  context.outOrgY = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // With a 1920x1080 screen to the left of an equal primary one, the origin is (-1920, 0) and the
  // extents are 3840 and -1080.
  context.outExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  context.outExtY = -GetSystemMetrics(SM_CYVIRTUALSCREEN);
  context_ = open_(window, &context, TRUE);
  if (context_ == nullptr) {
    status_ = "wintab: WTOpen failed - fallback off";
    Close();
    return;
  }
  if (queueSizeSet_) static_cast<void>(queueSizeSet_(context_, kQueuePackets));  // a bigger queue is a nicety
  char text[160];
  std::snprintf(text, sizeof text, "wintab: open, pressure max %d, tilt %s - fallback armed",
                int(axes_.pressureMax), axes_.tiltAvailable ? "on" : "off");
  status_ = text;
}

// The context goes before the library because close_ points into the DLL. Clearing the pointers
// makes a second call do nothing.
void WintabFallback::Close() {
  if (context_ != nullptr && close_ != nullptr) close_(context_);
  context_ = nullptr;
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  info_ = nullptr;
  open_ = nullptr;
  close_ = nullptr;
  packet_ = nullptr;
  queueSizeSet_ = nullptr;
}

bool WintabFallback::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool penRecent, double now) {
  if (context_ == nullptr) return false;
  if (message == wintab::kPacketMessage) {
    // While Windows Ink carries the pen the same strokes would arrive twice: read nothing.
    if (penRecent) return true;
    wintab::Packet packet{};
    // wParam carries the packet's serial number and lParam its context. A failed fetch yields no
    // event, yet the message still counts as handled.
    if (packet_(reinterpret_cast<wintab::Context>(lParam), UINT(wParam), &packet)) HandlePacket(packet, now);
    return true;
  }
  if (message == wintab::kProximityMessage) {
    if (LOWORD(lParam) == 0) {  // the pen left; entering does nothing
      PointerEvent up;
      // Unlike a packet, a leave reaches the translator even when penRecent is set.
      if (translator_.Leave(penRecent, now, up) && pointer_) pointer_(up);
    }
    return true;
  }
  return false;
}

ClientMapping WintabFallback::Mapping() const {
  // Worked out anew for each packet passed on, since the window may have moved. A scale of zero or
  // less becomes 1.
  POINT origin{0, 0};
  if (window_ != nullptr) ClientToScreen(window_, &origin);
  return {origin.x, origin.y, scale_ > 0.0f ? scale_ : 1.0f};
}

bool WintabFallback::CursorIsEraser(UINT cursor) {
  for (const auto& [number, eraser] : eraserCache_)
    if (number == cursor) return eraser;
  bool eraser = false;
  // A null output asks only for the size, so a name too long for the buffer is never copied and
  // counts as no eraser.
  const UINT length = info_(wintab::kInfoCursors + cursor, wintab::kCursorName, nullptr);
  if (length >= 1 && length <= kMaxCursorNameChars) {
    char name[kMaxCursorNameChars + 1] = {};
    if (info_(wintab::kInfoCursors + cursor, wintab::kCursorName, name) > 0) {
      eraser = IsEraserCursorName(name);
    }
  }
  // Failed lookups are cached as false too. Once eight cursors are stored, a ninth is queried
  // again on each call.
  if (eraserCache_.size() < kEraserCacheSize) eraserCache_.emplace_back(cursor, eraser);
  return eraser;
}

void WintabFallback::HandlePacket(const wintab::Packet& packet, double now) {
  const WintabPacket fields{packet.cursor, packet.x, packet.y, packet.normalPressure,
                            packet.azimuth, packet.altitude, packet.twist};
  // Zero pressure still passes during contact, so the translator gets to see the pen lift.
  if (fields.pressure == 0 && !translator_.InContact()) return;  // hover: no name lookup either
  const bool eraser = CursorIsEraser(packet.cursor);
  PointerEvent event;
  if (translator_.Packet(fields, axes_, eraser, Mapping(), now, event) && pointer_) pointer_(event);
}

}  // namespace velmo
