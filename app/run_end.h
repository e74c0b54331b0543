#pragma once
// The end of a run, done once. It comes where the main loop ends, or sooner where the run must
// keep its work before anything else happens: inside the window's handling of a session that
// ends (a Windows logoff or shutdown, after which the system ends the process at once) or of the
// bridge's "quit" (whose reply says what became of the work). Either way it is the same end as a
// stop from outside (SIGTERM) gets: a file dialog up goes, the unsaved work nobody was asked
// about is written into the recovery snapshot (SettleRecoveryAtExit), and the brushes are stored.

#include "app/startup.h"
#include "editor/app_state.h"
#include "editor/autosave_hook.h"

namespace velmo {

class RunEnd {
 public:
  // `quitAsked`: the user answered for the unsaved work (as SettleRecoveryAtExit takes it). A
  // second call does nothing and returns what the first one did.
  const ExitKeeping& Settle(AppState& app, bool quitAsked);
  // The first word of a session's end, before the end itself (Windows asks whether it may end and
  // ends the process soon after the end, or a few seconds after the question when the end is
  // forced): the write Settle owes starts now on the writer's thread, marked as begun, and Settle
  // then waits for it. The changes the frames have not yet told the autosaver of are noted first
  // (`seen`, at `now`). True while a write is under way; false when none is owed, the end has come
  // already, or a stroke or a job holds the film (Settle then writes as before).
  bool BeginAtSessionsFirstWord(AppState& app, bool quitAsked, ChangesSeen& seen, double now);
  bool Settled() const { return settled_; }

 private:
  bool settled_ = false;
  ExitKeeping kept_;
};

// The bridge's answer to "quit" once the run's end has kept the work: "ok", or, when the work
// went elsewhere or could not be kept, "ok - " and what became of it in words.
std::string QuitReply(const ExitKeeping& kept, const std::string& folder);

}  // namespace velmo
