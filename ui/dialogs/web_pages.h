#pragma once
// The pages the dialogs open in the browser, in one place.

namespace velmo {

inline constexpr const char* kVelmoDownloadPage = "https://velmo.app/download";
inline constexpr const char* kVelmoBetaPage = "https://velmo.app/beta";
inline constexpr const char* kFfmpegDownloadPage = "https://ffmpeg.org/download.html";

}  // namespace velmo
