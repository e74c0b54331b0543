#pragma once
// The status family every document, file, device and export operation returns.
// Plain integers so that they cross the plug-in boundary unchanged.

namespace velmo {

using Status = int;

inline constexpr Status kOk = 0;
inline constexpr Status kStatusOutOfMemory = 1;     // also: an animated GIF over the decode cap
inline constexpr Status kStatusInvalid = 2;         // invalid argument, wrong state, nothing to encode
inline constexpr Status kStatusNotFound = 3;        // not found, cannot open or create, nothing to undo
inline constexpr Status kStatusUnavailable = 4;     // index out of range, not available, end of footage
inline constexpr Status kStatusBadFormat = 5;       // bad format, refused, too large, failed move into place
inline constexpr Status kStatusDevice = 6;          // device, window or pipe failure
inline constexpr Status kStatusSizeMismatch = 7;    // a frame whose size differs from the exporter's
inline constexpr Status kStatusCancelled = 8;
inline constexpr Status kStatusWriteFailed = 9;     // a short write or a failing close
inline constexpr Status kStatusPluginCancelled = 100;  // what a plug-in answers for "cancelled"

}  // namespace velmo
