// The open and save dialogs on Windows: the common dialogs, in their wide form so that any
// name survives (UTF-8 outside, UTF-16 at the call).

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/file_dialog_backend.h"
#include "platform/file_dialogs.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

// Characters of the file buffer: one path, or a folder and many names for a multi-selection.
constexpr std::size_t kSingleFileChars = 260;
constexpr std::size_t kMultiFileChars = 65536;

// The NUL-separated pieces of a multi-selection, up to the empty piece that ends it.
std::vector<std::string> SplitAtNuls(const std::vector<wchar_t>& buffer) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < buffer.size() && buffer[i] != L'\0') {
    std::size_t end = i;
    while (end < buffer.size() && buffer[end] != L'\0') ++end;
    parts.push_back(NarrowToUtf8(std::wstring(buffer.data() + i, end - i)));
    i = end + 1;
  }
  return parts;
}

}  // namespace

const char* DialogProgramToInstall() { return ""; }

// The common dialogs are modal and run their own message loop on the window's thread.
bool SystemDialogRunsBeside() { return false; }

std::vector<std::string> RunSystemDialog(void* owner, const DialogRequest& request, DialogRun* /*run*/) {
  const bool save = request.kind == DialogKind::kSaveFile;
  const bool many = request.kind == DialogKind::kOpenFiles;
  // The filter text holds NULs; WidenUtf8 converts by length, so they survive.
  const std::wstring filter = WidenUtf8(BuildDialogFilter(request.filters));
  const std::wstring title = WidenUtf8(request.title);
  const std::wstring defaultExtension = WidenUtf8(request.defaultExtension);
  std::vector<wchar_t> file(many ? kMultiFileChars : kSingleFileChars, L'\0');
  if (save) {
    const std::wstring initial = WidenUtf8(request.defaultName);
    if (initial.size() < file.size()) initial.copy(file.data(), initial.size());
  }

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = static_cast<HWND>(owner);
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = save && !defaultExtension.empty() ? defaultExtension.c_str() : nullptr;
  // The working folder never moves under the program's relative paths.
  if (save)
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  else if (many)
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  else
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!chosen) return {};  // cancelled or failed: the user sees no message either way
  file.back() = L'\0';
  if (!many) {
    std::string path = NarrowToUtf8(std::wstring(file.data()));
    if (path.empty()) return {};
    return {path};
  }
  return JoinMultiSelection(SplitAtNuls(file), '\\');
}

bool ShellOpen(const std::string& pathOrAddress) {
  if (pathOrAddress.empty()) return false;
  const std::wstring target = WidenUtf8(pathOrAddress);
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success; the handle is not a real one.
  if (reinterpret_cast<INT_PTR>(result) > 32) return true;
  NoteShellOpenFailure(pathOrAddress, false);
  return false;
}

const char* ShellOpenerToInstall() { return ""; }

}  // namespace velmo
