#pragma once
// The HLSL compiler, d3dcompiler_47.dll, loaded when first needed: a system without it fails
// to start the renderer with a message instead of failing to start the program.

#include <windows.h>

#include <d3dcommon.h>

#include <string>

namespace velmo {

// Compiles `source` for `entry` and `profile`; null with `log` filled on failure (the
// compiler's own text, or why the compiler is missing).
ID3DBlob* CompileShader(const char* source, const char* name, const char* entry, const char* profile,
                        std::string& log);

}  // namespace velmo
