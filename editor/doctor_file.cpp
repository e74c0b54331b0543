#include "editor/doctor_file.h"

#include <cstdio>

#include "editor/startup_report.h"
#include "io/replace_file.h"
#include "platform/paths.h"

namespace velmo {

bool WriteDoctorReport(const std::string& report, const std::string& path) {
  return ReplaceFileContents(path, report) == ReplaceResult::kOk;
}

int WriteDoctorFile() {
  std::string report;
  BuildStartupReport(report, nullptr);
  std::fwrite(report.data(), 1, report.size(), stdout);
  const std::string path = DataFilePath("velmo-doctor.txt");
  if (WriteDoctorReport(report, path))
    std::printf("written to %s\n", path.c_str());
  else
    std::printf("(could not write %s - the folder is read-only)\n", path.c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace velmo
