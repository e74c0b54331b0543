#pragma once
// The user's preferences, "prefs.ini" in the data folder: a "[prefs]" header and one key=value
// line per setting. Reading never fails (a missing file keeps the factory defaults); values are
// bounded after reading, never when writing.

#include <cstdint>
#include <string>

#include "io/save_fault.h"
#include "model/status.h"

namespace velmo {

inline constexpr std::size_t kFfmpegPathBytes = 260;  // NUL included

struct Prefs {
  std::uint8_t autosave = 1;
  double autosaveGrace = 8.0;   // seconds, at least 1 after reading
  double autosaveCool = 30.0;   // seconds, at least 1 after reading
  std::uint8_t smallerFiles = 1;
  std::int32_t undoBudgetMb = 256;  // 16..4096
  std::int32_t newW = 1754;         // 1..8192
  std::int32_t newH = 1240;         // 1..8192
  float newFps = 24.0f;             // 1..120
  char ffmpegPath[kFfmpegPathBytes] = "ffmpeg";
  std::uint8_t themeLight = 0;
  std::int32_t whatsNewBuild = 0;
};

bool operator==(const Prefs& a, const Prefs& b);

// The full path of "prefs.ini" in the data folder.
std::string PrefsPath();

// Reads PrefsPath() over the record; always kOk. `existed` (optional) is 1 once the file opened.
Status LoadPrefs(Prefs& prefs, std::uint8_t* existed = nullptr);
// Writes the record to PrefsPath(): kOk; kStatusBadFormat when the file cannot be created or put in
// place; kStatusWriteFailed when writing or flushing it failed. An existing file survives every failure.
// `fault`, when given, says why a failed write failed.
Status SavePrefs(const Prefs& prefs, SaveFault* fault = nullptr);

// The reading of LoadPrefs over text already in memory (bounds applied).
void ParsePrefsText(const char* data, std::size_t size, Prefs& prefs);

// The same two at an explicit path.
Status LoadPrefsFile(const std::string& path, Prefs& prefs, std::uint8_t* existed = nullptr);
Status SavePrefsFile(const Prefs& prefs, const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
