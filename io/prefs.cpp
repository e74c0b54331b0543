#include "io/prefs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/replace_file.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// Lines longer than this arrive in pieces, each treated as a line of its own.
constexpr std::size_t kLineBytes = 512;
// A preferences file is a dozen short lines; reading stops past this.
constexpr std::size_t kMaxPrefsBytes = 1 << 20;

// atoi's reading (blanks, sign, digits up to the first non-digit, none gives 0) without its
// undefined overflow: out-of-range values saturate.
std::int32_t ReadInt(const char* text) {
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return std::int32_t(v);
}

// strtod, with "nan" and "inf" read as malformed (0) so that bounds still apply to them.
double ReadDouble(const char* text) {
  const double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// %g when it reads back exactly, else enough digits that it does.
void FormatDouble(char* out, std::size_t n, double v) {
  std::snprintf(out, n, "%g", v);
  if (std::strtod(out, nullptr) != v) std::snprintf(out, n, "%.17g", v);
}

void FormatFloat(char* out, std::size_t n, float v) {
  std::snprintf(out, n, "%g", double(v));
  if (float(std::strtod(out, nullptr)) != v) std::snprintf(out, n, "%.9g", double(v));
}

void ApplyLine(Prefs& p, const char* line) {
  const char* eq = std::strchr(line, '=');
  if (!eq) return;
  const std::string key(line, std::size_t(eq - line));
  const char* value = eq + 1;
  if (key == "autosave") p.autosave = ReadInt(value) != 0;
  else if (key == "autosave.grace") p.autosaveGrace = ReadDouble(value);
  else if (key == "autosave.cool") p.autosaveCool = ReadDouble(value);
  else if (key == "smallerfiles") p.smallerFiles = ReadInt(value) != 0;
  else if (key == "undo.budgetmb") p.undoBudgetMb = ReadInt(value);
  else if (key == "new.w") p.newW = ReadInt(value);
  else if (key == "new.h") p.newH = ReadInt(value);
  else if (key == "new.fps") p.newFps = float(ReadDouble(value));
  else if (key == "theme.light") p.themeLight = ReadInt(value) != 0;
  else if (key == "whatsnew.build") p.whatsNewBuild = ReadInt(value);
  else if (key == "ffmpeg.path") {
    std::size_t len = std::strlen(value);
    while (len > 0 && (value[len - 1] == '\r' || value[len - 1] == '\n')) --len;
    if (len == 0) return;
    if (len > kFfmpegPathBytes - 1) len = kFfmpegPathBytes - 1;
    std::memcpy(p.ffmpegPath, value, len);
    p.ffmpegPath[len] = '\0';
    p.ffmpegPath[kFfmpegPathBytes - 1] = '\0';
  }
}

template <class T>
T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void ApplyBounds(Prefs& p) {
  if (p.autosaveGrace < 1.0) p.autosaveGrace = 1.0;
  if (p.autosaveCool < 1.0) p.autosaveCool = 1.0;
  p.newW = Clamp(p.newW, 1, 8192);
  p.newH = Clamp(p.newH, 1, 8192);
  p.newFps = Clamp(p.newFps, 1.0f, 120.0f);
  p.undoBudgetMb = Clamp(p.undoBudgetMb, 16, 4096);
}

}  // namespace

bool operator==(const Prefs& a, const Prefs& b) {
  return a.autosave == b.autosave && a.autosaveGrace == b.autosaveGrace &&
         a.autosaveCool == b.autosaveCool && a.smallerFiles == b.smallerFiles &&
         a.undoBudgetMb == b.undoBudgetMb && a.newW == b.newW && a.newH == b.newH &&
         a.newFps == b.newFps && std::strcmp(a.ffmpegPath, b.ffmpegPath) == 0 &&
         a.themeLight == b.themeLight && a.whatsNewBuild == b.whatsNewBuild;
}

std::string PrefsPath() { return SettingsFilePath("prefs.ini"); }

Status LoadPrefs(Prefs& prefs, std::uint8_t* existed) { return LoadPrefsFile(PrefsPath(), prefs, existed); }

Status SavePrefs(const Prefs& prefs, SaveFault* fault) { return SavePrefsFile(prefs, PrefsPath(), fault); }

Status LoadPrefsFile(const std::string& path, Prefs& prefs, std::uint8_t* existed) {
  if (existed) *existed = 0;
  std::FILE* f = OpenFileToRead(path);
  if (!f) return kOk;
  if (existed) *existed = 1;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < kMaxPrefsBytes) text.append(buf, n);
  std::fclose(f);
  ParsePrefsText(text.data(), text.size(), prefs);
  return kOk;
}

void ParsePrefsText(const char* data, std::size_t size, Prefs& prefs) {
  // Pieces as a 512-byte line reader hands them out: up to and including a line feed, at most
  // 511 bytes each.
  char line[kLineBytes];
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t len = 0;
    while (pos < size && len < kLineBytes - 1) {
      const char c = data[pos++];
      line[len++] = c;
      if (c == '\n') break;
    }
    line[len] = '\0';
    ApplyLine(prefs, line);
  }
  ApplyBounds(prefs);
}

Status SavePrefsFile(const Prefs& p, const std::string& path, SaveFault* fault) {
  char grace[40], cool[40], fps[40];
  FormatDouble(grace, sizeof grace, p.autosaveGrace);
  FormatDouble(cool, sizeof cool, p.autosaveCool);
  FormatFloat(fps, sizeof fps, p.newFps);
  char ffmpeg[kFfmpegPathBytes];
  std::memcpy(ffmpeg, p.ffmpegPath, kFfmpegPathBytes);
  ffmpeg[kFfmpegPathBytes - 1] = '\0';

  // Written beside the target and renamed over it, so a failed write never loses the old file.
  const auto format = [&](char* out, std::size_t size) {
    return std::snprintf(out, size,
                         "[prefs]\nautosave=%d\nautosave.grace=%s\nautosave.cool=%s\n"
                         "smallerfiles=%d\nundo.budgetmb=%d\nnew.w=%d\nnew.h=%d\nnew.fps=%s\n"
                         "theme.light=%d\nwhatsnew.build=%d\nffmpeg.path=%s\n",
                         p.autosave ? 1 : 0, grace, cool, p.smallerFiles ? 1 : 0, int(p.undoBudgetMb),
                         int(p.newW), int(p.newH), fps, p.themeLight ? 1 : 0, int(p.whatsNewBuild), ffmpeg);
  };
  const int n = format(nullptr, 0);
  if (n < 0) return kStatusWriteFailed;
  std::string text(std::size_t(n) + 1, '\0');
  format(text.data(), text.size());
  text.resize(std::size_t(n));
  switch (ReplaceFileContents(path, text, false, fault)) {
    case ReplaceResult::kOk: return kOk;
    case ReplaceResult::kCannotCreate: return kStatusBadFormat;
    case ReplaceResult::kWriteFailed: return kStatusWriteFailed;
    case ReplaceResult::kMoveFailed: return kStatusBadFormat;
  }
  return kStatusBadFormat;
}

}  // namespace velmo
