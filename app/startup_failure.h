#pragma once

namespace velmo {

// The one message box of a failed start: "[app] what: detail" on standard error, then a modal
// error box titled "Velmo could not start" where the platform has one. The caller returns 1.
void ReportStartupFailure(const char* what, const char* detail);

}  // namespace velmo
