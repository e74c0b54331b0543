/*
 * Turns extension lists into wildcard patterns and packs them into NUL-separated filter text.
 */
#include <string>
#include <vector>

#include "platform/file_dialog_backend.h"
#include "platform/file_dialogs.h"

namespace velmo {

std::string FilterPattern(const std::string& extension) {
  return extension.find('.') == std::string::npos ? "*." + extension : extension;
}

std::string BuildDialogFilter(const std::vector<DialogFilter>& filters) {
  std::string out;
  for (const DialogFilter& f : filters) {
    std::string patterns;
    for (const std::string& ext : f.extensions) {
      if (!patterns.empty()) patterns += ';';
      patterns += FilterPattern(ext);
    }
    if (patterns.empty()) patterns = "*.*";
    out += f.name + " (" + patterns + ")";
    // Appended as a char, since the literal "\0" would count as an empty string and add nothing.
    out += '\0';
    out += patterns;
    out += '\0';
  }
  out += '\0';
  return out;
}

}  // namespace velmo
