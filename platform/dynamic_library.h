#pragma once
// Loading plug-in shared libraries and finding their exports.

#include <string>

namespace velmo {

struct DynamicLibrary {
  void* handle = nullptr;
};

// Null handle on failure, with the system's reason in `error`: the error number on Windows,
// the loader's text elsewhere.
DynamicLibrary LoadDynamicLibrary(const std::string& path, std::string* error);
void* FindExport(const DynamicLibrary& library, const char* name);
void UnloadDynamicLibrary(DynamicLibrary& library);
// ".dll" or ".so": the file ending of a plug-in on this platform.
const char* DynamicLibraryExtension();

}  // namespace velmo
