#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// The target's name is cut to this many bytes: with the token and ".saving" the temporary's name
// stays well below the 255 bytes (or UTF-16 units) a name may have on every system.
constexpr std::size_t kHeadBytes = 120;
constexpr std::size_t kTokenDigits = 16;
constexpr const char* kSuffix = ".saving";

// The target's name cut to kHeadBytes without splitting a UTF-8 character.
std::string HeadOf(const std::string& targetName) {
  if (targetName.size() <= kHeadBytes) return targetName;
  std::size_t cut = kHeadBytes;
  while (cut > 0 && (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80) --cut;
  return targetName.substr(0, cut);
}

// "dir/" of "dir/name", "" of a bare name.
std::string FolderPartOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

std::string TemporaryNameFor(const std::string& targetName, std::uint64_t token) {
  static const char kHex[] = "0123456789abcdef";
  std::string name = HeadOf(targetName) + ".";
  for (int shift = int(kTokenDigits - 1) * 4; shift >= 0; shift -= 4) name += kHex[(token >> shift) & 0xF];
  return name + kSuffix;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& targetName) {
  const std::string head = HeadOf(targetName) + ".";
  const std::size_t suffix = std::char_traits<char>::length(kSuffix);
  if (name.size() != head.size() + kTokenDigits + suffix || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0)
    return false;
  for (std::size_t i = head.size(); i < head.size() + kTokenDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::vector<std::string> TemporariesBeside(const std::string& target) {
  std::vector<std::string> found;
  const std::string folder = FolderPartOf(target);
  std::vector<std::string> names;
  if (!ListFolder(folder.empty() ? "." : folder, names)) return found;
  const std::string targetName = FileNameOf(target);
  for (const std::string& name : names)
    if (IsTemporaryNameOf(name, targetName)) found.push_back(folder + name);
  return found;
}

}  // namespace velmo
