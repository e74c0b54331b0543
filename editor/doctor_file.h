#pragma once
// `--doctor`: the start-up report printed to the console and written to "velmo-doctor.txt" in
// the data folder. It needs no window, so it also works where the editor cannot start.

#include <string>

#include "io/save_fault.h"

namespace velmo {

// Always 0: whatever the report finds is said inside it, and a file that cannot be written is
// reported on the console.
int WriteDoctorFile();

// The doctor file's path and writing, apart for tests: writes `report` to `path`; false when the
// file cannot be written (nothing is left behind then).
[[nodiscard]] bool WriteDoctorReport(const std::string& report, const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
