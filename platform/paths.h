#pragma once
#include <string>

namespace velmo {

// The folder of the running executable, computed once; "." when it cannot be read.
std::string DataFolder();
// DataFolder() and name joined with the platform's separator.
std::string DataFilePath(const std::string& name);
// The system's temporary folder.
std::string TempFolder();
// The platform's path separator ('\\' on Windows, '/' elsewhere).
char PathSeparator();

}  // namespace velmo
