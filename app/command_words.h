#pragma once
// A bridge command or hand step cut at its blanks: "key ctrl z" -> {"key", "ctrl", "z"}.

#include <string>
#include <vector>

namespace velmo {

inline std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace velmo
