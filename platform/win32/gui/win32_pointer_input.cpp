// Pen, touch and mouse messages of the Win32 window. The system's records are read here; what
// they mean is decided by the pure functions of pointer_translation.h.
#include <windowsx.h>

#include <algorithm>

#include "platform/pen_trace.h"
#include "platform/win32/gui/pointer_api.h"
#include "platform/win32/gui/win32_window.h"

namespace velmo {
namespace {

// GetMouseMovePointsEx keeps a history of 64 points.
constexpr int kTrailPoints = 64;

// Positions stay in screen pixels here; the client origin and scale are applied later through the
// ClientMapping.
PenSample SampleFrom(const POINTER_PEN_INFO& info) {
  PenSample s;
  s.screenX = info.pointerInfo.ptPixelLocation.x;
  s.screenY = info.pointerInfo.ptPixelLocation.y;
  s.pressure = info.pressure;
  s.penMask = info.penMask;
  s.pointerFlags = info.pointerInfo.pointerFlags;
  s.penFlags = info.penFlags;
  s.tiltX = info.tiltX;
  s.tiltY = info.tiltY;
  s.time = info.pointerInfo.dwTime;
  return s;
}

// Anything but a down or an up counts as a move, WM_POINTERUPDATE included.
PointerKind KindOf(UINT message) {
  switch (message) {
    case WM_POINTERDOWN: return PointerKind::kDown;
    case WM_POINTERUP: return PointerKind::kUp;
    default: return PointerKind::kMove;
  }
}

}  // namespace

// Worked out afresh for each use, because the window may have moved since the last message. The
// scale falls back to 1 so that it is never zero or negative.
ClientMapping Win32Window::Mapping() const {
  POINT origin{0, 0};
  if (window_ != nullptr) ClientToScreen(window_, &origin);
  return {origin.x, origin.y, scale_ > 0.0f ? scale_ : 1.0f};
}

void Win32Window::Deliver(const PointerEvent& event) {
  if (callbacks_.pointer) callbacks_.pointer(event);
}

// True means the message is dealt with; false makes WndProc pass it to DefWindowProcW. Every
// failed lookup therefore returns false, leaving the system its own handling.
bool Win32Window::HandlePenPointer(UINT message, WPARAM wParam) {
  const PointerApi& api = GetPointerApi();
  const UINT32 id = GET_POINTERID_WPARAM(wParam);
  POINTER_INPUT_TYPE type = PT_POINTER;
  if (api.getPointerType == nullptr || !api.getPointerType(id, &type)) {
    PenTraceLog("msg=%u id=%u GetPointerType FAILED (err %lu)", message, id, GetLastError());
    return false;
  }
  if (type == PT_TOUCH) return HandleTouchPointer(message, id);
  if (type != PT_PEN) {
    PenTraceLog("msg=%u id=%u type=%u (not pen, passed through)", message, id, unsigned(type));
    return false;
  }
  POINTER_PEN_INFO info{};
  if (api.getPointerPenInfo == nullptr || !api.getPointerPenInfo(id, &info)) {
    PenTraceLog("msg=%u id=%u GetPointerPenInfo FAILED (err %lu)", message, id, GetLastError());
    return false;
  }
  PenTraceLog("msg=%u pen screen=(%ld,%ld) win=%dx%d press=%u mask=0x%x flags=0x%x hist=%u", message,
              info.pointerInfo.ptPixelLocation.x, info.pointerInfo.ptPixelLocation.y, width_, height_,
              unsigned(info.pressure), unsigned(info.penMask), unsigned(info.pointerInfo.pointerFlags),
              unsigned(info.pointerInfo.historyCount));
  const double now = NowSeconds();
  // Noted for hovering pens too, not only those in contact: HandleTouchPointer's verdicts and the
  // Wintab handling in WndProc draw on this record.
  palms_.NotePen(now);
  const ClientMapping mapping = Mapping();
  const PointerKind kind = KindOf(message);
  // Remembered so a capture lost mid-stroke can end the pen's stroke, not only a finger's.
  if (kind == PointerKind::kDown) {
    // An id is listed once even if a second down comes without an up, since
    // HandlePointerCaptureChanged erases a single entry.
    if (std::find(penContacts_.begin(), penContacts_.end(), id) == penContacts_.end()) penContacts_.push_back(id);
  } else if (kind == PointerKind::kUp) {
    penContacts_.erase(std::remove(penContacts_.begin(), penContacts_.end(), id), penContacts_.end());
  }
  const UINT32 historyCount = info.pointerInfo.historyCount;
  // The system merges pen updates that arrive faster than they are read. The history count
  // includes the current sample, so a count of 1 has nothing more to fetch than `info` already
  // holds.
  if (message == WM_POINTERUPDATE && historyCount > 1 && api.getPointerPenInfoHistory != nullptr) {
    // The buffer only grows and is kept between messages, so a steady stroke soon stops
    // allocating.
    if (penHistory_.size() < historyCount) penHistory_.resize(historyCount);
    UINT32 count = historyCount;
    if (api.getPointerPenInfoHistory(id, &count, penHistory_.data()) && count > 0) {
      // The count that comes back may differ from the one asked for, and reading stops at the
      // buffer's end: 12 reported against a buffer of 8 reads 8.
      count = std::min<UINT32>(count, UINT32(penHistory_.size()));
      penSamples_.clear();
      for (UINT32 i = 0; i < count; ++i) penSamples_.push_back(SampleFrom(penHistory_[i]));
      pending_.clear();
      AppendPenHistory(penSamples_.data(), penSamples_.size(), id, mapping, now, pending_);
      for (const PointerEvent& e : pending_) Deliver(e);
      return true;
    }
  }
  // Downs, ups and single updates come here, and so does an update whose history could not be
  // read: its newest sample is still delivered.
  Deliver(PenEventFrom(SampleFrom(info), kind, id, mapping, now));
  return true;
}

bool Win32Window::HandleTouchPointer(UINT message, UINT32 id) {
  const double now = NowSeconds();
  const PointerKind kind = KindOf(message);
  // Asked before OnTouch, which may change what is remembered of this finger. It only decides
  // whether an up is logged as rejected.
  const bool wasAccepted = palms_.Accepted(id);
  // A swallowed touch returns true so that DefWindowProcW does not turn it into mouse input.
  if (palms_.OnTouch(kind, id, now) == TouchVerdict::kSwallow) {
    if (kind == PointerKind::kDown) {
      PenTraceLog("touch DOWN id=%u REJECTED (pen %.0fms ago)", id, (now - palms_.LastPenTime()) * 1000.0);
    } else if (kind == PointerKind::kUp && !wasAccepted) {
      PenTraceLog("touch UP id=%u (was rejected)", id);
    }
    return true;
  }
  POINTER_TOUCH_INFO info{};
  const PointerApi& api = GetPointerApi();
  if (api.getPointerTouchInfo == nullptr || !api.getPointerTouchInfo(id, &info)) {
    PenTraceLog("msg=%u id=%u GetPointerTouchInfo FAILED (err %lu)", message, id, GetLastError());
    return false;
  }
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kTouch;
  e.id = id;
  const ViewPoint at =
      ScreenToLogical(Mapping(), info.pointerInfo.ptPixelLocation.x, info.pointerInfo.ptPixelLocation.y);
  e.x = at.x;
  e.y = at.y;
  e.time = now;
  PenTraceLog("touch %s id=%u (%.0f,%.0f)",
              kind == PointerKind::kDown ? "DOWN" : kind == PointerKind::kUp ? "UP" : "move", id, e.x, e.y);
  Deliver(e);
  return true;
}

// The contact is gone for good, so the palm record and the pen list both drop the id. The cancel
// carries no position.
void Win32Window::HandlePointerCaptureChanged(WPARAM wParam) {
  const UINT32 id = GET_POINTERID_WPARAM(wParam);
  PenTraceLog("CAPTURE-CHANGED id=%u (the system took the pointer)", id);
  palms_.Forget(id);
  PointerEvent e;
  e.kind = PointerKind::kCancel;
  // A pen in contact is cancelled as a pen, so its stroke is abandoned rather than left open.
  const auto pen = std::find(penContacts_.begin(), penContacts_.end(), id);
  // The source is read before the erase, which invalidates the iterator.
  e.source = pen != penContacts_.end() ? PointerSource::kPen : PointerSource::kTouch;
  if (pen != penContacts_.end()) penContacts_.erase(pen);
  e.id = id;
  e.time = NowSeconds();
  Deliver(e);
}

void Win32Window::HandleMouse(UINT message, LPARAM lParam) {
  // The extra info belongs to the message last taken from the queue, so it is read here, before
  // anything else can run.
  const std::uint64_t extra = std::uint64_t(GetMessageExtraInfo());
  const bool synthesized = IsSynthesizedMouse(extra);
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  PenTraceLog("msg=%u mouse client=(%d,%d) synthesized=%d extra=0x%llx", message, x, y, synthesized ? 1 : 0,
              static_cast<unsigned long long>(extra));
  // The pen and fingers are heard through WM_POINTER; their mouse echo would draw twice.
  if (synthesized) return;
  switch (message) {
    case WM_LBUTTONDOWN:
      // With the capture held, moves and the button-up still arrive when the pointer leaves the
      // window.
      SetCapture(window_);
      // A new stroke must not be joined to the last point of an earlier trail.
      lastTrailValid_ = false;
      mouseDown_ = true;
      Deliver(MouseEventAt(PointerKind::kDown, x, y, scale_, NowSeconds()));
      return;
    case WM_LBUTTONUP:
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back into WndProc:
      // HandleMouseCaptureLost then finds no button down and sends no cancel ahead of the up.
      mouseDown_ = false;
      ReleaseCapture();
      Deliver(MouseEventAt(PointerKind::kUp, x, y, scale_, NowSeconds()));
      return;
    default:
      MouseTrail(lParam);
      return;
  }
}

void Win32Window::HandleMouseCaptureLost() {
  // Another window took the mouse mid-stroke: its button-up will never come here.
  if (!mouseDown_) return;
  // Cleared before Deliver, so another capture change during the callback cannot send a second
  // cancel.
  mouseDown_ = false;
  PointerEvent e;
  e.kind = PointerKind::kCancel;
  e.source = PointerSource::kMouse;
  e.time = NowSeconds();
  Deliver(e);
}

// Windows merges mouse moves into one message when the program is slow to read them. This fetches
// the points in between from the system's history, so fast strokes keep their shape.
void Win32Window::MouseTrail(LPARAM lParam) {
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window_, &at);
  MOUSEMOVEPOINT in{};
  // Screens left of or above the primary one have negative coordinates: -10 becomes 65526.
  in.x = at.x & 0xFFFF;  // display points are 16-bit
  in.y = at.y & 0xFFFF;
  // The message's own time, together with its place, tells the system which point in the history
  // to start from.
  in.time = DWORD(GetMessageTime());
  MOUSEMOVEPOINT points[kTrailPoints];
  const int got = GetMouseMovePointsEx(sizeof(MOUSEMOVEPOINT), &in, points, kTrailPoints, GMMP_USE_DISPLAY_POINTS);
  const double now = NowSeconds();
  // Without a history the message's own client position is delivered, so the move is not lost. The
  // remembered point is dropped too, as it no longer marks where delivery stopped.
  if (got <= 0) {
    PenTraceLog("trail MISS got=%d err=%lu in=(%d,%d) t=%lu", got, GetLastError(), int(at.x), int(at.y),
                static_cast<unsigned long>(in.time));
    lastTrailValid_ = false;
    Deliver(MouseEventAt(PointerKind::kMove, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), scale_, now));
    return;
  }
  TrailPoint trail[kTrailPoints];
  for (int i = 0; i < got; ++i) {
    trail[i] = {points[i].x, points[i].y, points[i].time, std::uint64_t(points[i].dwExtraInfo)};
  }
  // The history reaches back over points that earlier messages already delivered; the last newest
  // point lets the search leave those out.
  const std::size_t start = TrailStartIndex(trail, std::size_t(got), lastTrail_, lastTrailValid_);
  pending_.clear();
  AppendMouseTrail(trail, start, Mapping(), now, pending_);
  for (const PointerEvent& e : pending_) Deliver(e);
  // The system lists the newest point first, so index 0 is where the next message takes up. It
  // exists because `got` is above zero here.
  lastTrail_ = trail[0];
  lastTrailValid_ = true;
  PenTraceLog("trail got=%d start=%d fired=%d newest=%lu", got, int(start), int(pending_.size()),
              static_cast<unsigned long>(trail[0].time));
}

}  // namespace velmo
