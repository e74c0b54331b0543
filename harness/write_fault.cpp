#include "harness/write_fault.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "editor/file_jobs.h"
#include "io/png_sequence_exporter.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::harness {

void PrintWriteFault(const std::string& path, SaveFault fault) {
  std::string why = SaveFaultText(fault);
  if (why.empty()) why = "the file could not be written";
  std::printf("[harness] Couldn't write %s: %s.\n", path.c_str(), why.c_str());
  std::fflush(stdout);
}

namespace {

// The folder `path` is in; empty for a bare name or a root.
std::string WriteFaultParentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const std::size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos || cut == 0) return {};
  return p.substr(0, cut);
}

}  // namespace

bool RefuseProjectPath(const std::string& path) {
  std::string folder = WriteFaultParentOf(path);
  bool refused = IsProjectPath(path);
  for (int depth = 0; !refused && !folder.empty() && depth < 64; ++depth) {
    refused = QueryPathTarget(folder) == PathKind::kFolder && IsProjectPath(folder);
    folder = WriteFaultParentOf(folder);
  }
  if (refused) {
    std::printf("[harness] Won't write %s: it is a Velmo project (or inside one), and a console mode never writes "
                "over a project. Pick another path.\n",
                path.c_str());
    std::fflush(stdout);
  }
  return refused;
}

bool OutputFolderWritable(const std::string& folder) {
  if (RefuseProjectPath(folder)) return false;
  errno = 0;
  if (!MakeFolders(folder)) {
    PrintWriteFault(folder, SaveFaultOfSystemError(errno, folder));
    return false;
  }
  // A byte is enough: a disk with no room left, or a folder that takes no new file, refuses it.
  const std::string probe = folder + PathSeparator() + ".velmo-write-probe";
  const std::uint8_t byte = 0;
  SaveFault fault = SaveFault::kNone;
  const bool written = WriteFileWhole(probe, &byte, 1, &fault) == kOk;
  static_cast<void>(RemoveFile(probe));  // a probe of one byte: one left behind is harmless, and the answer is the write's
  if (!written) PrintWriteFault(folder, fault);
  return written;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes) {
  if (RefuseProjectPath(path)) return false;
  const WriteOutcome out = WriteWholeFile(path, bytes);
  if (!out.ok()) PrintWriteFault(path, out.fault);
  return out.ok();
}

}  // namespace velmo::harness
