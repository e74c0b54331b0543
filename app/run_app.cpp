#include "app/run_app.h"

#include "app/startup_failure.h"

namespace velmo {

int RunApp(const RunAppOptions&) {
  // The editor window arrives with the application shell; until then a start reports honestly.
  ReportStartupFailure("editor window", "this build of Velmo has no interactive editor yet; see --version");
  return 1;
}

}  // namespace velmo
