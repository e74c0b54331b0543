#include <mutex>
#include <utility>

#include "platform/file_ops.h"
#include "platform/held_temporaries.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// The target's name is cut to this many bytes: with the token and ".saving" the temporary's name
// stays well below the 255 bytes (or UTF-16 units) a name may have on every system.
constexpr std::size_t kHeadBytes = 120;
constexpr std::size_t kTokenDigits = 16;
constexpr const char* kSuffix = ".saving";
// The extension-keeping form: the stem keeps room for ".partial-", the token and an extension of
// up to kExtensionBytes (200 + 9 + 8 + 1 + 32 = 250 bytes at the most).
constexpr std::size_t kStemBytes = 200;
constexpr std::size_t kExtensionBytes = 32;
constexpr std::size_t kPartialTokenDigits = 8;
constexpr const char* kPartialMark = ".partial-";

// `s` cut to `bytes` without splitting a UTF-8 character (a Windows name must widen whole).
std::string CutUtf8(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

// "dir/" of "dir/name", "" of a bare name.
std::string FolderPartOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// What follows the name's last dot; none for a name whose only dot leads it.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::mutex g_heldLock;
std::vector<std::pair<std::string, std::intptr_t>> g_held;

bool HexDigits(const std::string& s, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    const char c = s[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsSavingNameOf(const std::string& name, const std::string& targetName) {
  const std::string head = CutUtf8(targetName, kHeadBytes) + ".";
  const std::size_t suffix = std::char_traits<char>::length(kSuffix);
  return name.size() == head.size() + kTokenDigits + suffix && name.compare(0, head.size(), head) == 0 &&
         name.compare(name.size() - suffix, suffix, kSuffix) == 0 && HexDigits(name, head.size(), kTokenDigits);
}

bool IsPartialNameOf(const std::string& name, const std::string& targetName, const std::string& extension) {
  const std::string head = CutUtf8(FileStemOf(targetName), kStemBytes) + kPartialMark;
  if (name.size() < head.size() + kPartialTokenDigits || name.compare(0, head.size(), head) != 0 ||
      !HexDigits(name, head.size(), kPartialTokenDigits))
    return false;
  const std::string tail = name.substr(head.size() + kPartialTokenDigits);
  const std::string ext = CutUtf8(extension.empty() ? ExtensionOf(targetName) : extension, kExtensionBytes);
  return tail == (ext.empty() ? std::string() : "." + ext);
}

}  // namespace

std::string TemporaryNameFor(const std::string& targetName, std::uint64_t token, const TemporaryNaming& naming) {
  static const char kHex[] = "0123456789abcdef";
  if (naming.keepExtension) {
    std::string name = CutUtf8(FileStemOf(targetName), kStemBytes) + kPartialMark;
    for (int shift = int(kPartialTokenDigits - 1) * 4; shift >= 0; shift -= 4) name += kHex[(token >> shift) & 0xF];
    const std::string ext = naming.extension.empty() ? ExtensionOf(targetName) : naming.extension;
    if (!ext.empty()) name += "." + CutUtf8(ext, kExtensionBytes);
    return name;
  }
  std::string name = CutUtf8(targetName, kHeadBytes) + ".";
  for (int shift = int(kTokenDigits - 1) * 4; shift >= 0; shift -= 4) name += kHex[(token >> shift) & 0xF];
  return name + kSuffix;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& targetName, const std::string& extension) {
  return IsSavingNameOf(name, targetName) || IsPartialNameOf(name, targetName, extension);
}

void HoldTemporary(const std::string& path, std::intptr_t handle) {
  const std::lock_guard<std::mutex> guard(g_heldLock);
  g_held.emplace_back(path, handle);
}

bool TakeHeldTemporary(const std::string& path, std::intptr_t& handle) {
  const std::lock_guard<std::mutex> guard(g_heldLock);
  for (std::size_t i = 0; i < g_held.size(); ++i) {
    if (g_held[i].first != path) continue;
    handle = g_held[i].second;
    g_held.erase(g_held.begin() + std::ptrdiff_t(i));
    return true;
  }
  return false;
}

std::string TargetNameOfTemporary(const std::string& name) {
  const std::size_t suffix = std::char_traits<char>::length(kSuffix);
  // "<head>.<16 hex>.saving", the head not empty.
  if (name.size() > 1 + kTokenDigits + suffix && name.compare(name.size() - suffix, suffix, kSuffix) == 0) {
    const std::size_t dot = name.size() - suffix - kTokenDigits - 1;
    if (name[dot] == '.' && HexDigits(name, dot + 1, kTokenDigits)) return name.substr(0, dot);
  }
  // "<stem>.partial-<8 hex>" and "." + the extension, when there is one.
  const std::size_t mark = name.rfind(kPartialMark);
  if (mark == std::string::npos || mark == 0) return std::string();
  const std::size_t token = mark + std::char_traits<char>::length(kPartialMark);
  if (name.size() < token + kPartialTokenDigits || !HexDigits(name, token, kPartialTokenDigits)) return std::string();
  const std::string tail = name.substr(token + kPartialTokenDigits);
  if (!tail.empty() && (tail[0] != '.' || tail.size() == 1 || tail.find('.', 1) != std::string::npos))
    return std::string();
  return name.substr(0, mark) + tail;
}

std::vector<std::string> TemporariesBeside(const std::string& target, const std::string& extension) {
  std::vector<std::string> found;
  const std::string folder = FolderPartOf(target);
  std::vector<std::string> names;
  if (!ListFolder(folder.empty() ? "." : folder, names)) return found;
  const std::string targetName = FileNameOf(target);
  for (const std::string& name : names)
    if (IsTemporaryNameOf(name, targetName, extension)) found.push_back(folder + name);
  return found;
}

}  // namespace velmo
