#!/usr/bin/env bash
# The editor ended from outside while it holds unsaved work. Killed outright (SIGKILL): the
# autosave's recovery files survive whole, and the next start sets them aside and offers them.
# Told to stop (SIGTERM, as a logout does): nobody was asked about the work, so the recovery
# files stay too, marked as kept at exit. A screenshot run in between offers nothing. Each run
# uses a copy of the program in a folder of its own (the data folder is the program's folder),
# draws a stroke with the X test extension and waits for the autosave.
set -euo pipefail
exe=$1
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 0; }
work=""
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# Starts the editor in a fresh folder, draws, and waits until the autosave has written.
draw_and_autosave() {
  rm -rf "$work"
  work=$(mktemp -d)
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
}

draw_and_autosave
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAIL: the editor did not stop on SIGTERM"; exit 1; }
wait "$pid" 2>/dev/null || true
pid=""
[ -s "$work/recover.velmo" ] || { echo "FAIL: a stop from outside deleted the unsaved work's recovery files"; exit 1; }
[ -e "$work/recover.closed" ] || { echo "FAIL: a stop from outside did not mark its snapshot as kept"; exit 1; }

draw_and_autosave
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -s "$work/recover.velmo" ] || { echo "FAIL: the recovery file did not survive the kill"; exit 1; }
unzip -tq "$work/recover.velmo" >/dev/null || { echo "FAIL: the recovery file is not a whole archive"; exit 1; }
[ -e "$work/recover.closed" ] && { echo "FAIL: a killed run's snapshot is marked as kept at exit"; exit 1; }
cp "$work/recover.velmo" "$work/snapshot.velmo"

# A screenshot run offers nothing and leaves the files alone.
"$work/velmo" --screenshot "$work/shot.png" > "$work/shot.log" 2>&1 || true
grep -q "recovered work offered" "$work/shot.log" && { echo "FAIL: a screenshot run offered recovery"; exit 1; }
cmp -s "$work/snapshot.velmo" "$work/recover.velmo" || { echo "FAIL: a screenshot run moved the recovery file"; exit 1; }

"$work/velmo" > "$work/second.log" 2>&1 &
pid=$!
for _ in $(seq 150); do grep -q "^\[app\] recovered work offered: " "$work/second.log" && break; sleep 0.1; done
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""
grep -q "^\[app\] recovered work offered: " "$work/second.log" || {
  echo "FAIL: the next start did not offer the recovered work"
  cat "$work/second.log"
  exit 1
}
grep -q "(kept at exit)" "$work/second.log" && { echo "FAIL: a crash's snapshot was offered as kept at exit"; exit 1; }
# Set aside until it is answered for, where this run's autosaves and exit cannot reach it.
cmp -s "$work/snapshot.velmo" "$work/recover-pending.velmo" || { echo "FAIL: the snapshot was not set aside whole"; exit 1; }
[ -e "$work/recover.velmo" ] && { echo "FAIL: the snapshot is still where autosaves write"; exit 1; }
echo "PASS: stopped and killed with unsaved work, recovered at the next start"
