/*
 * Fills one table of user32 entry points at first use and answers DPI questions through it,
 * falling back step by step where an entry is null or fails: from the window's DPI to the
 * system's, and from there to 96.
 */
#include "platform/win32/gui/pointer_api.h"

namespace velmo {
namespace {

// Deduces the function type from the slot, so the slot's declaration must match the system's
// signature; nothing checks the cast.
template <typename Fn>
void Find(HMODULE module, const char* name, Fn& slot) {
  slot = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

const PointerApi& GetPointerApi() {
  static const PointerApi api = [] {
    PointerApi a;
    // user32 is always loaded in a program with windows; the handle needs no release.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    Find(user32, "GetPointerType", a.getPointerType);
    Find(user32, "GetPointerPenInfo", a.getPointerPenInfo);
    Find(user32, "GetPointerPenInfoHistory", a.getPointerPenInfoHistory);
    Find(user32, "GetPointerTouchInfo", a.getPointerTouchInfo);
    Find(user32, "IsMouseInPointerEnabled", a.isMouseInPointerEnabled);
    Find(user32, "GetDpiForSystem", a.getDpiForSystem);
    Find(user32, "GetDpiForWindow", a.getDpiForWindow);
    Find(user32, "AdjustWindowRectExForDpi", a.adjustWindowRectExForDpi);
    Find(user32, "SetProcessDpiAwarenessContext", a.setProcessDpiAwarenessContext);
    Find(user32, "GetWindowDpiAwarenessContext", a.getWindowDpiAwarenessContext);
    Find(user32, "AreDpiAwarenessContextsEqual", a.areDpiAwarenessContextsEqual);
    return a;
  }();
  return api;
}

UINT SystemDpi() {
  const PointerApi& api = GetPointerApi();
  const UINT dpi = api.getDpiForSystem ? api.getDpiForSystem() : 0;
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND window) {
  const PointerApi& api = GetPointerApi();
  // A null window, a missing entry and a DPI of 0 all end in SystemDpi, so the result is never 0.
  const UINT dpi = (api.getDpiForWindow && window) ? api.getDpiForWindow(window) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

void AdjustForDpi(RECT& rect, DWORD style, UINT dpi) {
  const PointerApi& api = GetPointerApi();
  // The fallback below knows no DPI, so `dpi` has no effect there. FALSE means the window has no
  // menu bar to make room for.
  if (api.adjustWindowRectExForDpi && api.adjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi)) return;
  AdjustWindowRectEx(&rect, style, FALSE, 0);
}

}  // namespace velmo
