/*
 * Drives one Autosaver through its life with a made-up clock, so waits of many seconds pass at
 * once while the writes themselves run for real. Each step depends on the state left by the one
 * before: the time in t, the last noted change and the archive on disk. Tick is given the time,
 * the document, whether it has unsaved changes and whether the user is busy, and Writing then
 * tells whether a write started. Loaded archives are compared with the live document after the
 * first and the last write.
 */
#include "harness/autosave_test.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "harness/compare_documents.h"
#include "harness/fixtures.h"
#include "harness/report.h"
#include "io/project_io.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::harness {

// The clock comes in by value, so callers must keep the returned time. The cap is about a minute
// of sleeping; if the write is still running then, the caller's next check on Writing reports it.
double TickAutosaver(Autosaver& autosaver, double now, const Document& doc, const std::string& projectPath) {
  for (int round = 0; round < 6000 && autosaver.Writing(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now += 0.01;
    autosaver.Tick(now, doc, true, false, projectPath);
  }
  return now;
}

int RunAutosaveTest() {
  PrintTitle("autosave contract", true);
  Checks check(20);
  const std::string folder = TempFolder() + PathSeparator() + "velmo-autosavetest-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  static_cast<void>(RemoveTree(folder));  // a fresh name: nothing is there, and MakeFolder below says if it was
  if (!MakeFolder(folder)) {
    std::printf("scratch folder FAILED (%s)\n", folder.c_str());
    return 1;
  }
  // Differences between documents and failed checks add up here. The block below also ends the
  // saver's life before its folder is removed.
  std::int32_t failures = 0;
  {
    Document doc(320, 200);
    BuildTortureDocument(doc);
    doc.DropEmptyLayerGroups();
    const std::string project = "X:/imaginary/torture.velmo";
    Autosaver saver(folder);
    auto loads = [&](Document& into) { return LoadProject(saver.ArchivePath(), into, nullptr) == kOk; };

    saver.Tick(100.0, doc, false, false, project);
    check(!saver.Writing(), "clean doc waits");
    saver.NoteChange(100.0);
    saver.Tick(160.0, doc, true, true, project);
    check(!saver.Writing(), "busy stands it down");
    saver.Configure(false, 8.0, 30.0);
    saver.Tick(160.0, doc, true, false, project);
    check(!saver.Writing(), "disabled never fires");
    // A grace of 0 is raised to a floor: 0.3 s after the change is still too early, 0.7 s is
    // enough.
    saver.Configure(true, 0.0, 0.0);
    saver.NoteChange(160.0);
    saver.Tick(160.3, doc, true, false, project);
    check(!saver.Writing(), "grace floor clamps");
    saver.Tick(160.7, doc, true, false, project);
    check(saver.Writing(), "write launches");
    double t = TickAutosaver(saver, 160.7, doc, project);
    check(!saver.Writing(), "write lands");
    check(saver.RecoveryExists(), "recovery pending");
    check(saver.ReadRecoverPath() == project, "sidecar path");
    {
      Document loaded;
      if (check(loads(loaded), "recovery loads")) failures += CompareDocuments(doc, loaded);
    }

    // Grace is now 1 s and the cooldown 5 s. At t + 2 the grace is over but the cooldown is not;
    // at t + 6 both are.
    saver.Configure(true, 1.0, 5.0);
    saver.NoteChange(t);
    saver.Tick(t + 2.0, doc, true, false, project);
    check(!saver.Writing(), "cooldown paces");
    saver.Tick(t + 6.0, doc, true, false, project);
    check(saver.Writing(), "cooldown releases");
    t = TickAutosaver(saver, t + 6.0, doc, project);
    // No change was noted since the last write, so the unsaved flag alone must not start another.
    saver.Tick(t + 10.0, doc, true, false, project);
    check(!saver.Writing(), "stale doc left alone");
    t += 10.0;
    saver.NoteChange(t);
    saver.Tick(t + 10.0, doc, true, false, project);
    check(saver.Writing(), "next write launches");
    saver.StopWorker();
    check(!saver.Writing(), "drain cancels");
    {
      Document survivor;
      check(loads(survivor), "survivor intact");
    }
    // No new NoteChange here: a write that was stopped must leave its change pending, so the same
    // moment launches again.
    saver.Tick(t + 10.0, doc, true, false, project);
    check(saver.Writing(), "drained work re-arms");
    t = TickAutosaver(saver, t + 10.0, doc, project);

    bool launched = true, whole = true;
    for (int round = 0; round < 6; ++round) {
      doc.AddLayer("storm " + std::to_string(round));
      saver.NoteChange(t);
      t += 10.0;
      saver.Tick(t, doc, true, false, project);
      launched = launched && saver.Writing();
      // Even rounds let the write land and odd rounds stop it midway; the archive has to load
      // after both.
      if (round % 2 == 0)
        t = TickAutosaver(saver, t, doc, project);
      else
        saver.StopWorker();
      Document fresh;
      whole = whole && loads(fresh);
    }
    check(launched, "storm launches");
    check(whole, "storm stays whole");

    // The last storm round was stopped, so a full write is needed before the archive can be
    // compared with all six added layers.
    saver.NoteChange(t);
    t += 10.0;
    saver.Tick(t, doc, true, false, project);
    check(saver.Writing(), "final write launches");
    t = TickAutosaver(saver, t, doc, project);
    {
      Document last;
      if (check(loads(last), "final snapshot loads")) failures += CompareDocuments(doc, last);
    }
    saver.Clear();
    check(!saver.RecoveryExists(), "discard clears");
    check(saver.ReadRecoverPath().empty(), "sidecar gone");
    failures += check.failures();
  }
  const int result = PrintCountSummary("the net holds", failures);
  // A folder that can't be removed is only reported; the result is already settled.
  if (!RemoveTree(folder)) std::printf("[harness] could not remove the scratch folder %s\n", folder.c_str());
  return result;
}

}  // namespace velmo::harness
