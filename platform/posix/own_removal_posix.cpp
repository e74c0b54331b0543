#include "platform/own_removal.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <unistd.h>

#include "platform/posix/stat_identity.h"

namespace velmo {
namespace {

// A name beside `path` that no one else uses: the process, a count and the clock.
std::string AsideName(const std::string& path) {
  static std::atomic<std::uint64_t> counter{0};
  const std::uint64_t stamp = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  char token[64];
  std::snprintf(token, sizeof token, ".velmo-removing-%ld-%" PRIu64 "-%" PRIx64, long(::getpid()),
                counter.fetch_add(1), stamp);
  return path + token;
}

}  // namespace

FileLook QueryEntryIdentity(const std::string& path, FileIdentity& out) {
  out = FileIdentity{};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileLook::kMissing : FileLook::kUnreadable;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return FileLook::kUnreadable;
  out = IdentityOfStat(st);
  return FileLook::kFound;
}

bool IsFolderEntry(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OwnRemoval RemoveFileIfStill(const std::string& path, const FileIdentity& expected) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? OwnRemoval::kMissing : OwnRemoval::kFailed;
  if (S_ISDIR(st.st_mode) || !(IdentityOfStat(st) == expected)) return OwnRemoval::kChanged;
  // Moved out of everyone's way first: what stands under the fresh name is what is compared and
  // removed, so a file renamed over the name meanwhile is never the one taken.
  const std::string aside = AsideName(path);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return errno == ENOENT ? OwnRemoval::kMissing : OwnRemoval::kFailed;
  struct stat moved;
  const FileIdentity was = ::lstat(aside.c_str(), &moved) == 0 ? IdentityOfStat(moved) : FileIdentity{};
  // The rename set the change time: the rest still tells.
  if (was.device == expected.device && was.node == expected.node && was.size == expected.size &&
      was.modified == expected.modified)
    return ::unlink(aside.c_str()) == 0 ? OwnRemoval::kRemoved : OwnRemoval::kFailed;
  // Not ours after all: back under its name, never over a file that arrived there since.
  if (::link(aside.c_str(), path.c_str()) == 0) {
    static_cast<void>(::unlink(aside.c_str()));  // the link holds it under its name: this is a second name only
  } else if (errno != EEXIST && ::lstat(path.c_str(), &st) != 0) {
    // A file system without hard links: a rename, as the name is still free.
    static_cast<void>(std::rename(aside.c_str(), path.c_str()));  // failing, it stays beside under the fresh name, whole
  }
  return OwnRemoval::kChanged;
}

OwnRemoval RemoveFolderIfStill(const std::string& path, const FileIdentity& expected) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? OwnRemoval::kMissing : OwnRemoval::kFailed;
  if (!S_ISDIR(st.st_mode) || std::uint64_t(st.st_dev) != expected.device || std::uint64_t(st.st_ino) != expected.node)
    return OwnRemoval::kChanged;
  // Only an empty folder goes: whatever is in it stays, and so does the folder.
  return ::rmdir(path.c_str()) == 0 ? OwnRemoval::kRemoved : OwnRemoval::kFailed;
}

}  // namespace velmo
