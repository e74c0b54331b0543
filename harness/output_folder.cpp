#include "harness/output_folder.h"

#include <algorithm>
#include <cstdio>

#include "editor/file_jobs.h"
#include "harness/write_fault.h"
#include "io/file_moves.h"
#include "io/path_form.h"
#include "io/run_writes.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::harness {
namespace {

// The folder's own cleanup: only what this run wrote, as it wrote it; a name someone else wrote
// meanwhile stays and is named.
void RemoveWhatTheRunWrote(const std::string& path) {
  const OwnRemovalOutcome gone = RemoveOwnOutcome(path);
  TellLeftBehind("[harness]", gone);
  if (gone.outcome.ok()) return;
  const std::string why = SaveFaultText(gone.outcome.fault);
  std::printf("[harness] Couldn't remove %s, which this failed run wrote: %s.\n", path.c_str(),
              why.empty() ? "the system refused" : why.c_str());
  std::fflush(stdout);
}

}  // namespace

bool OutputFolder::Ready(const std::string& folder) {
  folder_ = WithoutEndSeparators(folder);
  made_.clear();
  before_.clear();
  stoodBefore_ = QueryPathTarget(folder_) == PathKind::kFolder && ListFolder(folder_, before_);
  if (OutputFolderWritable(folder, &made_)) return true;
  TakeAwayWhatWasMade();
  return false;
}

int OutputFolder::Finish(int result) {
  if (result != 0) TakeAwayWhatWasMade();
  return result;
}

void OutputFolder::TakeAwayWhatWasMade() {
  if (!made_.empty()) {
    // The outermost folder the run made holds what the run wrote, and whatever someone else put
    // there meanwhile, which stays.
    RemoveWhatTheRunWrote(made_.front());
  } else if (stoodBefore_) {
    std::vector<std::string> now;
    if (!ListFolder(folder_, now)) return;
    for (const std::string& name : now) {
      if (std::find(before_.begin(), before_.end(), name) != before_.end()) continue;
      RemoveWhatTheRunWrote(folder_ + PathSeparator() + name);
    }
  }
  made_.clear();
}

}  // namespace velmo::harness
