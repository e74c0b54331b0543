#pragma once
// Pens whose driver offers no Windows Ink reach us through Wintab32.dll, loaded at run time.
// Its packets are dropped while the Pointer API carries the pen (see PalmRejector::PenRecent),
// so a tablet that speaks both is never heard twice.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pointer_translation.h"
#include "platform/win32/gui/wintab_api.h"

namespace velmo {

class WintabFallback {
 public:
  WintabFallback() = default;
  WintabFallback(const WintabFallback&) = delete;
  WintabFallback& operator=(const WintabFallback&) = delete;
  ~WintabFallback() { Close(); }

  // Every outcome leaves a line in Status(); the program runs without Wintab when it fails.
  void Open(HWND window, float scale, std::function<void(const PointerEvent&)> pointer);
  void Close();
  void SetScale(float scale) { scale_ = scale; }
  bool IsOpen() const { return context_ != nullptr; }
  const std::string& Status() const { return status_; }
  // WT_PACKET and WT_PROXIMITY; false (declined) when no context is open.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool penRecent, double now);

 private:
  void HandlePacket(const wintab::Packet& packet, double now);
  bool CursorIsEraser(UINT cursor);
  ClientMapping Mapping() const;

  HMODULE module_ = nullptr;
  wintab::Context context_ = nullptr;
  HWND window_ = nullptr;
  wintab::InfoFn info_ = nullptr;
  wintab::OpenFn open_ = nullptr;
  wintab::CloseFn close_ = nullptr;
  wintab::PacketFn packet_ = nullptr;
  wintab::QueueSizeSetFn queueSizeSet_ = nullptr;
  float scale_ = 1.0f;
  WintabAxes axes_;
  std::vector<std::pair<UINT, bool>> eraserCache_;  // cursor number, is eraser; at most 8
  WintabTranslator translator_;
  std::function<void(const PointerEvent&)> pointer_;
  std::string status_ = "wintab: not opened";
};

}  // namespace velmo
