#include "app/seed_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "assets/brush_library.h"
#include "editor/file_jobs.h"
#include "editor/write_failure.h"
#include "io/file_moves.h"
#include "io/output_refusal.h"
#include "io/run_writes.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

// What stood in the brush folder before a seed: a seed that fails takes away what it made (the
// folders it made, with what it wrote in them, and the new files in folders that stood before);
// whatever stood before stays.
class SeedLeftovers {
 public:
  explicit SeedLeftovers(const std::string& root) {
    const std::string sep(1, PathSeparator());
    // Innermost first: a folder is looked at before the folder it is in.
    for (const char* sub : {"presets", "tips", "textures"}) Note(root + sep + sub);
    Note(root);
  }

  void TakeAwayWhatTheRunMade() const {
    for (const Watched& w : watched_) {
      if (!w.stood) {
        Remove(w.folder);
        continue;
      }
      std::vector<std::string> now;
      if (!ListFolder(w.folder, now)) continue;
      for (const std::string& name : now)
        if (std::find(w.names.begin(), w.names.end(), name) == w.names.end())
          Remove(w.folder + PathSeparator() + name);
    }
  }

 private:
  struct Watched {
    std::string folder;
    bool stood = false;
    std::vector<std::string> names;
  };

  void Note(const std::string& folder) {
    Watched w;
    w.folder = folder;
    w.stood = QueryPath(folder) != PathKind::kMissing;
    if (w.stood && QueryPathTarget(folder) == PathKind::kFolder) static_cast<void>(ListFolder(folder, w.names));  // none listed: none taken away
    watched_.push_back(std::move(w));
  }

  // Only what this seed wrote, as it wrote it: a preset someone else saved meanwhile stays, named.
  static void Remove(const std::string& path) {
    const OwnRemovalOutcome gone = RemoveOwnOutcome(path);
    TellLeftBehind("[seed]", gone, stderr);
    if (!gone.outcome.ok()) {
      const std::string why = SaveFaultText(gone.outcome.fault);
      std::fprintf(stderr, "[seed] Couldn't remove %s, which this failed seed made: %s.\n", path.c_str(),
                   why.empty() ? "the system refused" : why.c_str());
    }
  }

  RunWritesScope scope_;  // the seed's writes are noted from here on
  std::vector<Watched> watched_;
};

// A brush folder that is a project, lies inside one or leads into one through a link (the folder
// itself or one of its subfolders) is no place for presets: said once, with the place.
bool SeedRefusesPlace(const std::string& folder) {
  const std::string sep(1, PathSeparator());
  for (const std::string& place : {folder, folder + sep + "presets", folder + sep + "tips", folder + sep + "textures"}) {
    if (!IsOrInsideProject(place)) continue;
    std::fprintf(stderr, "[seed] Won't write %s: %s\n", place.c_str(), OutputRefusalText(OutputRefusal::kProject).c_str());
    return true;
  }
  return false;
}

}  // namespace

int SeedBrushFolder(const std::string& folder) {
  if (SeedRefusesPlace(folder)) {
    std::printf("[seed] %s - refused.\n", folder.c_str());
    std::fflush(stdout);
    return 1;
  }
  const SeedLeftovers before(folder);
  // Overwrite on: every one of the fifteen built-ins goes back to its stock values, wherever
  // the user moved it; presets of any other name are the user's and stay as they are.
  BrushFileFailure failure;
  const bool installed = BrushLibrary::InstallDefaults(folder, true, &failure) == kOk;
  if (!installed)
    std::fprintf(stderr, "[seed] %s\n",
                 WriteFailureText(failure.act == BrushFileAct::kMakeFolder ? "make the brushes folder" : "save the brush file",
                                  failure.path, failure.fault, "")
                     .c_str());
  BrushLibrary library;
  // An unreadable folder loads no preset, which the count below reports.
  static_cast<void>(library.Load(folder));
  // A seed that could not write what it installs has failed: it leaves nothing it made.
  const int result = !installed || library.Count() <= 0 ? 1 : 0;
  std::int32_t count = library.Count();
  if (result != 0) {
    before.TakeAwayWhatTheRunMade();
    BrushLibrary left;
    static_cast<void>(left.Load(folder));  // what stands now, as the count says: none when the folder is gone
    count = left.Count();
  }
  std::printf("[seed] %s - %d presets\n", folder.c_str(), int(count));
  std::fflush(stdout);
  return result;
}

int RunSeed() { return SeedBrushFolder(SettingsFilePath("brushes")); }

}  // namespace velmo
