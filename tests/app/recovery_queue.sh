#!/usr/bin/env bash
# Crash after crash through the running editor, as a user meets it. A film opened from a project
# is drawn on and killed; the next start offers it, the user puts it off and opens another project
# through the bridge (the start screen goes), draws, and that run is killed too. The third start
# offers the newer snapshot first and then the older one, each by its film's name and time; the
# older one restored comes back unsaved under its own project path, so Ctrl+S writes that file
# without asking. A stroke drawn after that and a bridge "quit" before any autosave: the exit
# writes the work, and the next start offers it as kept, with a half-written autosave of a killed
# run cleared at start.
# usage: recovery_queue.sh <velmo> <sockbridge> <velmo-bridge client>
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'

logged() { grep -q -- "$1" "$work/run.log"; }
# The project a snapshot's side file names: its text up to the NUL byte that starts the record of
# the project file as the run last read or wrote it.
project_of() { tr '\0' '\n' 2>/dev/null < "$1" | head -n1; }
autosaved_for() { [ -s "$work/recover.velmo" ] && [ "$(project_of "$work/recover.path")" = "$1" ]; }
start_screen() { grep -q "\"startScreen\": $1" <<< "$(bridge state)"; }
unsaved() { grep -q "\"unsaved\": $1" <<< "$(bridge state)"; }

# draw: one stroke across the middle of the canvas hole.
draw() {
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "set tool brush" > /dev/null
  play "m $((hx + hw / 4)) $((hy + hh / 3)); d; m $((hx + hw / 3)) $((hy + hh / 2)); m $((hx + hw / 2)) $((hy + hh / 2)); u"
}

# kill_editor: ends the run as a crash does.
kill_editor() {
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

# click <control>: a left click on a control the interface publishes.
click() {
  local at
  at=$(control "$1")
  [ -n "$at" ] || fail "$1 is not on screen: $(bridge state)"
  play "m $at; d; u"
}

# 0. Two projects to open: the demo film as the autosave writes it after a stroke.
bridge_start --demo
draw
wait_for "an autosave of the demo film" autosaved_for ""
cp "$work/recover.velmo" "$work/older.velmo"
cp "$work/recover.velmo" "$work/newer.velmo"
kill_editor
rm -f "$work"/recover.*
: > "$work/run.log"

# 1. A project opened, drawn on, autosaved, killed.
bridge_start "$work/older.velmo"
draw
wait_for "the autosave of older.velmo" autosaved_for "$work/older.velmo"
kill_editor

# 2. Offered, put off; another project opened through the bridge, drawn on, autosaved, killed.
: > "$work/run.log"
bridge_start
wait_for "the first offer" logged "recovered work offered: older"
play "k escape"
wait_for "the start screen after Not Now" start_screen true
[ "$(bridge "open $work/newer.velmo")" = "queued - open $work/newer.velmo" ] || fail "open was refused"
wait_for "newer.velmo to open" logged "open ok -> $work/newer.velmo"
bridge_frames 3
start_screen false || fail "the start screen stays over a film opened through the bridge"
draw
wait_for "the autosave of newer.velmo" autosaved_for "$work/newer.velmo"
kill_editor

# 3. Both offered, newest first; the older one restored keeps its project path.
: > "$work/run.log"
printf '[prefs]\nautosave=1\nautosave.grace=600\nautosave.cool=600\nwhatsnew.build=348\n' > "$work/prefs.ini"
bridge_start
wait_for "the newer snapshot to be offered" logged "recovered work offered: newer"
play "k escape"
wait_for "the older snapshot to be offered after it" logged "recovered work offered: older (put off), saved "
click "dialog.recover-dialog.Restore"
wait_for "the older snapshot to be restored" logged "recover ok"
unsaved true || fail "the restored film is not unsaved"
before=$(md5sum < "$work/older.velmo")
play "k ctrl+s"
wait_for "Ctrl+S to save the restored film into its own project" logged "save ok -> $work/older.velmo"
[ "$(md5sum < "$work/older.velmo")" != "$before" ] || fail "older.velmo was not rewritten"
unsaved false || fail "the saved film is still unsaved"

# 4. A stroke, then a bridge quit long before any autosave: the exit keeps the stroke.
draw
unsaved true || fail "the stroke left the film saved"
[ -e "$work/recover.velmo" ] && fail "an autosave ran although its grace is ten minutes"
bridge_quit
[ -s "$work/recover.velmo" ] || fail "a quit with unsaved work kept nothing"
unzip -tq "$work/recover.velmo" > /dev/null || fail "the snapshot written at exit is not a whole archive"
[ -e "$work/recover.closed" ] || fail "the snapshot written at exit is not marked as kept"
[ "$(project_of "$work/recover.path")" = "$work/older.velmo" ] || fail "the snapshot written at exit lost its project"

# 5. A half-written autosave of a killed run is cleared at start; the kept work is offered as such.
: > "$work/run.log"
echo "half" > "$work/recover.velmo.0123456789abcdef.saving"
bridge_start
wait_for "the kept work to be offered" logged "recovered work offered: older (kept at exit), saved "
[ -e "$work/recover.velmo.0123456789abcdef.saving" ] && fail "the unfinished autosave was left behind"
logged "recovered work offered: newer (put off), saved " && fail "the newer snapshot came first although it is older"
play "k escape"
wait_for "the put-off snapshot to be offered next" logged "recovered work offered: newer (put off), saved "
echo "PASS: every snapshot offered in turn, restored with its project, and kept fresh at exit"
