#!/usr/bin/env bash
# The writers check catches a writer planted outside the door, one of each kind (opening, removing,
# renaming, making a folder, and a dropped outcome with no reason on its line), and a read that
# keeps Windows from removing the file, and passes the sharing reads, the comments, the reasoned
# drops and the door's own calls that look like them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-writers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/editor" "$tree/io" "$tree/assets" "$tree/tests"

cat > "$tree/editor/planted.cpp" <<'CPP'
void Planted(const std::string& p, const char* mode) {
  std::FILE* a = std::fopen(p.c_str(), "wb");
  std::FILE* b = OpenFile(p, "ab");
  std::FILE* c = OpenFile(p, mode);
  std::ofstream d(p, std::ios::binary);
  int e = ::open(p.c_str(),
                 O_WRONLY | O_CREAT, 0644);
  HANDLE f = CreateFileW(L"x", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::string t;
  std::FILE* g = CreateTemporaryBeside(p, t);
  bool h = PutTemporaryInPlace(t, p);
  fs::copy_file(p, p + ".copy");
}
CPP
cat > "$tree/io/clean.cpp" <<'CPP'
// OpenFile(p, "wb") in a comment is not a write, nor is std::ofstream here.
/* std::fopen(p, "w") */
void Clean(const std::string& p) {
  std::FILE* a = OpenFileToRead(p);
  ReadOnlyFile b;
  const bool opened = b.Open(p);
  const WriteOutcome out = WriteWholeFile(p, "text");
}
CPP
# A read that does not share deletion keeps Windows from removing or renaming the file while it
# is open (a snapshot discarded under a cancelled restore's worker): it goes through the sharing
# door. A read mode is still no write: each is reported as a read alone.
cat > "$tree/editor/planted_reads.cpp" <<'CPP'
void PlantedReads(const std::string& p) {
  std::FILE* a = OpenFile(p, "rb");
  std::FILE* b = std::fopen(p.c_str(), "r");
  std::ifstream c(p, std::ios::binary);
  int d = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  HANDLE e = CreateFileW(L"x", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::FILE* f = _wfsopen(L"x", L"rb", _SH_DENYNO);
  std::FILE* g = _wfopen(L"x", L"rb");
  std::FILE* h = OpenFile(p,
                          "rt");
}
CPP
cat > "$tree/editor/clean_reads.cpp" <<'CPP'
// OpenFile(p, "rb") and std::ifstream in a comment are nothing.
void CleanReads(const std::string& p, Pdf& pdf, Tool& t) {
  std::FILE* a = OpenFileToRead(p);
  HANDLE b = CreateFileW(L"x", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  HANDLE c = CreateFileW(L"x", FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  t.open(p.c_str(), 3);
  pdf.open(1);
}
CPP
# Inside platform/ a POSIX read never stands in an unlink's way; a Windows one that shares no
# deletion does, unless its place is exempt with a reason.
mkdir -p "$tree/platform/win32" "$tree/platform/posix"
cat > "$tree/platform/win32/planted_read_win32.cpp" <<'CPP'
void PlantedWin32(const std::wstring& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::FILE* f = _wfopen(p.c_str(), L"rb");
}
CPP
cat > "$tree/platform/win32/file_lock_win32.cpp" <<'CPP'
void Lock(const std::wstring& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}
CPP
cat > "$tree/platform/posix/clean_read_posix.cpp" <<'CPP'
void CleanPosix(const std::string& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
}
CPP
cat > "$tree/editor/planted_moves.cpp" <<'CPP'
void PlantedMoves(const std::string& p, std::vector<int>& v) {
  std::error_code ec;
  fs::remove(p, ec);
  std::filesystem::remove_all(p, ec);
  fs::rename(p, p + ".old", ec);
  fs::create_directories(p, ec);
  std::remove(p.c_str());
  std::rename(p.c_str(), "x");
  ::unlink(p.c_str());
  ::rmdir(p.c_str());
  ::mkdir(p.c_str(), 0700);
  DeleteFileW(L"x");
  MoveFileExW(L"x", L"y", 0);
  CreateDirectoryW(L"x", nullptr);
  static_cast<void>(RemoveFileOutcome(p));
  static_cast<void>(WriteWholeFile(p,
                                   "x"));
  static_cast<void>(RenameOutcome(p, p + "x"));  //
  static_cast<void>(MakeFoldersOutcome(p));  /* a block comment is no reason on the line */
}
CPP
cat > "$tree/editor/clean_moves.cpp" <<'CPP'
// fs::remove(p) and static_cast<void>(RemoveFileOutcome(p)) in a comment are nothing.
void CleanMoves(const std::string& p, std::vector<int>& v, Doc& doc, Lib& list) {
  v.erase(std::remove(v.begin(), v.end(), 3), v.end());
  static_cast<void>(RemoveFileOutcome(p));  // scratch only: the next run's name differs
  static_cast<void>(WriteWholeFile(p,
                                   "x"));  // a reason on the statement's last line
  static_cast<void>(RemoveSwatch(doc, 1));
  list.remove(3);
  const WriteOutcome gone = RemoveTreeOutcome(p);
}
CPP
# Every form of throwing an outcome away counts, not only static_cast<void>.
cat > "$tree/editor/planted_drops.cpp" <<'CPP'
void PlantedDrops(const std::string& p) {
  (void)ReplaceFileContents(p, "x");
  ( void ) RemoveFileOutcome(p);
  if (p.empty()) (void)WriteWholeFile(p,
                                      "x");
  std::ignore = RenameOutcome(p, p + "x");
  [[maybe_unused]] const WriteOutcome kept = MakeFoldersOutcome(p);
  [[maybe_unused]] auto moved{RenameOutcome(p, p + "y")};
}
CPP
cat > "$tree/editor/clean_drops.cpp" <<'CPP'
int Count(void);
void (*hook)(void) = nullptr;
void CleanDrops(const std::string& p, [[maybe_unused]] int unused) {
  (void)ReplaceFileContents(p, "x");  // a side note: the next write tries again
  std::ignore = RemoveFileOutcome(p);  // scratch only: the next run's name differs
  [[maybe_unused]] const WriteOutcome kept = MakeFoldersOutcome(p);  // checked by the assert below
  (void)unused;
  (void)Count();
  [[maybe_unused]] const int n = Count();
}
void Later([[maybe_unused]] const std::string& q) { WriteOutcome o = WriteWholeFile(q, "y"); }
CPP
# A bare call of a function whose result tells a write's fate, where the compiler's attribute does
# not reach: in a macro's body, or taken as a value.
cat > "$tree/editor/planted_bare.cpp" <<'CPP'
#define CLEAN_UP(p) RemoveFile(p)
#define SWEEP RemoveTree(folder);
void PlantedBare(const std::string& p, Autosaver& saver, const RecoverySnapshot& s) {
  RemoveFile(p);  // a comment is no use to a bare call
  if (p.empty()) MakeFolder(p);
  else velmo::RenamePath(p, p + "x");
  saver.ClearPending();
  Autosaver::DropSnapshot(s);
  bool (*remover)(const std::string&) = &RemoveFile;
  auto mover = ReplaceFileWith;
}
CPP
cat > "$tree/editor/clean_bare.cpp" <<'CPP'
bool RemoveFile(const std::string& path);
bool CleanBare(const std::string& p) {
  if (!RemoveFile(p)) Tell(p);
  const bool made = MakeFolder(p);
  static_cast<void>(RemoveTree(p));  // scratch only: the next run's name differs
  Keymap::DropSnapshot();
  Log("RemoveFile(p) failed");
  return RenamePath(p, p + "x");
}
CPP
# A header of the platform's or the door's declares each of them [[nodiscard]] (or returns a type
# that is).
cat > "$tree/io/declared.h" <<'CPP'
bool RemoveFile(const std::string& path);
[[nodiscard]] bool MakeFolder(const std::string& path);
WriteOutcome RemoveFileOutcome(const std::string& path);
CPP

# The door may remove and rename as it likes, but its own drops need their reasons too.
cat > "$tree/io/file_moves.cpp" <<'CPP'
void Door(const std::string& p) {
  ::unlink(p.c_str());
  static_cast<void>(RemoveTree(p));
  static_cast<void>(RemoveTree(p));  // a sweep: what stays is swept next time
}
CPP
# A console mode takes away what it wrote through the run's record alone: any other removal there
# is a cleanup around the identity check.
mkdir -p "$tree/harness" "$tree/app"
cat > "$tree/harness/planted_cleanup.cpp" <<'CPP'
void PlantedCleanup(const std::string& p) {
  const WriteOutcome a = RemoveTreeOutcome(p);
  const WriteOutcome b = RemoveFileOutcome(p);
  if (!RemoveTree(p)) return;
  RemoveFile(p);
}
CPP
cat > "$tree/app/seed_mode.cpp" <<'CPP'
void SeedCleanup(const std::string& p) {
  const WriteOutcome gone = RemoveTreeOutcome(p);
}
CPP
cat > "$tree/harness/clean_cleanup.cpp" <<'CPP'
// RemoveTreeOutcome(p) in a comment is nothing.
void CleanCleanup(const std::string& p) {
  const OwnRemovalOutcome gone = RemoveOwnOutcome(p);
}
CPP
# An archive goes through the writer that reads it back; the raw writer is named only by the two.
cat > "$tree/assets/planted_archive.cpp" <<'CPP'
// A ZipWriter in a comment is nothing.
Status Pack(const std::string& p) {
  ZipWriter zip;
  CheckedArchiveWriter checked;
}
CPP
echo 'class ZipWriter;' > "$tree/io/checked_archive_writer.h"
# Tests may write their fixtures as they like: the check reads the program's folders only.
echo 'void T() { std::FILE* f = std::fopen("x", "wb"); }' > "$tree/tests/fixture.cpp"

out=$(python3 "$check" "$tree")
rc=$?
echo "$out"
[ "$rc" -eq 1 ] || { echo "FAIL: the planted writers were not caught (exit $rc)"; exit 1; }
for line in 2 3 4 5 6 8 10 11 12; do
  grep -q "^editor/planted.cpp:$line: " <<< "$out" || { echo "FAIL: editor/planted.cpp:$line was not reported"; exit 1; }
done
n=$(grep -c '^editor/planted.cpp:' <<< "$out")
[ "$n" -eq 9 ] || { echo "FAIL: $n findings in the planted file, not 9"; exit 1; }
for line in 3 4 5 6 7 8 9 10 11 12 13 14 15 16 18 19; do
  grep -q "^editor/planted_moves.cpp:$line: " <<< "$out" || { echo "FAIL: editor/planted_moves.cpp:$line was not reported"; exit 1; }
done
n=$(grep -c '^editor/planted_moves.cpp:' <<< "$out")
[ "$n" -eq 16 ] || { echo "FAIL: $n findings in the planted moves, not 16"; exit 1; }
grep -q '^editor/planted_moves.cpp:15: the outcome of RemoveFileOutcome dropped' <<< "$out" || { echo "FAIL: the drop is not named"; exit 1; }
grep -q '^io/file_moves.cpp:3: the outcome of RemoveTree dropped' <<< "$out" || { echo "FAIL: the door's own unreasoned drop was not reported"; exit 1; }
n=$(grep -c '^io/file_moves.cpp:' <<< "$out")
[ "$n" -eq 1 ] || { echo "FAIL: $n findings in the door, not 1"; exit 1; }
for line in 2 3 4 6 7 8; do
  grep -q "^editor/planted_drops.cpp:$line: the outcome of " <<< "$out" || { echo "FAIL: the drop at editor/planted_drops.cpp:$line was not reported"; exit 1; }
done
n=$(grep -c '^editor/planted_drops.cpp:' <<< "$out")
[ "$n" -eq 6 ] || { echo "FAIL: $n findings in the planted drops, not 6"; exit 1; }
for line in 2 3 4 5; do
  grep -q "^harness/planted_cleanup.cpp:$line: .* in a console mode's cleanup" <<< "$out" || { echo "FAIL: the cleanup at harness/planted_cleanup.cpp:$line was not reported"; exit 1; }
done
grep -q "^app/seed_mode.cpp:2: RemoveTreeOutcome in a console mode's cleanup" <<< "$out" || { echo "FAIL: the seed's cleanup around the record was not reported"; exit 1; }
grep -q 'clean_cleanup.cpp' <<< "$out" && { echo "FAIL: a cleanup through the record was reported"; exit 1; }
for line in 1 2 4 5 6 7 8 9 10; do
  grep -q "^editor/planted_bare.cpp:$line: " <<< "$out" || { echo "FAIL: the bare call at editor/planted_bare.cpp:$line was not reported"; exit 1; }
done
n=$(grep -c '^editor/planted_bare.cpp:' <<< "$out")
[ "$n" -eq 9 ] || { echo "FAIL: $n findings in the planted bare calls, not 9"; exit 1; }
grep -q '^io/declared.h:1: RemoveFile declared without \[\[nodiscard\]\]' <<< "$out" || { echo "FAIL: a declaration without [[nodiscard]] was not reported"; exit 1; }
n=$(grep -c '^io/declared.h:' <<< "$out")
[ "$n" -eq 1 ] || { echo "FAIL: $n findings in the declarations, not 1"; exit 1; }
for line in 2 3 4 5 6 7 8 9; do
  grep -q "^editor/planted_reads.cpp:$line: a read that keeps the file from deletion" <<< "$out" || { echo "FAIL: the read at editor/planted_reads.cpp:$line was not reported"; exit 1; }
done
n=$(grep -c '^editor/planted_reads.cpp:' <<< "$out")
[ "$n" -eq 8 ] || { echo "FAIL: $n findings in the planted reads, not 8 (a read mode taken for a write?)"; exit 1; }
for line in 2 3; do
  grep -q "^platform/win32/planted_read_win32.cpp:$line: a read that keeps the file from deletion" <<< "$out" || { echo "FAIL: the Windows read at line $line was not reported"; exit 1; }
done
grep -q 'clean_reads.cpp\|clean_read_posix.cpp\|file_lock_win32.cpp' <<< "$out" && { echo "FAIL: a sharing read, a POSIX read or an exempt lock was reported"; exit 1; }
grep -q 'clean.cpp\|clean_moves.cpp\|clean_drops.cpp\|clean_bare.cpp\|fixture.cpp' <<< "$out" && { echo "FAIL: a read, a comment, a reasoned drop or a test was reported"; exit 1; }
grep -q '^assets/planted_archive.cpp:3: an archive written around its read-back' <<< "$out" || { echo "FAIL: a raw archive writer was not reported"; exit 1; }
n=$(grep -c '^assets/planted_archive.cpp:\|^io/checked_archive_writer.h:' <<< "$out")
[ "$n" -eq 1 ] || { echo "FAIL: $n findings of the raw archive writer, not 1"; exit 1; }

# The tree as it is: nothing writes around the door.
python3 "$check" || { echo "FAIL: the program writes around the door"; exit 1; }
