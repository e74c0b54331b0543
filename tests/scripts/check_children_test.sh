#!/usr/bin/env bash
# The children check catches a program started outside the places that tie a child to the editor,
# one of each kind (fork, spawn, exec, through a shell, Win32), and passes look-alikes: comments,
# strings, members and names that only end like one.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-children"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/editor" "$tree/platform/posix" "$tree/tests"

cat > "$tree/editor/planted.cpp" <<'CPP'
void Planted(char* const* argv) {
  pid_t a = fork();
  posix_spawnp(&a, argv[0], nullptr, nullptr, argv, environ);
  ::execvp(argv[0], argv);
  std::system("ffmpeg -version");
  FILE* b = popen("ls", "r");
  CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ShellExecuteW(nullptr, L"open", L"x", nullptr, nullptr, SW_SHOW);
}
CPP
cat > "$tree/editor/clean.cpp" <<'CPP'
// fork() in a comment starts nothing, nor does std::system("x") here.
/* posix_spawn(&pid, ...) */
void Clean(Editor& ed) {
  ed.fork();
  Cel* fork = ed.CelForDrawing();
  const char* text = "execvp(argv[0], argv)";
  std::error_code code = std::make_error_code(std::errc::io_error);
  catch (const std::system_error&) {}
  auto child = StartProcess({"zenity"}, {});
}
CPP
cp "$tree/editor/planted.cpp" "$tree/tests/planted_test.cpp"          # tests are not the program
cp "$tree/editor/planted.cpp" "$tree/platform/posix/process_posix.cpp"  # the place allowed

out=$(python3 "$check" "$tree")
rc=$?
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
[ "$rc" = 1 ] || fail "the check passed a tree with planted children (exit $rc)"
for line in 2 3 4 5 6 7 8; do
  grep -q "^editor/planted.cpp:$line: " <<< "$out" || fail "the start on line $line of planted.cpp was not caught"
done
! grep -q "clean.cpp" <<< "$out" || fail "a look-alike in clean.cpp was reported"
! grep -q "^tests/\|process_posix" <<< "$out" || fail "a test or the allowed place was reported"
rm "$tree/editor/planted.cpp"
python3 "$check" "$tree" > /dev/null || fail "the check failed a tree without planted children"
python3 "$check" || fail "the program starts a child outside the allowed places"
echo "the children check catches each kind and passes the look-alikes"
