#include "platform/message_box.h"

#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

// The texts are UTF-8 (they may hold a project path in any script): shown through the wide call.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  MessageBoxW(nullptr, WidenUtf8(text).c_str(), WidenUtf8(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace velmo
