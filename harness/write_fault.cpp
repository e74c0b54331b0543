#include "harness/write_fault.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "editor/file_jobs.h"
#include "io/file_moves.h"
#include "io/output_refusal.h"
#include "io/path_form.h"
#include "io/png_sequence_exporter.h"
#include "io/run_writes.h"
#include "io/staged_file.h"
#include "io/write_target.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::harness {

void PrintWriteFault(const std::string& path, SaveFault fault, const std::string& detail) {
  const std::string why = WriteFaultCause(fault, detail);
  std::printf("[harness] Couldn't write %s: %s.\n", path.c_str(), why.c_str());
  std::fflush(stdout);
}

namespace {

// Says why `path` is refused, when it is: "[harness] Won't write <path>: ...".
bool TellRefusal(const std::string& path, OutputRefusal refusal) {
  if (refusal == OutputRefusal::kNone) return false;
  std::printf("[harness] Won't write %s: %s\n", path.c_str(), OutputRefusalText(refusal).c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

bool RefuseProjectPath(const std::string& path, TargetShape shape) {
  if (TellRefusal(path, LookAtConsoleOutput(path, {}))) return true;  // no head: only a project is refused
  // What the writer itself will find there, named the writer's way: "X/" over a file is not a
  // folder, whatever the file holds.
  if (EndsInSeparator(path)) {
    if (const TargetLook look = LookAtTargetKind(path, shape); !look.Writable()) {
      PrintWriteFault(path, look.fault);
      return true;
    }
  }
  return false;
}

bool OutputFolderWritable(const std::string& folder, std::vector<std::string>* made) {
  if (RefuseProjectPath(folder, TargetShape::kFolderOfFiles)) return false;
  errno = 0;
  if (!MakeFolders(WithoutEndSeparators(folder), made)) {
    PrintWriteFault(folder, SaveFaultOfSystemError(errno, folder));
    return false;
  }
  // A byte is enough: a disk with no room left, or a folder that takes no new file, refuses it.
  const std::string probe = WithoutEndSeparators(folder) + PathSeparator() + ".velmo-write-probe";
  const std::uint8_t byte = 0;
  SaveFault fault = SaveFault::kNone;
  const bool written = WriteFileWhole(probe, &byte, 1, &fault) == kOk;
  static_cast<void>(RemoveOwnOutcome(probe));  // a probe of one byte: one left behind is harmless, and the answer is the write's
  if (!written) PrintWriteFault(folder, fault);
  return written;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes) {
  if (RefuseProjectPath(path, TargetShape::kFile)) return false;
  // A file that stands there is replaced only when it is one of the kind this writes (known by
  // its first bytes): a user's file under the name is never taken for the mode's own output.
  if (TellRefusal(path, LookAtConsoleOutput(path, bytes))) return false;
  const WriteOutcome out = WriteWholeFile(path, bytes);
  if (!out.ok()) PrintWriteFault(path, out.fault);
  return out.ok();
}

}  // namespace velmo::harness
