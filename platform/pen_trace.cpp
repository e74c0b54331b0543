#include "platform/pen_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/file_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

constexpr const char* kTraceName = "velmo-pen.txt";
// A trace left on for days must not fill the disk.
constexpr int kMaxTraceLines = 12000;
constexpr std::size_t kMaxLineChars = 1024;

std::atomic<int> linesSpent{0};
bool opened = false;  // guarded by the UI thread: tracing happens there only
std::vector<std::string>* captured = nullptr;

}  // namespace

bool IsPenTraceOn() {
  static const bool on = [] {
    const char* raw = std::getenv("VELMO_PENTRACE");
    return raw != nullptr && raw[0] != '\0' && raw[0] != '0';
  }();
  return on;
}

const std::string& PenTraceFilePath() {
  static const std::string path = [] {
    const std::string inData = DataFilePath(kTraceName);
    if (AppendLogLine(inData, {}, true)) return inData;
    std::string temp = TempFolder();
    if (!temp.empty() && temp.back() != '\\' && temp.back() != '/') temp += PathSeparator();
    return temp + kTraceName;
  }();
  return path;
}

void CapturePenTrace(std::vector<std::string>* lines) { captured = lines; }

void PenTraceLog(const char* format, ...) {
  if (captured == nullptr && !IsPenTraceOn()) return;
  char line[kMaxLineChars];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (captured != nullptr) {
    captured->push_back(line);
    return;
  }
  // Each line spends one, written or not, so a file that cannot be opened costs nothing more.
  if (linesSpent.fetch_add(1) >= kMaxTraceLines) return;
  // Opened and closed per line, so the file survives a crash; the first open of the run starts
  // the file afresh.
  if (AppendLogLine(PenTraceFilePath(), std::string(line) + "\n", !opened)) opened = true;
}

}  // namespace velmo
