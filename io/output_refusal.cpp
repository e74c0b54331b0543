#include "io/output_refusal.h"

#include <algorithm>
#include <cstdio>

#include "io/path_form.h"
#include "io/staged_file.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo {
namespace {

// The folder `path` is in; empty for a bare name or a root.
std::string OutputParentOf(const std::string& path) {
  const std::string p = WithoutEndSeparators(path);
  const std::size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return {};
  return p.substr(0, cut);
}

bool IsOrInsideProject(const std::string& path) {
  if (IsProjectPath(path)) return true;
  std::string folder = OutputParentOf(path);
  for (int depth = 0; !folder.empty() && depth < 64; ++depth) {
    if (QueryPathTarget(folder) == PathKind::kFolder && IsProjectPath(folder)) return true;
    folder = OutputParentOf(folder);
  }
  return false;
}

// The first bytes that tell one kind of file from another (a PNG's or an archive's signature).
constexpr std::size_t kKindBytes = 8;

bool StartsAs(const std::string& path, std::string_view head) {
  const std::size_t want = std::min(kKindBytes, head.size());
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  char bytes[kKindBytes] = {};
  const std::size_t got = want == 0 ? 0 : std::fread(bytes, 1, want, f);
  std::fclose(f);
  return got == want && std::string_view(bytes, got) == head.substr(0, want);
}

}  // namespace

OutputRefusal LookAtConsoleOutput(const std::string& path, std::string_view head) {
  if (IsOrInsideProject(path)) return OutputRefusal::kProject;
  if (!EndsInSeparator(path) && QueryPathTarget(path) == PathKind::kFile && !StartsAs(path, head))
    return OutputRefusal::kOtherKind;
  return OutputRefusal::kNone;
}

std::string OutputRefusalText(OutputRefusal refusal) {
  switch (refusal) {
    case OutputRefusal::kProject:
      return "it is a Velmo project (or inside one), and a console mode never writes over a project. Pick another path.";
    case OutputRefusal::kOtherKind:
      return "a file this mode did not write is there, and a console mode replaces only a file of the kind it writes. "
             "Pick another path.";
    case OutputRefusal::kNone: break;
  }
  return {};
}

}  // namespace velmo
