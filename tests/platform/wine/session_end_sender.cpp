// Ends the user's session for the editor's window as Windows does at a logoff: WM_QUERYENDSESSION,
// then WM_ENDSESSION with the query's answer, each sent and waited for. Windows ends the process
// as soon as the window has answered WM_ENDSESSION, so whatever the editor keeps must be on disk
// when this program returns. Prints "query <answer>" and then "ended". With "query" it sends the
// question alone, as a session's end that is forced asks and then ends the process without
// waiting for the end's answer.
//   session_end_sender [query]
// Exit status: 0 when both were answered, 1 when no editor window is there, 2 when it did not
// answer in time.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool queryOnly = argc > 1 && std::strcmp(argv[1], "query") == 0;
  // The class the editor's window registers (platform/win32/gui/win32_window.cpp).
  const HWND window = FindWindowW(L"VelmoWindow", nullptr);
  if (window == nullptr) {
    std::printf("no editor window\n");
    return 1;
  }
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer) == 0) {
    std::printf("the query was not answered\n");
    return 2;
  }
  std::printf("query %d\n", int(answer));
  std::fflush(stdout);
  if (queryOnly) return 0;
  DWORD_PTR ignored = 0;
  // The exit snapshot is written inside the answer: a long film takes a while.
  if (SendMessageTimeoutW(window, WM_ENDSESSION, answer != 0 ? TRUE : FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL, 120000,
                          &ignored) == 0) {
    std::printf("the end was not answered\n");
    return 2;
  }
  std::printf("ended\n");
  return 0;
}
