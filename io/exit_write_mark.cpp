/*
 * Turns an exit write's mark into four lines of text and back, and tells whether the snapshot on
 * disk is still the one the mark recorded. A token drawn here goes into the file through
 * ExitMarkTokenText and comes back through ParseExitMarkToken, so those two must keep the same
 * form. Reading is all or nothing: the fields gather in locals and reach the caller once the
 * checks have passed. The random generator and the test notice are shared by the whole process,
 * each behind its own mutex.
 */
#include "io/exit_write_mark.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <utility>

#include "platform/file_identity.h"
#include "platform/file_ops.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

constexpr const char* kExitMarkFirstLine = "velmo-exit-write 1";

// Appends to `text`, so the caller passes an empty one. The loop ends as soon as the limit is
// passed, so at most one buffer too much is held before the size test refuses the file.
bool ReadExitMarkText(const std::string& path, std::string& text) {
  std::FILE* f = OpenFileToRead(path);
  if (f == nullptr) return false;
  char buf[4096];
  std::size_t n;
  while (text.size() <= kMaxExitWriteMarkBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text.size() <= kMaxExitWriteMarkBytes;
}

// The same identity, but for when the file's record last changed: moving the mark's snapshot
// aside is not a new snapshot.
bool SameSnapshotFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.node == b.node && a.size == b.size && a.modified == b.modified;
}

std::mutex g_exitMarkNoticeLock;
std::function<void()> g_exitMarkNotedNotice;

}  // namespace

std::uint64_t NewExitMarkToken() {
  static std::mutex lock;
  static std::mt19937_64 draw = [] {
    std::random_device seed;
    // With the clock mixed in, runs started at different times get different seed input even where
    // random_device repeats itself.
    std::seed_seq mixed{seed(), seed(), unsigned(std::chrono::system_clock::now().time_since_epoch().count())};
    return std::mt19937_64(mixed);
  }();
  // Each draw changes the generator's state, so threads must take turns.
  const std::lock_guard<std::mutex> hold(lock);
  std::uint64_t token = 0;
  while (token == 0) token = draw();
  return token;
}

std::string ExitMarkTokenText(std::uint64_t token) {
  // Sixteen digits and the closing zero. The padding matters: 255 becomes "00000000000000ff", and
  // the parser refuses any other length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)token);
  return text;
}

bool ParseExitMarkToken(const std::string& text, std::uint64_t& token) {
  if (text.size() != 16) return false;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    // Four bits a digit: "1f" at the end adds 1, then 1 * 16 + 15 = 31. Sixteen digits fill the 64
    // bits exactly, so nothing is shifted out.
    value = value << 4 | std::uint64_t(digit);
  }
  if (value == 0) return false;
  token = value;
  return true;
}

void SetExitMarkNotedNoticeForTests(std::function<void()> notice) {
  const std::lock_guard<std::mutex> hold(g_exitMarkNoticeLock);
  g_exitMarkNotedNotice = std::move(notice);
}

void NoticeExitMarkNoted() {
  std::function<void()> notice;
  {
    // Copied under the lock but called after it is released, so a notice may itself set another
    // one without a deadlock.
    const std::lock_guard<std::mutex> hold(g_exitMarkNoticeLock);
    notice = g_exitMarkNotedNotice;
  }
  if (notice) notice();
}

WriteOutcome WriteExitWriteMark(const std::string& path, const ExitWriteMark& mark) {
  char numbers[160];
  const FileIdentity& id = mark.snapshot;
  std::snprintf(numbers, sizeof numbers, "%d %llu %llu %llu %lld\n", mark.snapshotThere ? 1 : 0,
                (unsigned long long)id.device, (unsigned long long)id.node, (unsigned long long)id.size,
                (long long)id.modified);
  // A path holding a line end would break the form; such a film is named as never saved.
  const bool plain = mark.projectPath.find_first_of("\r\n") == std::string::npos;
  const std::string text = std::string(kExitMarkFirstLine) + "\n" + std::to_string(mark.begunAt) + " " +
                           ExitMarkTokenText(mark.token) + "\n" + numbers +
                           (plain ? mark.projectPath : std::string()) + "\n";
  return WriteWholeFile(path, text);
}

bool ReadExitWriteMark(const std::string& path, ExitWriteMark& mark) {
  std::string text;
  if (!ReadExitMarkText(path, text)) return false;
  // Four lines, each ended: the form, the time and the token, the snapshot seen, the project. A
  // mark cut short is not a whole one.
  std::string lines[4];
  std::size_t at = 0;
  for (std::string& line : lines) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    line = text.substr(at, end - at);
    at = end + 1;
  }
  if (lines[0] != kExitMarkFirstLine) return false;
  long long begun = 0, modified = 0;
  int there = 0;
  unsigned long long device = 0, node = 0, size = 0;
  std::uint64_t token = 0;
  char rest = 0;
  const std::size_t gap = lines[1].find(' ');
  if (gap == std::string::npos || !ParseExitMarkToken(lines[1].substr(gap + 1), token)) return false;
  lines[1].resize(gap);
  // The trailing %c catches leftovers: "12" converts one item and passes, "12x" converts two and
  // is refused.
  if (std::sscanf(lines[1].c_str(), "%lld%c", &begun, &rest) != 1 ||
      std::sscanf(lines[2].c_str(), "%d %llu %llu %llu %lld%c", &there, &device, &node, &size, &modified, &rest) != 5 ||
      (there != 0 && there != 1))
    return false;
  ExitWriteMark read;
  read.projectPath = std::move(lines[3]);
  read.begunAt = begun;
  read.token = token;
  read.snapshotThere = there == 1;
  read.snapshot.device = device;
  read.snapshot.node = node;
  read.snapshot.size = size;
  read.snapshot.modified = modified;
  mark = std::move(read);
  return true;
}

// A mark that saw no snapshot gives false even when one stands there now, since that one came
// later.
bool SnapshotIsTheMarked(const ExitWriteMark& mark, const std::string& archive) {
  FileIdentity now;
  if (QueryFileIdentity(archive, now) != FileLook::kFound) return false;
  return mark.snapshotThere && SameSnapshotFile(now, mark.snapshot);
}

}  // namespace velmo
