/*
 * Keeps a process-wide ledger of the files and folders written while a RunWritesScope is alive,
 * and removes only entries that still match it. The Note functions fill the ledger;
 * IsWrittenByThisRun and RemoveOwnInto compare a freshly read identity with it. A file has to
 * match in its whole identity, a folder in device and node alone. A scope must be open before the
 * writes and still open when RemoveOwnOutcome runs, or whatever stands at the path is reported as
 * left.
 */
#include "io/run_writes.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "io/save_fault.h"
#include "platform/own_removal.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo {
namespace {

using NodeKey = std::pair<std::uint64_t, std::uint64_t>;  // device, node

struct Ledger {
  std::mutex mutex;
  int scopes = 0;
  std::map<NodeKey, FileIdentity> files;  // as the run's last write of each left it
  std::map<NodeKey, bool> folders;        // made by this run
};

Ledger& TheLedger() {
  static Ledger ledger;
  return ledger;
}

// Folders are matched by this key alone, because putting entries into a folder alters its times
// without making it another folder.
NodeKey KeyOf(const FileIdentity& id) { return {id.device, id.node}; }

bool Known(const FileIdentity& id) { return id.device != 0 || id.node != 0; }

// Deep enough for any folder a run makes; a deeper one is left, never walked without end.
constexpr int kMaxDepth = 256;

// Works depth first, so a folder is tried only after its contents, and a child that fails or is
// left does not stop its siblings.
void RemoveOwnInto(const std::string& path, OwnRemovalOutcome& out, int depth) {
  FileIdentity id;
  const FileLook look = QueryEntryIdentity(path, id);
  if (look == FileLook::kMissing) return;
  const bool folder = look == FileLook::kFound && IsFolderEntry(path);
  bool ours = false;
  // A look that neither finds the entry nor reports it missing keeps `ours` false, so the entry is
  // left and listed.
  if (look == FileLook::kFound) {
    // The lock ends with this block: the recursion below locks the same mutex, which one thread
    // may not hold twice.
    Ledger& ledger = TheLedger();
    const std::lock_guard<std::mutex> lock(ledger.mutex);
    if (folder) {
      ours = ledger.folders.count(KeyOf(id)) != 0;
    } else {
      const auto it = ledger.files.find(KeyOf(id));
      ours = it != ledger.files.end() && it->second == id;
    }
  }
  if (!ours || depth > kMaxDepth) {
    out.left.push_back(path);
    return;
  }
  errno = 0;
  OwnRemoval removal = OwnRemoval::kFailed;
  if (folder) {
    std::vector<std::string> names;
    // `left` is shared by the whole walk, so only its growth tells about this folder: 2 names
    // before and 3 after mean something inside stayed.
    const std::size_t leftBefore = out.left.size();
    if (ListFolder(path, names))
      for (const std::string& name : names) RemoveOwnInto(path + PathSeparator() + name, out, depth + 1);
    // A folder that keeps something left in it stays, as it must: no failure of its own.
    if (out.left.size() != leftBefore) return;
    // Clears what the children's calls left in errno, so that a failure below is not explained by
    // theirs.
    errno = 0;
    removal = RemoveFolderIfStill(path, id);
  } else {
    removal = RemoveFileIfStill(path, id);
  }
  switch (removal) {
    case OwnRemoval::kRemoved:
    case OwnRemoval::kMissing: return;
    case OwnRemoval::kChanged: out.left.push_back(path); return;
    case OwnRemoval::kFailed: break;
  }
  // Only the first failure is kept; later ones do not overwrite it.
  if (out.outcome.ok()) out.outcome = WriteOutcome{kStatusWriteFailed, SaveFaultOfSystemError(errno != 0 ? errno : EIO, path)};
}

}  // namespace

RunWritesScope::RunWritesScope() {
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  ++ledger.scopes;
}

RunWritesScope::~RunWritesScope() {
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  // With nested scopes the inner end takes the count from 2 to 1 and the notes stay for the outer
  // one.
  if (--ledger.scopes > 0) return;
  ledger.files.clear();
  ledger.folders.clear();
}

void NoteFileWrittenByThisRun(const FileIdentity& placed) {
  if (!Known(placed)) return;
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  if (ledger.scopes > 0) ledger.files[KeyOf(placed)] = placed;
}

void NoteFolderMadeByThisRun(const std::string& path) {
  FileIdentity id;
  if (QueryEntryIdentity(path, id) != FileLook::kFound) return;
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  if (ledger.scopes > 0) ledger.folders[KeyOf(id)] = true;
}

void NoteMovedByThisRun(const FileIdentity& from, const std::string& to) {
  if (!Known(from)) return;
  FileIdentity now;
  // Another device or node at `to` means that something else stands there now, and it must not
  // inherit the note.
  if (QueryEntryIdentity(to, now) != FileLook::kFound || KeyOf(now) != KeyOf(from)) return;
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  const auto it = ledger.files.find(KeyOf(from));
  // Only files need a new note: a folder's key is the same after the move. A file that no longer
  // matched its note before the move is not adopted here.
  if (it != ledger.files.end() && it->second == from) it->second = now;
}

bool IsWrittenByThisRun(const std::string& path) {
  FileIdentity id;
  if (QueryEntryIdentity(path, id) != FileLook::kFound) return false;
  const bool folder = IsFolderEntry(path);
  Ledger& ledger = TheLedger();
  const std::lock_guard<std::mutex> lock(ledger.mutex);
  if (folder) return ledger.folders.count(KeyOf(id)) != 0;
  const auto it = ledger.files.find(KeyOf(id));
  return it != ledger.files.end() && it->second == id;
}

OwnRemovalOutcome RemoveOwnOutcome(const std::string& path) {
  OwnRemovalOutcome out;
  if (path.empty()) {
    out.outcome = WriteOutcome{kStatusInvalid, SaveFault::kOther};
    return out;
  }
  // The open project is changed by its own save alone.
  if (!OpenProjectPath().empty() && IsOpenProject(path)) {
    out.outcome = WriteOutcome{kStatusBadFormat, SaveFault::kOpenProject};
    return out;
  }
  RemoveOwnInto(path, out, 0);
  return out;
}

void TellLeftBehind(const char* prefix, const OwnRemovalOutcome& removal, std::FILE* to) {
  for (const std::string& name : removal.left)
    std::fprintf(to, "%s Left %s: it changed after this run wrote it, so it stays.\n", prefix, name.c_str());
  std::fflush(to);
}

}  // namespace velmo
