/*
 * Loads a DLL from a UTF-8 path, looks up its exports and unloads it, a null handle standing for
 * no library throughout.
 */
#include "platform/dynamic_library.h"

#include <string>
#include <windows.h>

#include "platform/win32/utf8.h"

namespace velmo {

DynamicLibrary LoadDynamicLibrary(const std::string& path, std::string* error) {
  DynamicLibrary lib;
  lib.handle = reinterpret_cast<void*>(LoadLibraryW(WidenUtf8(path).c_str()));
  // The bare error number: the host's line already says which call failed.
  if (!lib.handle && error) *error = std::to_string(GetLastError());
  return lib;
}

void* FindExport(const DynamicLibrary& library, const char* name) {
  if (!library.handle) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library.handle), name));
}

void UnloadDynamicLibrary(DynamicLibrary& library) {
  if (library.handle) FreeLibrary(static_cast<HMODULE>(library.handle));
  // Cleared so that a second unload does nothing and a later FindExport returns null instead of
  // using a released module.
  library.handle = nullptr;
}

const char* DynamicLibraryExtension() { return ".dll"; }

}  // namespace velmo
