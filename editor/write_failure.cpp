#include "editor/write_failure.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "editor/app_state.h"
#include "editor/file_jobs.h"
#include "editor/import_actions.h"
#include "io/path_form.h"
#include "platform/main_loop_wake.h"

namespace velmo {

std::string WriteFailureText(const std::string& doing, const std::string& path, SaveFault fault,
                             const std::string& kept, const std::string& detail) {
  const std::string why = WriteFaultCause(fault, detail);
  std::string text = "Couldn't " + doing + " " + NameAsTyped(path) + ": " + why + ".";
  if (!kept.empty()) text += " " + kept;
  return text;
}

std::string KeptAfterFailedWrite(const std::string& path, bool existed) {
  return existed ? "The earlier " + NameAsTyped(path) + " is kept as it was." : "Nothing was written.";
}

void TellWriteFailure(AppState& app, const std::string& text, const char* title) {
  std::printf("[app] %s\n", text.c_str());
  std::fflush(stdout);
  ShowImportNotice(app, text, title);
}

namespace {

struct Posted {
  std::string text;
  const char* title = "";
};

std::mutex& PostedMutex() {
  static std::mutex m;
  return m;
}

std::vector<Posted>& PostedFailures() {
  static std::vector<Posted> posted;
  return posted;
}

}  // namespace

void PostWriteFailure(std::string text, const char* title) {
  const std::lock_guard<std::mutex> lock(PostedMutex());
  // The same failure again (a setting written on every drag) is told once.
  for (const Posted& p : PostedFailures())
    if (p.text == text) return;
  PostedFailures().push_back({std::move(text), title});
  // The frame that tells it may be none the loop would draw: posted from a worker, or on the UI
  // thread after this frame's telling, it would wait unseen for the next event.
  WakeMainLoop();
}

void TellPostedWriteFailures(AppState& app) {
  std::vector<Posted> posted;
  {
    const std::lock_guard<std::mutex> lock(PostedMutex());
    posted.swap(PostedFailures());
  }
  for (const Posted& p : posted) TellWriteFailure(app, p.text, p.title);
}

}  // namespace velmo
