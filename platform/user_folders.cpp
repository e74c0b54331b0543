/*
 * Picks the settings and recovery folders purely from the values passed in, reading neither the
 * environment nor the disk.
 */
#include "platform/paths.h"

namespace velmo {
namespace {

// "<xdg>/velmo" for an absolute XDG value, else "<home>/<fallback>/velmo"; empty without either.
std::string XdgFolder(const std::string& xdg, const std::string& home, const char* fallback) {
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/velmo";
  // An empty home would otherwise give a path at the root, such as "/.config/velmo".
  if (home.empty()) return {};
  return home + "/" + fallback + "/velmo";
}

}  // namespace

std::string ChooseUserStateFolder(const std::string& xdgState, const std::string& home) {
  return XdgFolder(xdgState, home, ".local/state");
}

UserFolders ChooseUserFolders(const std::string& programFolder, bool programWritable, const std::string& xdgConfig,
                              const std::string& xdgState, const std::string& home) {
  UserFolders out{programFolder, programFolder};
  if (programWritable) return out;
  // Each folder falls back alone: with xdgConfig "/c" and both xdgState and home empty, settings
  // becomes "/c/velmo" while recovery stays programFolder.
  if (std::string f = XdgFolder(xdgConfig, home, ".config"); !f.empty()) out.settings = std::move(f);
  if (std::string f = ChooseUserStateFolder(xdgState, home); !f.empty()) out.recovery = std::move(f);
  return out;
}

}  // namespace velmo
