#include "platform/message_box.h"

#include <windows.h>

namespace velmo {

void ShowErrorBox(const std::string& caption, const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace velmo
