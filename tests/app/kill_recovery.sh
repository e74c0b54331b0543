#!/usr/bin/env bash
# The editor killed outright while it holds unsaved work: the autosave's recovery files survive
# whole, and the next start offers them. Runs a copy of the program in a folder of its own (the
# data folder is the program's folder), draws a stroke with the X test extension, waits for the
# autosave, then kills the process with SIGKILL.
set -euo pipefail
exe=$1
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 0; }
work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cp "$exe" "$work/velmo"
printf '[prefs]\nautosave=1\nautosave.grace=1\nautosave.cool=1\nwhatsnew.build=348\n' > "$work/prefs.ini"

"$work/velmo" > "$work/first.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Velmo BETA" 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: the editor window never appeared"; cat "$work/first.log"; exit 1; }
sleep 0.5
xdotool mousemove --window "$wid" 500 400 mousedown 1
for x in $(seq 520 20 1000); do xdotool mousemove --window "$wid" "$x" $((400 + (x - 500) / 4)); sleep 0.01; done
xdotool mouseup 1
for _ in $(seq 150); do
  [ -s "$work/recover.velmo" ] && [ -s "$work/recover.path" ] && break
  sleep 0.1
done
[ -s "$work/recover.velmo" ] || { echo "FAIL: no autosave was written"; cat "$work/first.log"; exit 1; }
sleep 0.3  # let a write in flight finish its move into place
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -s "$work/recover.velmo" ] || { echo "FAIL: the recovery file did not survive the kill"; exit 1; }
unzip -tq "$work/recover.velmo" >/dev/null || { echo "FAIL: the recovery file is not a whole archive"; exit 1; }

"$work/velmo" --screenshot "$work/second.png" > "$work/second.log" 2>&1 || true
grep -q "^\[app\] recovered work offered: " "$work/second.log" || {
  echo "FAIL: the next start did not offer the recovered work"
  cat "$work/second.log"
  exit 1
}
[ -s "$work/recover.velmo" ] || { echo "FAIL: a screenshot run removed the recovery files"; exit 1; }
echo "PASS: killed with unsaved work, recovered at the next start"
