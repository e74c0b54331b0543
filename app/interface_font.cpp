/*
 * Builds the list of font paths to try without checking that the files exist, skipping empty
 * folder names and adding a separator only where a folder lacks one.
 */
#include "app/interface_font.h"

#include "platform/paths.h"

namespace velmo {

std::vector<std::string> InterfaceFontPaths(const std::vector<std::string>& folders) {
  std::vector<std::string> paths;
  for (const char* name : kInterfaceFontNames) {
    for (const std::string& folder : folders) {
      if (folder.empty()) continue;
      std::string path = folder;
      if (path.back() != '/' && path.back() != '\\') path += PathSeparator();
      path += name;
      if (path.size() <= kMaxInterfaceFontPath) paths.push_back(std::move(path));
    }
  }
  return paths;
}

}  // namespace velmo
