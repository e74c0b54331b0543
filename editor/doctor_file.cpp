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

int WriteDoctorFile() {
  std::string report;
  BuildStartupReport(report, nullptr);
  std::fwrite(report.data(), 1, report.size(), stdout);
  const std::string path = DataFilePath("velmo-doctor.txt");
  SaveFault fault = SaveFault::kNone;
  if (WriteDoctorReport(report, path, &fault))
    std::printf("written to %s\n", path.c_str());
  else
    std::printf("(%s)\n", WriteFailureText("write", path, fault, "The report above is all there is of it.").c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace velmo
