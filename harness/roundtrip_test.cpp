#include "harness/roundtrip_test.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness/compare_documents.h"
#include "harness/fixtures.h"
#include "harness/project_files.h"
#include "harness/report.h"
#include "harness/scratch_folder.h"
#include "harness/write_fault.h"
#include "editor/file_jobs.h"
#include "io/file_moves.h"
#include "io/load_report.h"
#include "io/path_form.h"
#include "io/project_io.h"
#include "io/run_writes.h"
#include "model/commands/set_fps_command.h"
#include "paint/compositor.h"
#include "platform/path_ops.h"

namespace velmo::harness {
namespace {

// The cause of a save that failed, told once with the path. Each save replaces nothing but what
// this run wrote, asked as it moves into place, where every save with a check waits for the
// others: a file saved at the name since the round trip looked stays.
bool SavedOrTold(const Document& doc, const std::string& path) {
  return SaveProjectOrTell(doc, path, [&path] { return QueryPath(path) == PathKind::kMissing || IsWrittenByThisRun(path); });
}

// The cause of a read that failed, in the words the editor's open notice uses.
bool LoadedOrTold(const std::string& path, Document& doc) {
  LoadReport report;
  if (LoadProject(path, doc, nullptr, &report) == kOk) return true;
  std::printf("[harness] Couldn't read %s: %s\n", path.c_str(),
              report.refusal.empty() ? "it is not a project Velmo can read." : report.refusal.c_str());
  std::fflush(stdout);
  return false;
}

// Cels that no exposure uses are tombstoned by a purge and are gone after a save and load.
bool PurgeUnlinked(const std::string& path) {
  Document doc(64, 48);
  doc.AddLayer("line");
  Cut* cut = doc.AddCut("01", 3, 0);
  const std::uint32_t kept = doc.NewCel("kept")->id;
  const std::uint32_t drop = doc.NewCel("drop")->id;
  cut->Track(0)->Expose(0, kept);
  bool ok = doc.UnreferencedCels() == std::vector<std::uint32_t>{drop};
  doc.TombstoneCel(drop);
  ok = ok && doc.CelById(drop) == nullptr && doc.CelById(kept) != nullptr;
  ok = ok && doc.UnreferencedCels().empty();
  // A stale exposure of the tombstoned id composites as an empty frame.
  cut->Track(0)->Expose(1, drop);
  Image frame;
  ok = ok && RenderFrame(doc, 1, frame) == kOk;
  cut->Track(0)->Expose(1, kNoCel);
  Document loaded;
  ok = ok && SavedOrTold(doc, path) && LoadedOrTold(path, loaded);
  std::int32_t live = 0;
  for (const auto& c : loaded.cels)
    if (c) ++live;
  return ok && live == 1;
}

// The names the round trip writes: its path and what it puts beside it.
std::vector<std::string> RoundTripNames(const std::string& path) {
  return {path, path + ".unpacked", path + ".unpacked.folder", path + ".purge"};
}

// Everything the round trip wrote goes when it ends, passed or failed: it is a test, not an export.
// Only what this run wrote, as it wrote it, checked as it is removed: a file saved over one of the
// names meanwhile (by the editor, by another run) stays, and is named. One that cannot be removed
// is told with its cause.
class RoundTripLeftovers {
 public:
  // A name where something stood when it began (a link that leads nowhere, which the writer
  // refuses) was never the run's to speak of.
  explicit RoundTripLeftovers(const std::string& path) {
    for (const std::string& name : RoundTripNames(path))
      if (QueryPath(name) == PathKind::kMissing) names_.push_back(name);
  }
  ~RoundTripLeftovers() {
    for (const std::string& name : names_) {
      const OwnRemovalOutcome gone = RemoveOwnOutcome(name);
      TellLeftBehind("[harness]", gone);
      if (gone.outcome.ok()) continue;
      const std::string why = SaveFaultText(gone.outcome.fault);
      std::printf("[harness] Couldn't remove %s, which the round trip wrote: %s.\n", name.c_str(),
                  why.empty() ? "the system refused" : why.c_str());
      std::fflush(stdout);
    }
  }
  RoundTripLeftovers(const RoundTripLeftovers&) = delete;
  RoundTripLeftovers& operator=(const RoundTripLeftovers&) = delete;

 private:
  RunWritesScope scope_;  // the run's writes are noted from here on
  std::vector<std::string> names_;
};

// A project (by what it holds, under any name), a name that names a folder ("T.velmo/"), or
// anything else already at one of the names is never written over: the test would replace it and
// then remove it.
bool RoundTripRefuses(const std::string& path) {
  if (RefuseProjectPath(path, TargetShape::kFile)) return true;
  if (EndsInSeparator(path)) {
    // The round trip writes a project file: a folder's name is no place for one.
    PrintWriteFault(path, SaveFault::kFolderName);
    return true;
  }
  for (const std::string& name : RoundTripNames(path)) {
    const PathKind kind = QueryPath(name);
    if (kind == PathKind::kMissing) continue;
    // A circle of links leads to nothing to write over: the writer names that cause itself.
    std::string end;
    if (kind == PathKind::kLink && !ResolveLinkChain(name, end)) continue;
    std::printf("[harness] Won't write %s: %s is already there, and the round trip removes what it writes. Pick a "
                "path where nothing is.\n",
                path.c_str(), name.c_str());
    std::fflush(stdout);
    return true;
  }
  return false;
}

int RunRoundTrip(const std::string& path);

}  // namespace

int RunRoundTripTest(const std::string& given) {
  // Without a path the round trip runs in a folder of its own, gone when it ends.
  const ScratchFolder scratch("velmo_roundtrip");
  const std::string path = given.empty() ? scratch.File("roundtrip.velmo") : given;
  if (RoundTripRefuses(path)) {
    std::printf("round-trip - refused.\n");
    return 1;
  }
  const RoundTripLeftovers leftovers(path);
  return RunRoundTrip(path);
}

namespace {

int RunRoundTrip(const std::string& path) {
  PrintTitle("project round-trip (" + path + ")", true);
  Checks check(18);
  Document doc(320, 200);
  BuildTortureDocument(doc);

  SetFpsCommand fps(doc.fps, 30.0f);
  const bool applied = fps.Apply(doc) == kOk && doc.fps == 30.0f;
  const bool reverted = fps.Revert(doc) == kOk && doc.fps == 12.0f;
  if (!check(applied && reverted, "fps command")) return 1;

  if (!SavedOrTold(doc, path)) return 1;
  Document loaded;
  if (!LoadedOrTold(path, loaded)) return 1;
  // The torture film holds one empty group ("rough"); the load sweeps it, so the loaded film has
  // none left and sweeping the original takes exactly that one.
  const bool swept = loaded.DropEmptyLayerGroups() == 0 && doc.DropEmptyLayerGroups() == 1;
  if (!check(swept, "empty folder swept")) return 1;

  std::printf("archive (%s)\n", path.c_str());
  std::int32_t failures = check.failures() + CompareDocuments(doc, loaded);

  const std::string folder = path + ".unpacked";
  if (!UnpackArchive(path, folder)) return 1;  // the cause is told
  Document fromFolder;
  if (!LoadedOrTold(folder, fromFolder)) return 1;
  std::printf("unpacked folder (%s)\n", folder.c_str());
  failures += CompareDocuments(doc, fromFolder);

  Checks more(18);
  more(SavedOrTold(doc, folder) && QueryPath(folder) == PathKind::kFile &&
           QueryPath(folder + ".folder") == PathKind::kFolder,
       "folder shoved aside");
  more(PurgeUnlinked(path + ".purge"), "purge unlinked");
  failures += more.failures();
  return PrintCountSummary("round-trip holds", failures);
}

}  // namespace
}  // namespace velmo::harness
