/*
 * Converts between UTF-8 strings and filesystem paths, builds portable file names, finds names
 * free in a folder, and moves whole files to and from memory. Both folder scans compare names as
 * UTF-8 with ASCII letters lowered. They use error codes and take a missing folder as empty, while
 * other listing failures give the cautious answer: no name, or taken.
 */
#include "assets/brush_files.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>
#include <utility>

#include "io/read_file.h"
#include "io/staged_file.h"
#include "assets/brush_ini.h"

namespace velmo {
namespace fs = std::filesystem;

namespace {

inline constexpr std::size_t kMaxSafeNameBytes = 100;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string AsciiLowered(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}

bool SafeByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '(' || c == ')' || c == '-' || c == '_';
}

// Windows opens the device, not a file, for these names whatever the extension.
bool IsDeviceName(const std::string& name) {
  const std::string n = AsciiLowered(name);
  if (n == "con" || n == "prn" || n == "aux" || n == "nul") return true;
  // Matches "com1" to "lpt9" only as whole names, so "com10" and "com0" pass.
  return n.size() == 4 && (n.starts_with("com") || n.starts_with("lpt")) && n[3] >= '1' && n[3] <= '9';
}

}  // namespace

fs::path PathFromUtf8(const std::string& utf8) {
  // The char8_t string makes the path read the bytes as UTF-8 on every platform; plain char would
  // mean the code page on Windows.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string SafeFileName(const std::string& name) {
  std::string out = name;
  // Works byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
  for (char& c : out)
    if (!SafeByte(static_cast<unsigned char>(c))) c = '_';
  TrimWhitespace(out);
  if (out.size() > kMaxSafeNameBytes) {
    out.resize(kMaxSafeNameBytes);
    // The cut can leave a space at the end.
    TrimWhitespace(out);
  }
  if (out.empty()) out = "Brush";
  if (IsDeviceName(out)) out += '_';
  return out;
}

std::string OrderPrefix(const std::string& stem) {
  std::size_t i = 0;
  while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9') ++i;
  // Spaces count only after digits, so a stem that merely starts with a space has no prefix.
  if (i == 0) return {};
  while (i < stem.size() && stem[i] == ' ') ++i;
  return stem.substr(0, i);
}

std::string StemWithoutOrderPrefix(const std::string& stem) {
  const std::size_t n = OrderPrefix(stem).size();
  return n < stem.size() ? stem.substr(n) : stem;
}

std::string OrderPrefixFor(int index) {
  char buf[24];
  // Index 0 gives "010 " and index 99 gives "1000 "; the wider type keeps the product from
  // overflowing.
  std::snprintf(buf, sizeof buf, "%03lld ", static_cast<long long>(index) * 10 + 10);
  return buf;
}

std::string FreeFileName(const fs::path& folder, const std::string& stem, const std::string& ext,
                         const std::vector<std::string>& owned, const fs::path& self) {
  std::set<std::string> used;
  const std::string selfName = self.empty() ? std::string() : PathToUtf8(self.filename());
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return {};
  // A failed increment also ends the loop, which is why ec is tested again after it.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    // The match with self is exact, so an entry differing from it in case still counts as used.
    if (name != selfName) used.insert(AsciiLowered(name));
  }
  if (ec && ec != std::errc::no_such_file_or_directory) return {};
  for (const std::string& p : owned) {
    const std::string name = PathToUtf8(PathFromUtf8(p).filename());
    if (name != selfName) used.insert(AsciiLowered(name));
  }
  std::string candidate = stem + ext;
  // With "Ink.ini" and "ink 2.ini" present, the stem "Ink" yields "Ink 3.ini".
  for (long long n = 2; used.count(AsciiLowered(candidate)) != 0; ++n)
    candidate = stem + " " + std::to_string(n) + ext;
  return candidate;
}

bool FileNameTaken(const fs::path& folder, const std::string& name) {
  const std::string wanted = AsciiLowered(name);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return ec != std::errc::no_such_file_or_directory;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    if (AsciiLowered(PathToUtf8(it->path().filename())) == wanted) return true;
  // A scan cut short by an error has not ruled the name out, so it counts as taken.
  return static_cast<bool>(ec);
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t limit) {
  std::vector<std::uint8_t> data;
  if (ReadWholeFile(path, limit, data) != ReadFileResult::kOk) return false;
  bytes = std::move(data);  // untouched on failure
  return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, SaveFault* fault) {
  const WriteOutcome written =
      WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (fault) *fault = written.fault;
  return written.ok();
}

}  // namespace velmo
