#include "platform/console.h"

#include <cstdio>
#include <windows.h>

namespace velmo {
namespace {
// A standard handle of unknown type was not redirected: point that stream at the console.
bool NotRedirected(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
}
}  // namespace

void AttachParentConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Our log lines are UTF-8 (paths in any script); the console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
  if (NotRedirected(STD_OUTPUT_HANDLE)) (void)std::freopen("CONOUT$", "w", stdout);
  if (NotRedirected(STD_ERROR_HANDLE)) (void)std::freopen("CONOUT$", "w", stderr);
  if (NotRedirected(STD_INPUT_HANDLE)) (void)std::freopen("CONIN$", "r", stdin);
}

}  // namespace velmo
