#include "io/output_refusal.h"

#include <algorithm>
#include <cstdio>

#include "io/path_form.h"
#include "io/run_writes.h"
#include "io/selftest_mark.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "platform/read_only_file.h"

namespace velmo {
namespace {

// The folder `path` is in; empty for a bare name or a root.
std::string OutputParentOf(const std::string& path) {
  const std::string p = WithoutEndSeparators(path);
  const std::size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return {};
  return p.substr(0, cut);
}

// Judged by where the path leads: the path, and each folder on the way, that is a link is followed
// before its own parents are looked at, so a link into a project's folder is inside that project.
}  // namespace

bool IsOrInsideProject(const std::string& path) {
  if (IsProjectPath(path)) return true;
  std::string at = WithoutEndSeparators(path);
  for (int depth = 0; !at.empty() && depth < 64; ++depth) {
    std::string leadsTo;
    if (ResolveLinkChain(at, leadsTo) && leadsTo != at) at = WithoutEndSeparators(leadsTo);
    if (QueryPathTarget(at) == PathKind::kFolder && IsProjectPath(at)) return true;
    at = OutputParentOf(at);
  }
  return false;
}

namespace {

// A file this mode wrote: in this run (its identity as the write left it), or in an earlier one
// (the mark the mode puts in what it writes, or the very bytes it is about to write again, which
// replacing loses nothing). A PNG's first bytes, which every PNG shares, tell nothing.
bool IsModesOwnOutput(const std::string& path, std::string_view bytes) {
  if (bytes.empty() || IsWrittenByThisRun(path)) return true;
  const std::string mark = SelfTestMarkOf(bytes);
  std::FILE* f = OpenFileToRead(path);
  if (!f) return false;
  // Never more than the head, or the length of what is to be written, is read.
  const std::size_t want = mark.empty() ? bytes.size() + 1 : kSelfTestMarkHeadBytes;
  std::string head(want, '\0');
  const std::size_t got = std::fread(head.data(), 1, want, f);
  std::fclose(f);
  head.resize(got);
  if (!mark.empty()) return SelfTestMarkOf(head) == mark;
  return head == bytes;
}

}  // namespace

OutputRefusal LookAtConsoleOutput(const std::string& path, std::string_view bytes) {
  if (IsOrInsideProject(path)) return OutputRefusal::kProject;
  if (!EndsInSeparator(path) && QueryPathTarget(path) == PathKind::kFile && !IsModesOwnOutput(path, bytes))
    return OutputRefusal::kOtherKind;
  return OutputRefusal::kNone;
}

std::string OutputRefusalText(OutputRefusal refusal) {
  switch (refusal) {
    case OutputRefusal::kProject:
      return "it is a Velmo project (or inside one), and a console mode never writes over a project. Pick another path.";
    case OutputRefusal::kOtherKind:
      return "a file this mode did not write is there, and a console mode replaces only its own output of an earlier "
             "run. Pick another path.";
    case OutputRefusal::kNone: break;
  }
  return {};
}

}  // namespace velmo
