#include "platform/file_ops.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <utility>
#include <windows.h>

#include "platform/file_identity.h"
#include "platform/held_temporaries.h"
#include "platform/own_removal.h"
#include "platform/path_ops.h"
#include "platform/placement_wait_notice.h"
#include "platform/temporary_fault_targets.h"
#include "platform/win32/errno_of.h"
#include "platform/win32/utf8.h"

namespace velmo {
namespace {

std::atomic<int> g_fault{int(TemporaryFault::kNone)};

// Each temporary keeps a handle of its own, open for reading and shared with no one who would
// delete or move it, until it is put in place or discarded (held_temporaries.h): it outlives the
// stream's close, and lets a child process write the file by name meanwhile.
void Hold(const std::string& path) {
  HANDLE h = CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) HoldTemporary(path, reinterpret_cast<std::intptr_t>(h));
}

// True when a handle was held (and is now closed).
bool LetGo(const std::string& path) {
  std::intptr_t held = 0;
  if (!TakeHeldTemporary(path, held)) return false;
  CloseHandle(reinterpret_cast<HANDLE>(held));
  return true;
}

std::uint64_t NextToken() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  std::uint64_t x = std::uint64_t(now.QuadPart) ^ (std::uint64_t(GetCurrentProcessId()) << 40) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  // splitmix64: neighbouring seeds give unrelated tokens.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

bool FlushAndClose(std::FILE* f) {
  if (!f) return false;
  int error = 0;
  if (std::fflush(f) != 0) error = errno;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if ((h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) && error == 0) error = EIO;
  if (std::fclose(f) != 0 && error == 0) error = errno;
  if (error != 0) errno = error;  // the first failure is the cause; a later one only follows it
  return error == 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  // Decided here, as on every system, not left to the move: not every implementation of the
  // move refuses a read-only file.
  if (const int refusal = FileReplaceRefusal(to); refusal != 0) {
    errno = refusal;
    return false;
  }
  if (MoveFileExW(WidenUtf8(from).c_str(), WidenUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
    return true;
  errno = ErrnoOfSystemError(GetLastError());  // the caller words it by what stands on the way
  return false;
}

int FileReplaceRefusal(const std::string& target) {
  const DWORD attributes = GetFileAttributesW(WidenUtf8(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // the move itself will say what it meets
  // A folder's read-only mark means something else (a customised folder), and no file is replaced there.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(WidenUtf8(path).c_str(), WidenUtf8(mode).c_str());
}

bool FileSize(std::FILE* f, std::uint64_t& bytes) {
  if (!f) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  LARGE_INTEGER size{};
  if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &size) || size.QuadPart < 0) return false;
  bytes = std::uint64_t(size.QuadPart);
  return true;
}

bool FilePosition(std::FILE* f, std::uint64_t& at) {
  const __int64 here = f ? _ftelli64(f) : -1;
  if (here < 0) return false;
  at = std::uint64_t(here);
  return true;
}

bool SkipForward(std::FILE* f, std::uint64_t bytes) {
  if (!f || bytes > std::uint64_t(INT64_MAX)) {
    errno = EINVAL;
    return false;
  }
  return _fseeki64(f, static_cast<__int64>(bytes), SEEK_CUR) == 0;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& path, bool text,
                                 const TemporaryNaming& naming) {
  if (temporary_fault::Hits(target) && TemporaryFault(g_fault.load()) == TemporaryFault::kCannotCreate) {
    errno = EACCES;
    return nullptr;
  }
  const std::size_t cut = target.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  const std::string targetName = FileNameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = folder + TemporaryNameFor(targetName, NextToken(), naming);
    // CREATE_NEW never opens an existing file or link. Shared for reading only: while this writer
    // has it open, a sweep cannot delete it.
    HANDLE h = CreateFileW(WidenUtf8(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = ErrnoOfSystemError(error);
      return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), text ? _O_TEXT : _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      DeleteFileW(WidenUtf8(candidate).c_str());
      errno = EIO;
      return nullptr;
    }
    std::FILE* f = _fdopen(fd, text ? "w" : "wb");
    if (!f) {
      _close(fd);
      DeleteFileW(WidenUtf8(candidate).c_str());
      errno = EIO;
      return nullptr;
    }
    Hold(candidate);
    path = candidate;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

bool PutTemporaryInPlace(const std::string& temporary, const std::string& target, FileIdentity* placed) {
  // The held handle does not share deletion, and a move needs it.
  const PlacementGate gate(target);
  const bool held = LetGo(temporary);
  if (ReplaceFileWith(temporary, target)) {
    // Looked at by name, still inside the gate another writer of the target waits at.
    if (placed && QueryFileIdentity(target, *placed) != FileLook::kFound) *placed = FileIdentity{};
    return true;
  }
  const int error = errno;  // ReplaceFileWith's own reason: a refusal sets no system error
  if (held) Hold(temporary);
  errno = error;
  return false;
}

// A writer lets go of its temporary just before the move (the move needs the deletion its handle
// does not share), and in that moment another writer's sweep would take the temporary for one a
// killed writer left: the sweep waits at the same gate as the move. One named mutex per target,
// across processes; the thread that holds it may take it again (a save holding the gate from its
// check through its move puts the temporary in place), as a Windows mutex counts its owner's waits.
PlacementGate::PlacementGate(const std::string& target) {
  std::wstring wide = WidenUtf8(target);
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(wide.c_str(), DWORD(sizeof full / sizeof full[0]), full, nullptr);
  if (n > 0 && n < sizeof full / sizeof full[0]) wide.assign(full, n);
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the path, case folded as NTFS compares
  for (wchar_t c : wide) {
    hash ^= std::uint64_t(std::towlower(c));
    hash *= 0x100000001b3ull;
  }
  wchar_t name[64];
  swprintf(name, sizeof name / sizeof name[0], L"Local\\velmo-put-%016llx", static_cast<unsigned long long>(hash));
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return;
  DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_TIMEOUT) {
    NoticePlacementWait();
    waited = WaitForSingleObject(mutex, 10000);
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

PlacementGate::~PlacementGate() {
  if (handle_ == kNone) return;
  ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void DiscardTemporary(const std::string& temporary) {
  // While the writer's handle is held no one can put a file at the name (a move over it needs the
  // deletion the handle does not share): the file is the writer's own as it is let go, and only
  // that file is removed.
  FileIdentity mine;
  const bool known = QueryEntryIdentity(temporary, mine) == FileLook::kFound;
  static_cast<void>(LetGo(temporary));
  if (known) static_cast<void>(RemoveFileIfStill(temporary, mine));  // what is not the writer's own stays, and a gone one is gone
  else DeleteFileW(WidenUtf8(temporary).c_str());
}

void LetGoOfTemporary(const std::string& temporary) { static_cast<void>(LetGo(temporary)); }

bool RemoveTemporaryUnlessHeld(const std::string& path, const std::string& target) {
  // A temporary a writer still holds refuses to be deleted (its handles share no deletion); one
  // let go for its move is behind the gate.
  const PlacementGate gate(target);
  return QueryPath(path) == PathKind::kFile && DeleteFileW(WidenUtf8(path).c_str());
}

int RemoveStaleTemporariesBeside(const std::string& target, const std::string& extension) {
  int removed = 0;
  // A temporary a writer still holds refuses to be deleted (its handles share no deletion); one
  // let go for its move is behind the gate.
  const PlacementGate gate(target);
  for (const std::string& path : TemporariesBeside(target, extension))
    if (QueryPath(path) == PathKind::kFile && DeleteFileW(WidenUtf8(path).c_str())) ++removed;
  return removed;
}

bool SetTemporaryFaultForTests(TemporaryFault fault) { return SetTemporaryFaultForTests(fault, {}); }

bool SetTemporaryFaultForTests(TemporaryFault fault, const std::vector<std::string>& onlyTargets) {
  // A full disk cannot be stood in for here: there is no device that refuses every write.
  if (fault == TemporaryFault::kDiskFull) return false;
  temporary_fault::SetTargets(onlyTargets);
  g_fault.store(int(fault));
  return true;
}

}  // namespace velmo
