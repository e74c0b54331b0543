#include "io/staged_file.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <utility>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// Most file systems allow 255 bytes a name: the stem keeps room for ".partial-", the token and
// an extension of any usual length.
constexpr std::size_t kStemBytes = 200;
constexpr int kNameAttempts = 16;

// Eight hex digits no other temporary of this run has had; the run's own random start keeps two
// runs at once apart.
std::string NextToken() {
  static const std::uint64_t start = (std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
  static std::atomic<std::uint64_t> count{0};
  std::uint64_t x = start + count.fetch_add(1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  char out[9];
  for (int i = 7; i >= 0; --i, x >>= 4) out[i] = "0123456789abcdef"[x & 15];
  out[8] = '\0';
  return out;
}

// A cut that never splits a UTF-8 sequence (a Windows name must widen whole).
std::string CutUtf8Bytes(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace

std::string StagedFileName(const std::string& targetName, const std::string& extension, const std::string& token) {
  std::string name = CutUtf8Bytes(FileStemOf(targetName), kStemBytes) + ".partial-" + token;
  if (!extension.empty()) name += "." + CutUtf8Bytes(extension, 32);
  return name;
}

StagedFile::~StagedFile() { Discard(); }

Status StagedFile::Create(const std::string& target, const std::string& extension) {
  Discard();
  if (target.empty() || target.back() == '/' || target.back() == '\\') return kStatusInvalid;
  // A link stays a link: the file it points to is the one replaced.
  std::string destination = target;
  if (QueryPath(target) == PathKind::kLink) {
    std::string final;
    if (LinkDestination(target, final)) destination = final;
  }
  const std::string name = FileNameOf(destination);
  const std::string folder = destination.substr(0, destination.size() - name.size());  // keeps its separator
  const std::string ext = extension.empty() ? ExtensionOf(name) : extension;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = folder + StagedFileName(name, ext, NextToken());
    if (std::FILE* f = CreateNewFile(candidate)) {
      file_ = f;
      closeFailed_ = false;
      path_ = candidate;
      destination_ = destination;
      return kOk;
    }
    // Only a name already taken is worth another try; a missing or closed folder is not.
    if (QueryPath(candidate) == PathKind::kMissing) break;
  }
  return kStatusNotFound;
}

bool StagedFile::CloseFile() { return Close(true); }

bool StagedFile::Close(bool toDisk) {
  if (!file_) return !closeFailed_;
  const bool ok = toDisk ? FlushAndClose(file_) : std::fclose(file_) == 0;
  if (!ok) closeFailed_ = true;
  file_ = nullptr;
  return !closeFailed_;
}

Status StagedFile::Commit(bool toDisk) {
  if (path_.empty()) return kStatusInvalid;
  if (!Close(toDisk)) {
    Discard();
    return kStatusWriteFailed;
  }
  if (!ReplaceFileWith(path_, destination_)) {
    Discard();
    return kStatusBadFormat;
  }
  path_.clear();
  destination_.clear();
  return kOk;
}

void StagedFile::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  if (!path_.empty()) static_cast<void>(RemoveFile(path_));
  path_.clear();
  destination_.clear();
}

std::string StagedFile::Release() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  closeFailed_ = false;
  std::string kept = std::move(path_);
  path_.clear();
  destination_.clear();
  return kept;
}

Status WriteFileWhole(const std::string& target, const std::uint8_t* bytes, std::size_t size) {
  StagedFile staged;
  if (const Status s = staged.Create(target); s != kOk) return s == kStatusInvalid ? s : kStatusNotFound;
  if (size != 0 && std::fwrite(bytes, 1, size, staged.file()) != size) {
    staged.Discard();
    return kStatusWriteFailed;
  }
  return staged.Commit(false);
}

}  // namespace velmo
