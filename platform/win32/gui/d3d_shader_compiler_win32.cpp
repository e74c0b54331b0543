/*
 * Gets the D3DCompile function out of a DLL loaded at run time, compiles HLSL text with it, and
 * gives back either bytecode that the caller must release or null with the reason in the log.
 */
#include "platform/win32/gui/d3d_shader_compiler.h"

#include <cstring>

namespace velmo {
namespace {

using CompileFn = HRESULT(WINAPI*)(LPCVOID source, SIZE_T size, LPCSTR name, const D3D_SHADER_MACRO* defines,
                                   ID3DInclude* include, LPCSTR entry, LPCSTR target, UINT flags1, UINT flags2,
                                   ID3DBlob** code, ID3DBlob** errors);

// The static keeps a failed lookup as well as a good one, so a missing DLL is not searched for
// again and each later CompileShader call fails at once.
CompileFn Compiler() {
  // Loaded once and kept for the life of the process, as the interface back end uses it too.
  static const CompileFn compile = [] {
    const HMODULE module = LoadLibraryW(L"d3dcompiler_47.dll");
    return module ? reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(module, "D3DCompile")))
                  : nullptr;
  }();
  return compile;
}

}  // namespace

ID3DBlob* CompileShader(const char* source, const char* name, const char* entry, const char* profile,
                        std::string& log) {
  const CompileFn compile = Compiler();
  if (compile == nullptr) {
    log = "d3dcompiler_47.dll or its D3DCompile is missing";
    return nullptr;
  }
  ID3DBlob* code = nullptr;
  ID3DBlob* errors = nullptr;
  const HRESULT hr = compile(source, std::strlen(source), name, nullptr, nullptr, entry, profile, 0, 0, &code, &errors);
  // A successful compile may still carry warnings in `errors`; those are released unread and `log`
  // stays as the caller passed it.
  if (FAILED(hr) || code == nullptr) {
    // The blob's size can count a closing NUL, so a text ending in a newline and a NUL loses both
    // below.
    log = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize())
                 : std::string("(no log)");
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    if (errors) errors->Release();
    if (code) code->Release();
    return nullptr;
  }
  if (errors) errors->Release();
  return code;
}

}  // namespace velmo
