#pragma once
// The in-betweening action behind the "GENERATE INBETWEENS" popup: it finds the key drawings of
// the active layer in the cut under the playhead, posts one job per in-between to the job worker
// for the active AI back end, and lands each finished result as a new generated cel exposed over
// its frames, one undo step per result. Per frame on the UI thread, after the export action.

namespace velmo {

struct AppState;

void GenerateInbetweens(AppState& app);

// Every outstanding in-between is abandoned: queued and running jobs are cancelled, finished
// ones not yet landed are dropped, and their pending marks go. For whatever replaces or thins
// the film under the jobs' feet (open, new, recover, purge).
void CancelInbetweens(AppState& app);

}  // namespace velmo
