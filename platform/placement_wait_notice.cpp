/*
 * Keeps one replaceable callback behind a mutex and runs it when a wait is announced.
 */
#include "platform/placement_wait_notice.h"

#include <functional>
#include <mutex>
#include <utility>

#include "platform/file_ops.h"

namespace velmo {
namespace {

std::mutex g_noticeLock;
std::function<void()> g_waitNotice;

}  // namespace

void NoticePlacementWait() {
  std::function<void()> notice;
  {
    const std::lock_guard<std::mutex> hold(g_noticeLock);
    notice = g_waitNotice;
  }
  // Called on a copy after the lock is released, so the callback may itself replace the notice
  // without deadlocking.
  if (notice) notice();
}

void SetPlacementWaitNoticeForTests(std::function<void()> notice) {
  const std::lock_guard<std::mutex> hold(g_noticeLock);
  g_waitNotice = std::move(notice);
}

}  // namespace velmo
