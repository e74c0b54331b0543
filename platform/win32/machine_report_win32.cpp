// The system and library sections of the start-up report on Windows.
#include <windows.h>

#include <cstdio>

#include "platform/machine_report.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// The system libraries the program needs, then the C++ runtime trio that a build against the
// Microsoft runtime would need (informational: this one links its runtime in).
constexpr const char* kLibraries[] = {"d3d11.dll",  "dxgi.dll",         "d3dcompiler_47.dll", "winmm.dll",
                                      "comdlg32.dll", "vcruntime140.dll", "msvcp140.dll",       "vcruntime140_1.dll"};

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
using SetDpiContextFn = BOOL(WINAPI*)(HANDLE);
using GetDpiForSystemFn = UINT(WINAPI*)();

// Null when the module is not loaded or lacks the export, so callers test the result before
// calling it.
template <typename Fn>
Fn Find(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Per-monitor awareness first, so the system reports its real DPI rather than 96.
void TurnOnDpiAwareness() {
  // Looked up at run time, so the program still starts where user32 has no such export.
  const auto set = Find<SetDpiContextFn>(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
  if (set) static_cast<void>(set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))));  // per monitor v2
}

// The format must take exactly three unsigned longs, and text past 511 characters is cut.
std::string Format(const char* format, unsigned long a, unsigned long b, unsigned long c) {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

// Awareness is switched on before the DPI is read further down; in the other order the scale line
// could show 96 on a scaled display.
std::vector<std::string> DescribeSystem() {
  TurnOnDpiAwareness();
  std::vector<std::string> lines;
  // RtlGetVersion gives the real version, while GetVersionEx answers by what the program's
  // manifest declares. Zero is its success status.
  const auto getVersion = Find<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (getVersion && getVersion(&version) == 0)
    lines.push_back(Format("  windows        %lu.%lu build %lu", version.dwMajorVersion, version.dwMinorVersion,
                           version.dwBuildNumber));
  else
    lines.emplace_back("  windows        (RtlGetVersion unavailable)");

  SYSTEM_INFO info{};
  // The native call names the machine's own processor even when a 32-bit build runs under
  // emulation on x64.
  GetNativeSystemInfo(&info);
  const char* arch = "(other)";
  switch (info.wProcessorArchitecture) {
    case 9: arch = "x64"; break;
    case 12: arch = "ARM64"; break;
    case 0: arch = "x86"; break;
    default: break;
  }
  char text[512];
  std::snprintf(text, sizeof text, "  cpu arch       %s, %lu cores", arch, static_cast<unsigned long>(info.dwNumberOfProcessors));
  lines.emplace_back(text);

  const auto getDpi = Find<GetDpiForSystemFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem");
  // 96 dpi counts as 100%, so 144 gives 144 * 100 / 96 = 150%. Without the export the line reads
  // 100%.
  const unsigned dpi = getDpi ? getDpi() : 96u;
  std::snprintf(text, sizeof text, "  display scale  %u%% (%u dpi)", dpi * 100u / 96u, dpi);
  lines.emplace_back(text);
  return lines;
}

std::vector<std::string> DescribeLibraries() {
  std::vector<std::string> lines;
  for (const char* library : kLibraries) {
    std::string where = "MISSING";
    // Loading goes through the system's own search, so the path printed is that of the copy this
    // process really gets. FreeLibrary then gives back the reference taken here.
    if (HMODULE module = LoadLibraryA(library)) {
      wchar_t path[MAX_PATH * 4] = {};
      const DWORD length = GetModuleFileNameW(module, path, DWORD(sizeof path / sizeof path[0]));
      where = length > 0 ? NarrowToUtf8(std::wstring(path, length)) : std::string("(loaded)");
      FreeLibrary(module);
    }
    char text[512];
    // Names are padded to 20 columns so the paths line up; the longest in the list have 18
    // characters.
    std::snprintf(text, sizeof text, "  %-20s %s", library, where.c_str());
    lines.emplace_back(text);
  }
  lines.emplace_back("  (the vcruntime/msvcp trio is informational - the CRT is linked in)");
  return lines;
}

}  // namespace velmo
