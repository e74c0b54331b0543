/*
 * Keeps a list of project paths, latest first, in a text file with one path per line. Loading
 * reads the file in blocks, rebuilds the lines and passes each through TakeLine, which drops
 * missing paths and duplicates. Adding moves a path to the front and rewrites the whole file. Both
 * sides compare canonical keys without regard to ASCII case, so one file reached by two spellings
 * takes one place.
 */
#include "io/recent_projects.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// A well-formed UTF-8 string (no overlong forms or surrogates): only those are handed to
// std::filesystem, whose conversion on Windows would refuse anything else.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07u;
    } else {
      return false;
    }
    // The bytes left include the lead byte, so a sequence cut off by the end of the string fails
    // here, before s[i + k] is read.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0u) != 0x80u) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Bytes from 0x80 up pass unchanged, so letters outside ASCII match only when their bytes are
// equal.
unsigned char LowerAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

bool Contains(const std::vector<std::string>& list, const std::string& key) {
  for (const std::string& entry : list)
    if (SamePathIgnoringCase(entry, key)) return true;
  return false;
}

// One line of recent.txt: skipped when blank or gone, else its key unless already listed.
void TakeLine(std::string& line, std::vector<std::string>& list) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line.size() > kMaxRecentLineBytes || QueryPath(line) == PathKind::kMissing) return;
  // The key is taken before the duplicate check because two different lines can resolve to the
  // same file.
  std::string key = CanonicalPathKey(line);
  if (!Contains(list, key)) list.push_back(std::move(key));
}

}  // namespace

std::string ProjectDisplayName(const std::string& projectPath) {
  const std::size_t slash = projectPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? projectPath : projectPath.substr(slash + 1);
  const std::string ext = ".velmo";
  // The match is case-sensitive: "films/walk.velmo" gives "walk", "walk.VELMO" stays whole, and a
  // bare ".velmo" ends up as "Untitled".
  if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
    name.resize(name.size() - ext.size());
  return name.empty() ? std::string("Untitled") : name;
}

std::string CanonicalPathKey(const std::string& path) {
  if (path.empty() || !ValidUtf8(path)) return path;
  std::error_code ec;
  // The char8_t string makes the path decode as UTF-8 on every platform. canonical needs an
  // existing file; on an error the path comes back as given.
  const std::filesystem::path canonical =
      std::filesystem::canonical(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  if (ec || canonical.empty()) return path;
  const std::u8string utf8 = canonical.u8string();
  return std::string(utf8.begin(), utf8.end());
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  // Lowering ASCII never changes the byte count, so unequal lengths settle it.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string RecentProjectsFile() { return SettingsFilePath("recent.txt"); }

void LoadRecentProjects(std::vector<std::string>& list, const std::string& file) {
  list.clear();
  std::FILE* f = OpenFileToRead(file);
  if (!f) return;
  // Lives outside the read loop, so a path split across two blocks is joined again.
  std::string line;
  bool overlong = false;  // the rest of a line past kMaxRecentLineBytes is read and dropped
  char buf[4096];
  std::size_t n = 0;
  while (list.size() < kMaxRecentProjects && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    for (std::size_t i = 0; i < n && list.size() < kMaxRecentProjects; ++i) {
      if (buf[i] == '\n') {
        // An overlong line is dropped whole, since its first part alone would name a different
        // path.
        if (!overlong) TakeLine(line, list);
        line.clear();
        overlong = false;
      } else if (line.size() <= kMaxRecentLineBytes) {  // room for a "\r" before the "\n"
        line += buf[i];
      } else {
        overlong = true;
      }
    }
  }
  // A last line without its "\n" counts too.
  if (!overlong && list.size() < kMaxRecentProjects) TakeLine(line, list);
  std::fclose(f);
}

Status AddRecentProject(std::vector<std::string>& list, const std::string& path, const std::string& file) {
  if (path.empty()) return kStatusInvalid;
  std::string key = CanonicalPathKey(path);
  // Erasing first keeps the path from appearing twice, and going through the whole list also
  // clears several entries that match.
  for (auto it = list.begin(); it != list.end();)
    it = SamePathIgnoringCase(*it, key) ? list.erase(it) : it + 1;
  list.insert(list.begin(), std::move(key));
  // The oldest entries sit at the end, so those are the ones cut.
  if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);

  std::string text;
  for (const std::string& entry : list) text += entry + "\n";
  // The list in memory has already changed here and stays so when the write fails.
  const WriteOutcome out = WriteWholeFile(file, text);
  if (out.ok()) return kOk;
  return out.status == kStatusWriteFailed ? kStatusWriteFailed : kStatusNotFound;
}

}  // namespace velmo
