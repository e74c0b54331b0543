#include "app/run_app.h"

#include "app/startup_failure.h"

namespace velmo {

// A build without the interface library (VELMO_GUI off) has the console modes only.
int RunApp(const RunAppOptions&) {
  ReportStartupFailure("editor window", "this build of Velmo was made without the interactive editor");
  return 1;
}

}  // namespace velmo
