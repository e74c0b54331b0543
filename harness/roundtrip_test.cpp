#include "harness/roundtrip_test.h"

#include <cstdio>

#include "harness/compare_documents.h"
#include "harness/fixtures.h"
#include "harness/project_files.h"
#include "harness/report.h"
#include "harness/write_fault.h"
#include "io/project_io.h"
#include "model/commands/set_fps_command.h"
#include "paint/compositor.h"
#include "platform/path_ops.h"

namespace velmo::harness {
namespace {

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
  ok = ok && SaveProject(doc, path, nullptr) == kOk && LoadProject(path, loaded, nullptr) == kOk;
  std::int32_t live = 0;
  for (const auto& c : loaded.cels)
    if (c) ++live;
  return ok && live == 1;
}

}  // namespace

int RunRoundTripTest(const std::string& path) {
  PrintTitle("project round-trip (" + path + ")", true);
  Checks check(18);
  Document doc(320, 200);
  BuildTortureDocument(doc);

  SetFpsCommand fps(doc.fps, 30.0f);
  const bool applied = fps.Apply(doc) == kOk && doc.fps == 30.0f;
  const bool reverted = fps.Revert(doc) == kOk && doc.fps == 12.0f;
  if (!check(applied && reverted, "fps command")) return 1;

  SaveFault fault = SaveFault::kNone;
  if (const Status s = SaveProject(doc, path, nullptr, &fault); s != kOk) {
    std::printf("SaveProject FAILED (status %d)\n", int(s));
    PrintWriteFault(path, fault);
    return 1;
  }
  Document loaded;
  if (const Status s = LoadProject(path, loaded, nullptr); s != kOk) {
    std::printf("LoadProject FAILED (status %d)\n", int(s));
    return 1;
  }
  // The torture film holds one empty group ("rough"); the load sweeps it, so the loaded film has
  // none left and sweeping the original takes exactly that one.
  const bool swept = loaded.DropEmptyLayerGroups() == 0 && doc.DropEmptyLayerGroups() == 1;
  if (!check(swept, "empty folder swept")) return 1;

  std::printf("archive (%s)\n", path.c_str());
  std::int32_t failures = check.failures() + CompareDocuments(doc, loaded);

  const std::string folder = path + ".unpacked";
  RemoveTree(folder + ".folder");  // left by an earlier run
  if (!UnpackArchive(path, folder)) {
    std::printf("unpack FAILED\n");
    return 1;
  }
  Document fromFolder;
  if (const Status s = LoadProject(folder, fromFolder, nullptr); s != kOk) {
    std::printf("LoadProject(folder) FAILED (status %d)\n", int(s));
    return 1;
  }
  std::printf("unpacked folder (%s)\n", folder.c_str());
  failures += CompareDocuments(doc, fromFolder);

  Checks more(18);
  more(SaveProject(doc, folder, nullptr) == kOk && QueryPath(folder) == PathKind::kFile &&
           QueryPath(folder + ".folder") == PathKind::kFolder,
       "folder shoved aside");
  more(PurgeUnlinked(path + ".purge"), "purge unlinked");
  failures += more.failures();
  return PrintCountSummary("round-trip holds", failures);
}

}  // namespace velmo::harness
