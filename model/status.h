#pragma once
// The status family every document, file, device and export operation returns.
// The values are fixed: they cross the plug-in boundary and appear in logs, so an unscoped enum
// keeps them plain integers on the way out, while [[nodiscard]] makes a dropped status a
// compile error and no bare integer converts into a Status by accident.

namespace velmo {

enum [[nodiscard]] Status : int {
  kOk = 0,
  kStatusOutOfMemory = 1,     // also: an animated GIF over the decode cap
  kStatusInvalid = 2,         // invalid argument, wrong state, nothing to encode
  kStatusNotFound = 3,        // not found, cannot open or create, nothing to undo
  kStatusUnavailable = 4,     // index out of range, not available, end of footage
  kStatusBadFormat = 5,       // bad format, refused, too large, failed move into place
  kStatusDevice = 6,          // device, window or pipe failure
  kStatusSizeMismatch = 7,    // a frame whose size differs from the exporter's
  kStatusCancelled = 8,
  kStatusWriteFailed = 9,     // a short write or a failing close
  kStatusPluginCancelled = 100,  // what a plug-in answers for "cancelled"
};

}  // namespace velmo
