#!/usr/bin/env bash
# The writers check catches a writer planted outside the door, one of each kind, and passes the
# reads, the comments and the door's own calls that look like them.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-writers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/editor" "$tree/io" "$tree/tests"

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
grep -q 'clean.cpp\|fixture.cpp' <<< "$out" && { echo "FAIL: a read, a comment or a test was reported"; exit 1; }

# The tree as it is: nothing writes around the door.
python3 "$check" || { echo "FAIL: the program writes around the door"; exit 1; }
