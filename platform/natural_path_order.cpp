#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace velmo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte-wise ASCII lower case: bytes of multi-byte UTF-8 characters pass unchanged, so the order
// never depends on the locale.
unsigned char Lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

bool NaturalPathLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && IsDigit(a[ie])) ++ie;
      while (je < b.size() && IsDigit(b[je])) ++je;
      // Leading zeros say nothing about the number: "007" and "7" are the same frame.
      std::size_t ia = i, jb = j;
      while (ia < ie && a[ia] == '0') ++ia;
      while (jb < je && b[jb] == '0') ++jb;
      const std::size_t la = ie - ia, lb = je - jb;
      if (la != lb) return la < lb;  // compared as text, so runs of any length never overflow
      const int cmp = a.compare(ia, la, b, jb, lb);
      if (cmp != 0) return cmp < 0;
      i = ie;
      j = je;
      continue;
    }
    const unsigned char ca = Lower(a[i]), cb = Lower(b[j]);
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

void SortPathsNatural(std::vector<std::string>& paths) {
  // Stable, so names the order calls equal ("a7", "A007") keep the order they came in.
  std::stable_sort(paths.begin(), paths.end(), NaturalPathLess);
}

}  // namespace velmo
