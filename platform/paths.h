#pragma once
#include <string>

namespace velmo {

// The folder of the running executable, computed once; "." when it cannot be read.
std::string DataFolder();
// DataFolder() and name joined with the platform's separator.
std::string DataFilePath(const std::string& name);
// Where the program writes what it keeps for the user. A program folder the user may write (a
// program unpacked or built by the user) keeps everything beside the program, as it always has;
// one installed where the user may not write sends the settings (prefs.ini, keys.ini, dock.ini,
// recent.txt, the brushes) to $XDG_CONFIG_HOME/velmo and the crash-recovery files to
// $XDG_STATE_HOME/velmo (~/.config and ~/.local/state without them) on Linux. Both folders are
// made when missing; computed once.
std::string SettingsFolder();
std::string SettingsFilePath(const std::string& name);
std::string RecoveryFolder();

// The choice behind SettingsFolder and RecoveryFolder, without touching the disk: `xdgConfig`,
// `xdgState` and `home` as the environment gives them (empty when unset). A relative XDG value
// is ignored, as the XDG rules ask; without a home either, the program folder stays.
struct UserFolders {
  std::string settings;
  std::string recovery;
};
UserFolders ChooseUserFolders(const std::string& programFolder, bool programWritable, const std::string& xdgConfig,
                              const std::string& xdgState, const std::string& home);

// The user's own folder for what the program keeps between runs, whichever folder the settings
// and snapshots use: "$XDG_STATE_HOME/velmo" (else "~/.local/state/velmo") on Linux,
// "%LOCALAPPDATA%\Velmo" on Windows. Where the recovery folder cannot hold an exit's snapshot (a
// full disk), the snapshot goes here. Not made by asking; empty when the system names none.
std::string UserStateFolder();
// The Linux choice behind it, from the environment's values (empty when unset).
std::string ChooseUserStateFolder(const std::string& xdgState, const std::string& home);

// The user's desktop folder (where bug-report archives go); DataFolder() when the system names
// none or it does not exist.
std::string DesktopFolder();
// The system's temporary folder.
std::string TempFolder();
// The platform's path separator ('\\' on Windows, '/' elsewhere).
char PathSeparator();

}  // namespace velmo
