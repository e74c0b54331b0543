#pragma once
// Test helpers for a file written in place whose size and modification time are put back, as a
// copy over the file followed by a `touch` to its old time leaves it: the time set back by the
// same call such a tool makes, and a wait for the file system's clock to move past a change time
// (a system that keeps change times in coarse ticks gives two writes within one tick the same).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file_identity.h"
#include "tests/io/scratch_dir.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/utf8.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace velmo::testing {

// Sets the file's modification time to `modified` (FileIdentity's unit), leaving the rest.
inline bool SetModifiedTime(const std::string& path, std::int64_t modified) {
#if defined(_WIN32)
  const HANDLE h = CreateFileW(WidenUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME when;
  when.dwLowDateTime = DWORD(std::uint64_t(modified) & 0xFFFFFFFFu);
  when.dwHighDateTime = DWORD(std::uint64_t(modified) >> 32);
  const bool set = SetFileTime(h, nullptr, nullptr, &when) != 0;
  CloseHandle(h);
  return set;
#else
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(modified / 1000000000);
  times[1].tv_nsec = long(modified % 1000000000);
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

// Returns once a file written beside `path` now gets a change time later than `changed`.
inline void WaitForChangeTimePast(const std::string& path, std::int64_t changed) {
  const std::string probe = path + ".clock";
  FileIdentity now;
  for (int i = 0; i < 1000000; ++i) {
    ASSERT_TRUE(WriteWhole(probe, "tick"));
    ASSERT_EQ(QueryFileIdentity(probe, now), FileLook::kFound);
    if (now.changed > changed || now.changed == 0) break;  // 0: a system that keeps no change time
  }
  std::remove(probe.c_str());
  ASSERT_GT(now.changed, changed) << "the file system's clock never moved";
}

}  // namespace velmo::testing
