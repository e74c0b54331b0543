#include "editor/doctor_file.h"

#include <cstdio>

#include "editor/startup_report.h"
#include "editor/write_failure.h"
#include "io/replace_file.h"
#include "platform/paths.h"

namespace velmo {

bool WriteDoctorReport(const std::string& report, const std::string& path, SaveFault* fault) {
  return ReplaceFileContents(path, report, false, fault) == ReplaceResult::kOk;
}

int WriteDoctorFileTo(const std::string& path) {
  std::string report;
  BuildStartupReport(report, nullptr);
  std::fwrite(report.data(), 1, report.size(), stdout);
  SaveFault fault = SaveFault::kNone;
  const bool written = WriteDoctorReport(report, path, &fault);
  if (written)
    std::printf("written to %s\n", path.c_str());
  else
    std::printf("(%s)\n", WriteFailureText("write", path, fault, "The report above is all there is of it.").c_str());
  std::fflush(stdout);
  // The report's own findings are said inside it; a file asked for and not written is a failed run.
  return written ? 0 : 1;
}

int WriteDoctorFile() { return WriteDoctorFileTo(DataFilePath("velmo-doctor.txt")); }

}  // namespace velmo
