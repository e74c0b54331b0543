#pragma once
// The few constants and records of the public Wintab interface that the fallback uses, written
// from its published description (the tablet vendor ships Wintab32.dll; we ship no header of it).

#include <windows.h>

#include <cstdint>

namespace velmo::wintab {

// Messages, at the interface's default message base.
inline constexpr UINT kMessageBase = 0x7FF0;
inline constexpr UINT kPacketMessage = kMessageBase + 0;     // WT_PACKET
inline constexpr UINT kProximityMessage = kMessageBase + 5;  // WT_PROXIMITY

// Information categories and indices of WTInfo.
inline constexpr UINT kInfoDefaultSystemContext = 4;  // WTI_DEFSYSCTX
inline constexpr UINT kInfoDevices = 100;             // WTI_DEVICES
inline constexpr UINT kInfoCursors = 200;             // WTI_CURSORS (+ cursor number)
inline constexpr UINT kDeviceNormalPressure = 15;     // DVC_NPRESSURE: one Axis
inline constexpr UINT kDeviceOrientation = 17;        // DVC_ORIENTATION: three Axes
inline constexpr UINT kCursorName = 1;                // CSR_NAME: a NUL-terminated string

// Context options (CXO_*) and packet fields (PK_*).
inline constexpr UINT kContextSystem = 0x0001;
inline constexpr UINT kContextMessages = 0x0004;
inline constexpr std::uint32_t kPacketCursor = 0x0020;
inline constexpr std::uint32_t kPacketX = 0x0080;
inline constexpr std::uint32_t kPacketY = 0x0100;
inline constexpr std::uint32_t kPacketNormalPressure = 0x0400;
inline constexpr std::uint32_t kPacketOrientation = 0x1000;

struct Axis {
  LONG min;
  LONG max;
  UINT units;
  DWORD resolution;  // fixed point 16.16
};

// LOGCONTEXTA, field for field.
struct LogContextA {
  char name[40];
  UINT options;
  UINT status;
  UINT locks;
  UINT messageBase;
  UINT device;
  UINT packetRate;
  DWORD packetData;
  DWORD packetMode;
  DWORD moveMask;
  DWORD buttonDownMask;
  DWORD buttonUpMask;
  LONG inOrgX, inOrgY, inOrgZ;
  LONG inExtX, inExtY, inExtZ;
  LONG outOrgX, outOrgY, outOrgZ;
  LONG outExtX, outExtY, outExtZ;
  DWORD sensX, sensY, sensZ;
  BOOL sysMode;
  int sysOrgX, sysOrgY;
  int sysExtX, sysExtY;
  DWORD sysSensX, sysSensY;
};

// The packet of a context asking for cursor, x, y, normal pressure and orientation: the
// fields come in the order of their bits.
struct Packet {
  UINT cursor;
  LONG x;
  LONG y;
  UINT normalPressure;
  int azimuth;
  int altitude;
  int twist;
};

using Context = HANDLE;  // HCTX
using InfoFn = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using OpenFn = Context(WINAPI*)(HWND window, LogContextA* context, BOOL enable);
using CloseFn = BOOL(WINAPI*)(Context context);
using PacketFn = BOOL(WINAPI*)(Context context, UINT serial, LPVOID packet);
using QueueSizeSetFn = BOOL(WINAPI*)(Context context, int packets);

}  // namespace velmo::wintab
