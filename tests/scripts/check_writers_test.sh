#!/usr/bin/env bash
# The writers check catches a writer planted outside the door, one of each kind (opening, removing,
# renaming, making a folder, and a dropped outcome with no reason on its line), and passes the
# reads, the comments, the reasoned drops and the door's own calls that look like them.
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
  std::FILE* a = OpenFile(p, "rb");
  std::FILE* b = std::fopen(p.c_str(), "r");
  const WriteOutcome out = WriteWholeFile(p, "text");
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
# The door may remove and rename as it likes, but its own drops need their reasons too.
cat > "$tree/io/file_moves.cpp" <<'CPP'
void Door(const std::string& p) {
  ::unlink(p.c_str());
  static_cast<void>(RemoveTree(p));
  static_cast<void>(RemoveTree(p));  // a sweep: what stays is swept next time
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
grep -q '^assets/planted_archive.cpp:3: an archive written around its read-back' <<< "$out" || { echo "FAIL: a raw archive writer was not reported"; exit 1; }
n=$(grep -c '^assets/planted_archive.cpp:\|^io/checked_archive_writer.h:' <<< "$out")
[ "$n" -eq 1 ] || { echo "FAIL: $n findings of the raw archive writer, not 1"; exit 1; }
grep -q 'clean.cpp\|clean_moves.cpp\|clean_drops.cpp\|fixture.cpp' <<< "$out" && { echo "FAIL: a read, a comment, a reasoned drop or a test was reported"; exit 1; }

# The tree as it is: nothing writes around the door.
python3 "$check" || { echo "FAIL: the program writes around the door"; exit 1; }
