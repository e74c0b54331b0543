#pragma once
#include <string>

namespace velmo {
// UTF-8 to the UTF-16 the wide Win32 calls take, and back.
std::wstring WidenUtf8(const std::string& s);
std::string NarrowToUtf8(const std::wstring& s);
}  // namespace velmo
