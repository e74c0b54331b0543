/*
 * Loads shared objects with dlopen, finds their symbols and closes them. A null handle stands for
 * no library, and both lookup and unloading accept it.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace velmo {

DynamicLibrary LoadDynamicLibrary(const std::string& path, std::string* error) {
  DynamicLibrary lib;
  lib.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle && error) {
    // dlerror clears its message as it returns it, so one call's result is kept.
    const char* why = ::dlerror();
    *error = why ? why : "dlopen failed";
  }
  return lib;
}

void* FindExport(const DynamicLibrary& library, const char* name) {
  return library.handle ? ::dlsym(library.handle, name) : nullptr;
}

void UnloadDynamicLibrary(DynamicLibrary& library) {
  if (library.handle) ::dlclose(library.handle);
  library.handle = nullptr;
}

const char* DynamicLibraryExtension() { return ".so"; }

}  // namespace velmo
