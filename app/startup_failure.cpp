/*
 * Reports a failed start on standard error first, flushed, so the text is out before the error box
 * can hold up the program.
 */
#include "app/startup_failure.h"

#include <cstdio>
#include <string>

#include "platform/message_box.h"

namespace velmo {

void ReportStartupFailure(const char* what, const char* detail) {
  // Null becomes empty text, since neither %s nor std::string accepts a null pointer.
  what = what ? what : "";
  detail = detail ? detail : "";
  std::fprintf(stderr, "[app] %s: %s\n", what, detail);
  std::fflush(stderr);
  const std::string text = std::string(what) + "\n\n" + detail +
                           "\n\nRun velmo.exe --doctor from a Command Prompt for the full report, or send "
                           "velmo-doctor.txt from the folder the program is in.";
  ShowErrorBox("Velmo could not start", text);
}

}  // namespace velmo
