#include "ui/ellipsize_text.h"

#include <imgui.h>


namespace velmo {

std::string EllipsizeText(const char* text, float width) {
  if (text == nullptr) return {};
  if (ImGui::CalcTextSize(text).x <= width) return text;
  std::string s(text);
  while (!s.empty()) {
    unsigned char c = 0;
    do {  // one whole character off the end: its continuation bytes, then its lead byte
      c = static_cast<unsigned char>(s.back());
      s.pop_back();
    } while (!s.empty() && (c & 0xC0u) == 0x80u);
    if (ImGui::CalcTextSize((s + "...").c_str()).x <= width) break;
  }
  return s + "...";
}

}  // namespace velmo
