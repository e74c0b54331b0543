#pragma once
// Test helpers around the temporaries every file replacement writes (platform/file_ops.h): a
// fault made for the length of a scope, and a small real file system that fills up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"

#if defined(__linux__)
#include <sys/mount.h>
#endif

namespace velmo::testing {

// Every temporary made while it lives fails as `fault` says. `ok()` is false on a system that
// cannot make that fault; the test then skips the case.
class TemporaryFaultScope {
 public:
  explicit TemporaryFaultScope(TemporaryFault fault) : ok_(SetTemporaryFaultForTests(fault)) {}
  // The fault falls on the temporaries of these targets alone.
  TemporaryFaultScope(TemporaryFault fault, const std::vector<std::string>& onlyTargets)
      : ok_(SetTemporaryFaultForTests(fault, onlyTargets)) {}
  ~TemporaryFaultScope() { static_cast<void>(SetTemporaryFaultForTests(TemporaryFault::kNone)); }
  TemporaryFaultScope(const TemporaryFaultScope&) = delete;
  TemporaryFaultScope& operator=(const TemporaryFaultScope&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// Whether any writer's temporary is left beside `target`.
inline bool TemporaryLeftBeside(const std::string& target) { return !TemporariesBeside(target).empty(); }

// A memory file system of `kib` KiB mounted on the folder `at` (which must exist), read-only when
// asked; unmounted again at the end. `ok()` is false where mounting is not allowed (not root, not
// Linux, a container without the right): the test then skips.
class SmallDisk {
 public:
  SmallDisk(const std::string& at, int kib, bool readOnly = false) : at_(at) {
#if defined(__linux__)
    const std::string options = "size=" + std::to_string(kib) + "k";
    ok_ = ::mount("tmpfs", at.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
#else
    static_cast<void>(kib);
    static_cast<void>(readOnly);
#endif
  }
  ~SmallDisk() {
#if defined(__linux__)
    if (ok_) ::umount2(at_.c_str(), MNT_DETACH);
#endif
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string at_;
  bool ok_ = false;
};

// An existing folder made read-only where it is, with what is in it: bound onto itself and the
// binding made read-only, as a read-only disk refuses every new, removed or renamed file even to
// root. Undone at the end. `ok()` is false where that is not allowed: the test then skips.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& at) : at_(at) {
#if defined(__linux__)
    if (::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    bound_ = true;
    ok_ = ::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
#endif
  }
  ~ReadOnlyFolder() {
#if defined(__linux__)
    if (bound_) ::umount2(at_.c_str(), MNT_DETACH);
#endif
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string at_;
  bool bound_ = false;
  bool ok_ = false;
};

}  // namespace velmo::testing
