#include "harness/project_files.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "harness/write_fault.h"
#include "io/archive_names.h"
#include "io/load_report.h"
#include "io/project_io.h"
#include "io/path_form.h"
#include "io/run_writes.h"
#include "io/file_moves.h"
#include "io/staged_file.h"
#include "platform/path_ops.h"
#include "io/zip_reader.h"
#include "model/document.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"

namespace velmo::harness {

namespace {

bool UnpackEntries(ZipReader& zip, const std::string& folder) {
  // A folder of its own, made anew: whatever stands at the name is someone's, never cleared for it.
  errno = 0;
  if (!MakeNewFolder(folder)) {
    PrintWriteFault(folder, SaveFaultOfSystemError(errno, folder));
    return false;
  }
  NoteFolderMadeByThisRun(folder);
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : zip.EntryNames()) {
    std::string path;
    if (EntryPathUnder(folder, name, path) != kOk || !zip.ReadStored(name, bytes)) {
      std::printf("[harness] Couldn't unpack the entry \"%s\": its name is unsafe or its bytes are damaged.\n",
                  name.c_str());
      std::fflush(stdout);
      return false;
    }
    // Parent folders, one part at a time; '/' and '\\' both separate parts.
    for (std::size_t i = 0; i < name.size(); ++i) {
      if ((name[i] != '/' && name[i] != '\\') || i == 0) continue;
      const std::string part = folder + "/" + name.substr(0, i);
      if (const WriteOutcome made = MakeFoldersOutcome(part); !made.ok()) {
        PrintWriteFault(part, made.fault);
        return false;
      }
    }
    // The door itself, not WriteOutputFile: the folder is a project once its project.json is in.
    const WriteOutcome out = WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!out.ok()) {
      PrintWriteFault(path, out.fault);
      return false;
    }
  }
  return true;
}

}  // namespace

bool UnpackArchive(const std::string& archive, const std::string& folder) {
  const RunWritesScope scope;  // what it writes is noted, for a failure to take away no more
  ZipReader zip;
  if (zip.Open(archive) != kOk) {
    std::printf("[harness] Couldn't read %s: it is not an archive Velmo can read.\n", archive.c_str());
    std::fflush(stdout);
    return false;
  }
  if (UnpackEntries(zip, folder)) return true;
  // Half a folder is no unpacked project: nothing of it that this run wrote is left.
  const OwnRemovalOutcome gone = RemoveOwnOutcome(folder);
  TellLeftBehind("[harness]", gone);
  if (!gone.outcome.ok()) PrintWriteFault(folder, gone.outcome.fault);
  return false;
}

bool SaveProjectOrTell(const Document& doc, const std::string& path, std::function<bool()> mayReplace) {
  SaveFault fault = SaveFault::kNone;
  std::string detail;
  SaveCheck told;
  told.mayReplace = std::move(mayReplace);
  told.notReadBack = [&](const std::string& cause) { detail = cause; };
  if (SaveProject(doc, path, nullptr, &fault, &told) == kOk) return true;
  PrintWriteFault(path, fault, detail);  // the path and the cause, in one line
  return false;
}

}  // namespace velmo::harness

namespace velmo {

int PackProject(const std::string& folder, const std::string& out) {
  Document doc;
  LoadReport report;
  if (LoadProject(folder, doc, nullptr, &report) != kOk) {
    std::printf("[harness] Couldn't read %s: %s\n", folder.c_str(),
                report.refusal.empty() ? "it is not a project Velmo can read." : report.refusal.c_str());
    std::fflush(stdout);
    return 1;
  }
  if (!harness::SaveProjectOrTell(doc, out)) return 1;
  std::int32_t cels = 0;
  for (const auto& c : doc.cels)
    if (c) ++cels;
  const std::int64_t bytes = FileSize(out);
  std::printf("packed %s -> %s\n  %d cels, %d cuts, %d frames, %lld bytes\n", folder.c_str(), out.c_str(), int(cels),
              int(doc.CutCount()), int(doc.FilmFrameCount()), static_cast<long long>(bytes < 0 ? 0 : bytes));
  return 0;
}

int RunPackCommand(const std::string& folder, const std::string& out) {
  if (folder.empty()) {
    std::printf("--pack wants a folder: --pack <folder> [out.velmo]\n");
    return 1;
  }
  std::string target = out;
  if (target.empty()) {
    // "film/" (as shells complete it) packs to "film.velmo", not to a file inside the folder.
    const std::string base = WithoutEndSeparators(folder);
    target = HasExtension(base, ".velmo") ? base : base + ".velmo";
  }
  return PackProject(folder, target);
}

}  // namespace velmo
