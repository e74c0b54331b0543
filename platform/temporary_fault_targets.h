#pragma once
// Which targets a test's temporary fault falls on (SetTemporaryFaultForTests): every one, or
// only those named, so a test can make some files of a batch fail whoever runs it. Shared by
// the writers of every system; the list is read by any writer's thread.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace velmo::temporary_fault {

struct Targets {
  std::mutex lock;
  std::vector<std::string> only;  // empty: every target
};

inline Targets& TheTargets() {
  static Targets targets;
  return targets;
}

inline void SetTargets(const std::vector<std::string>& only) {
  Targets& t = TheTargets();
  const std::lock_guard<std::mutex> hold(t.lock);
  t.only = only;
}

inline bool Hits(const std::string& target) {
  Targets& t = TheTargets();
  const std::lock_guard<std::mutex> hold(t.lock);
  return t.only.empty() || std::find(t.only.begin(), t.only.end(), target) != t.only.end();
}

}  // namespace velmo::temporary_fault
