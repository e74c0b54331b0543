#!/usr/bin/env bash
# Two editors started from one program folder, as a user opens a second window. Neither offers,
# moves, overwrites or clears the other's live snapshot (the second's clean quit included, and a
# start after the first one's "recover.lock" was deleted); each autosaves into files of its own. Both killed, the next start offers both; each put off is
# offered again at the start after, and each restored shows its own run's canvas pixel for pixel.
# usage: two_runs_recovery.sh <velmo> <sockbridge> <velmo-bridge client>
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'
fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log
  [ -n "${VELMO_ARTIFACTS:-}" ] && cp "$work"/*.png "$VELMO_ARTIFACTS/" 2>/dev/null
  exit 1
}
pid_a="" pid_b="" pid_c="" pid_d="" pid_e=""
trap 'for p in $pid_a $pid_b $pid_c $pid_d $pid_e; do kill -9 "$p" 2>/dev/null; done; bridge_cleanup' EXIT

# run_start <name>: an editor of the folder with a bridge socket and a log of its own.
run_start() {
  sock="$work/$1.sock"
  export VELMO_BRIDGE_SOCKET=$sock
  "$work/velmo" --bridge >> "$work/$1.log" 2>&1 &
  pid=$!
  printf -v "pid_$1" '%s' "$pid"
  wait_for "editor $1 to answer on the bridge" bridge_up
  bridge_frames 3
}
# run_use <name>: the bridge calls that follow go to that editor.
run_use() {
  sock="$work/$1.sock"
  local var="pid_$1"
  pid=${!var}
}
run_kill() {
  run_use "$1"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  printf -v "pid_$1" '%s' ""
  pid=""
}
logged() { grep -q -- "$2" "$work/$1.log"; }
offers() { grep -c "recovered work offered" "$work/$1.log" || true; }
has() { [ -s "$work/$1" ]; }

# stroke <x0 y0 x1 y1 as quarters of the canvas hole>
stroke() {
  close_start_screen
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "set tool brush" > /dev/null
  play "m $((hx + hw * $1 / 4)) $((hy + hh * $2 / 4)); d; m $((hx + hw * ($1 + $3) / 8)) $((hy + hh * ($2 + $4) / 8)); m $((hx + hw * $3 / 4)) $((hy + hh * $4 / 4)); u"
}
# canvas_shot <file>: the canvas hole as the editor drew it last.
canvas_shot() {
  read -r hx hy hw hh <<< "$(state_hole)"
  case "$(bridge "shot $1 $hx $hy $hw $hh")" in "$1 "*) ;; *) fail "shot $1 refused" ;; esac
}
# same_canvas <a.png> <b.png>: the two shots agree but for the odd pixel of the sheet's lettering
# (a stroke is thousands of pixels; the film itself is compared byte for byte as its archive).
same_canvas() {
  local n
  n=$(python3 "$(dirname "$0")/png_pixels_differ.py" "$1" "$2")
  [ "$n" -ge 0 ] && [ "$n" -le 16 ]
}
click() {
  local at
  at=$(control "$1")
  [ -n "$at" ] || fail "$1 is not on screen: $(bridge state)"
  play "m $at; d; u"
}

# 1. The first editor draws and autosaves into the plain files.
run_start a
stroke 1 1 2 2
wait_for "the first editor's autosave" has recover.velmo
canvas_shot "$work/a-live.png"
cp "$work/recover.velmo" "$work/a-copy.velmo"

# 2. A second editor beside it offers nothing, and its clean quit leaves the first's snapshot.
run_start b
[ "$(offers b)" = 0 ] || fail "the second editor offered the first one's live work: $(cat "$work/b.log")"
cmp -s "$work/a-copy.velmo" "$work/recover.velmo" || fail "the second start moved the first editor's snapshot"
bridge_quit
pid_b=""
cmp -s "$work/a-copy.velmo" "$work/recover.velmo" || fail "the second editor's clean quit took the first's snapshot"

# 3. Started again after a clean-up deleted the first editor's lock file, the second editor still
# leaves the first one's snapshot alone; it draws elsewhere and autosaves into files of its own.
rm "$work/recover.lock"
run_start b
[ "$(offers b)" = 0 ] || fail "the second editor offered the first one's live work at its second start"
[ ! -e "$work/recover-pending.velmo" ] || fail "the second start set the first editor's live snapshot aside"
cmp -s "$work/a-copy.velmo" "$work/recover.velmo" || fail "the second start moved the first editor's snapshot"
stroke 2 1 3 3
wait_for "the second editor's autosave" has recover-run-2.velmo
canvas_shot "$work/b-live.png"
cp "$work/recover-run-2.velmo" "$work/b-copy.velmo"
cmp -s "$work/a-copy.velmo" "$work/recover.velmo" || fail "the second editor's autosave wrote over the first's"
same_canvas "$work/a-live.png" "$work/b-live.png" && fail "the two editors drew the same canvas"
run_use a
[ "$(bridge ping)" = ok ] || fail "the first editor no longer answers"

# 4. Both killed: the next start offers both, each whole; put off, both wait for the next start.
run_kill a
run_kill b
run_start c
wait_for "both snapshots to be offered" logged c "recovered work offered"
set -- "$work"/recover-pending.velmo "$work"/recover-kept-*.velmo
[ $# = 2 ] || fail "not two waiting snapshots: $*"
for copy in a-copy b-copy; do
  cmp -s "$work/$copy.velmo" "$1" || cmp -s "$work/$copy.velmo" "$2" || fail "$copy was not set aside whole"
done
play "k escape"
wait_for "the second snapshot to be offered" test "$(offers c)" = 2
play "k escape"
bridge_quit
pid_c=""

# 5. Offered again: the newer (the second editor's) restored shows its canvas; the older put off.
run_start d
wait_for "the put-off snapshots to be offered again" logged d "recovered work offered: an unsaved project (put off)"
click "dialog.recover-dialog.Restore"
wait_for "the newer snapshot to be restored" logged d "recover ok"
wait_for "the older snapshot to be offered after it" test "$(offers d)" = 2
play "k escape"
canvas_shot "$work/b-back.png"
same_canvas "$work/b-live.png" "$work/b-back.png" || fail "the second editor's work did not come back pixel for pixel"
run_kill d

# 6. The first editor's work, put off twice, restored at the start after.
run_start e
wait_for "the offers" logged e "recovered work offered"
[ "$(offers e)" = 1 ] || fail "more than one offer at once"
click "dialog.recover-dialog.Discard"
wait_for "the put-off snapshot to be offered" test "$(offers e)" = 2
logged e "recovered work offered: an unsaved project (put off)" || fail "the put-off snapshot was not offered: $(cat "$work/e.log")"
click "dialog.recover-dialog.Restore"
wait_for "the first editor's snapshot to be restored" logged e "recover ok"
bridge_frames 3
canvas_shot "$work/a-back.png"
same_canvas "$work/a-live.png" "$work/a-back.png" || fail "the first editor's work did not come back pixel for pixel"
echo "PASS: two editors in one folder keep to their own snapshots, and both come back"
