#pragma once
// `--doctor`: the start-up report printed to the console and written to "velmo-doctor.txt" in
// the data folder. It needs no window, so it also works where the editor cannot start.

#include <string>

#include "io/save_fault.h"

namespace velmo {

// Prints the report and writes it to `path`: 0 when it was written, whatever the report finds
// (that is said inside it); 1 when the file could not be written, after the cause was printed.
int WriteDoctorFileTo(const std::string& path);
// WriteDoctorFileTo the data folder's "velmo-doctor.txt".
int WriteDoctorFile();

// The doctor file's path and writing, apart for tests: writes `report` to `path`; false when the
// file cannot be written (nothing is left behind then).
[[nodiscard]] bool WriteDoctorReport(const std::string& report, const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
