#pragma once
#include <string>

namespace velmo {

// The folder of the running executable, computed once; "." when it cannot be read.
std::string DataFolder();
// DataFolder() and name joined with the platform's separator.
std::string DataFilePath(const std::string& name);
// The user's desktop folder (where bug-report archives go); DataFolder() when the system names
// none or it does not exist.
std::string DesktopFolder();
// The system's temporary folder.
std::string TempFolder();
// The platform's path separator ('\\' on Windows, '/' elsewhere).
char PathSeparator();

}  // namespace velmo
