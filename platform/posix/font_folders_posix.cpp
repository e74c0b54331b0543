/*
 * Lists folders to look in for fonts: fixed system ones first, then the user's own, built from the
 * environment. None is checked for existence.
 */
#include "platform/font_folders.h"

#include <cstdlib>

namespace velmo {

std::vector<std::string> SystemFontFolders() {
  std::vector<std::string> folders = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",    "/usr/share/fonts/TTF",
      "/usr/share/fonts/truetype",        "/usr/local/share/fonts",     "/usr/share/fonts",
      "/Library/Fonts",                   "/System/Library/Fonts/Supplemental",
  };
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // An empty XDG_DATA_HOME counts as unset: with HOME=/home/a the folder is then
  // /home/a/.local/share/fonts.
  if (dataHome != nullptr && dataHome[0] != '\0')
    folders.push_back(std::string(dataHome) + "/fonts");
  else if (home != nullptr && home[0] != '\0')
    folders.push_back(std::string(home) + "/.local/share/fonts");
  if (home != nullptr && home[0] != '\0') folders.push_back(std::string(home) + "/.fonts");
  return folders;
}

}  // namespace velmo
