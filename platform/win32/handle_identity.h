#pragma once
// A file's identity (platform/file_identity.h) read through an open handle: one reading of the
// fields for every look, so two looks at one file always compare equal.

#include <windows.h>

#include "platform/file_identity.h"

namespace velmo {

// False when the system would not tell. `attributes`, when given, receives the file's attributes.
inline bool IdentityOfHandle(HANDLE h, FileIdentity& out, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  // The change time is not in the handle's general information; a file system that keeps none
  // answers zero, and the other fields still tell.
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) basic.ChangeTime.QuadPart = 0;
  out.device = info.dwVolumeSerialNumber;
  out.node = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  out.modified = std::int64_t((std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                              info.ftLastWriteTime.dwLowDateTime);
  out.changed = std::int64_t(basic.ChangeTime.QuadPart);
  if (attributes) *attributes = info.dwFileAttributes;
  return true;
}

}  // namespace velmo
