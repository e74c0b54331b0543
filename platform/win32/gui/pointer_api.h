#pragma once
// The Pointer API and the per-monitor DPI calls, looked up at run time: systems (and wine)
// that lack one of them still start, with that input or that DPI service missing.

#include <windows.h>

namespace velmo {

struct PointerApi {
  BOOL(WINAPI* getPointerType)(UINT32, POINTER_INPUT_TYPE*) = nullptr;
  BOOL(WINAPI* getPointerPenInfo)(UINT32, POINTER_PEN_INFO*) = nullptr;
  BOOL(WINAPI* getPointerPenInfoHistory)(UINT32, UINT32*, POINTER_PEN_INFO*) = nullptr;
  BOOL(WINAPI* getPointerTouchInfo)(UINT32, POINTER_TOUCH_INFO*) = nullptr;
  BOOL(WINAPI* isMouseInPointerEnabled)() = nullptr;
  UINT(WINAPI* getDpiForSystem)() = nullptr;
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* setProcessDpiAwarenessContext)(DPI_AWARENESS_CONTEXT) = nullptr;
  DPI_AWARENESS_CONTEXT(WINAPI* getWindowDpiAwarenessContext)(HWND) = nullptr;
  BOOL(WINAPI* areDpiAwarenessContextsEqual)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT) = nullptr;
};

// Looked up once per process (thread-safe); entries the system lacks stay null.
const PointerApi& GetPointerApi();

// The system DPI, 96 when the system cannot say.
UINT SystemDpi();
// The window's DPI, the system's when the system cannot say.
UINT WindowDpi(HWND window);
// Grows a client rectangle to the outer one for `style` at `dpi`.
void AdjustForDpi(RECT& rect, DWORD style, UINT dpi);

}  // namespace velmo
