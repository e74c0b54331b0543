/*
 * Clears what stopped writers left, beside one target or across a folder listed once. Both ways
 * return how many files went and print to standard output what they removed.
 */
#include "io/temporary_sweep.h"

#include <cstdio>
#include <vector>

#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {

int SweepDeadTemporaries(const std::string& target, const std::string& extension) {
  if (target.empty()) return 0;
  // A link's file is written where the link leads, and so is its temporary.
  std::string destination;
  // An unresolvable chain, such as a circle of links, falls back to the name as given.
  if (!ResolveLinkChain(target, destination)) destination = target;
  const int removed = RemoveStaleTemporariesBeside(destination, extension);
  if (removed > 0) std::printf("[staged_file] removed %d unfinished write(s) of %s\n", removed, destination.c_str());
  return removed;
}

int SweepDeadTemporariesIn(const std::string& folder, const std::function<bool(const std::string&)>& isTarget) {
  std::vector<std::string> names;
  if (folder.empty() || !ListFolder(folder, names)) return 0;
  int removed = 0;
  const std::string base = folder + PathSeparator();
  for (const std::string& name : names) {
    // An empty answer means no target to sweep for; the name is skipped before isTarget is asked
    // about it.
    const std::string targetName = TargetNameOfTemporary(name);
    if (targetName.empty() || !isTarget(targetName)) continue;
    if (!RemoveTemporaryUnlessHeld(base + name, base + targetName)) continue;
    std::printf("[staged_file] removed an unfinished write: %s\n", (base + name).c_str());
    ++removed;
  }
  return removed;
}

}  // namespace velmo
