#!/usr/bin/env bash
# The editor ended from outside while it holds unsaved work. Killed outright (SIGKILL): the
# autosave's recovery files survive whole, and the next start sets them aside and offers them.
# Told to stop (SIGTERM, as a logout does): nobody was asked about the work, so the recovery
# files stay too, marked as kept at exit, and a file dialog up at the time ends with the editor,
# within the 20 s a logout waits. Each run uses a copy of the program in a folder of its own (the
# data folder is the program's folder), draws a stroke with hand steps over the bridge and waits
# for the autosave.
# usage: kill_recovery.sh <velmo> <sockbridge> <velmo-bridge client>
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
prefs='autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'
autosaved() { [ -s "$work/recover.velmo" ] && [ -e "$work/recover.path" ]; }

# The file dialog program on the editor's PATH: one left open, that never answers. It starts a
# program of its own that holds the answer's pipe open, as a script around a real dialog does,
# and writes both ids once it is up.
dialog_on_path() {
  mkdir -p "$work/bin"
  cat > "$work/bin/zenity" <<FAKE
#!/bin/sh
PATH=/usr/bin:/bin
sleep 3600 &
echo "\$\$ \$!" > "$work/dialog-pids.new"
mv "$work/dialog-pids.new" "$work/dialog-pids"
wait
FAKE
  chmod +x "$work/bin/zenity"
  export PATH="$work/bin:$PATH"
}
dialog_up() { [ -s "$work/dialog-pids" ]; }
# Whether a process runs; a zombie (dead, its parent yet to collect it) does not.
running() {
  local state
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}
dialog_gone() { ! running "$dialog" && ! running "$helper"; }
# within_logout <command...>: whether the command comes true within the 20 s a logout waits.
within_logout() {
  local deadline=$((SECONDS + 20))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
# signal_under_dialog <signal>: opens Save As, whose dialog never answers, sends the signal, and
# waits for the editor to end within the 20 s a logout gives it; the dialog and what it started
# must go with it.
signal_under_dialog() {
  bridge "hand k ctrl+shift+s" > /dev/null
  wait_for "the save dialog program to come up" dialog_up
  read -r dialog helper < "$work/dialog-pids"
  running "$helper" || fail "the dialog program's own program is not running"
  kill -"$1" "$pid"
  local why=""
  within_logout editor_gone || why="the editor still ran 20 s after SIG$1 with a file dialog up"
  [ -n "$why" ] || within_logout dialog_gone || why="the file dialog program outlived the editor's end on SIG$1"
  [ -z "$why" ] || {
    kill -9 "$helper" "$dialog" 2> /dev/null || true
    fail "$why"
  }
  wait "$pid" 2>/dev/null || true
  pid=""
}

# Starts the editor in a fresh folder, draws, and waits until the autosave has put its files in
# place (each is written beside its name and then moved there, so a file that exists is whole;
# the path file of a film never saved is empty).
draw_and_autosave() {
  bridge_cleanup
  trap - EXIT
  bridge_session "$exe" "$service" "$client" "$prefs"
  dialog_on_path
  bridge_start
  close_start_screen
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "hand m $((hx + hw / 4)) $((hy + hh / 3)); d; m $((hx + hw / 3)) $((hy + hh / 2)); m $((hx + hw / 2)) $((hy + hh / 2)); u" > /dev/null
  bridge_settle
  wait_for "an autosave to be written" autosaved
}

work=""
pid=""
draw_and_autosave
signal_under_dialog TERM
[ -s "$work/recover.velmo" ] || fail "a stop from outside deleted the unsaved work's recovery files"
[ -e "$work/recover.closed" ] || fail "a stop from outside did not mark its snapshot as kept"

draw_and_autosave
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -s "$work/recover.velmo" ] || fail "the recovery file did not survive the kill"
unzip -tq "$work/recover.velmo" >/dev/null || fail "the recovery file is not a whole archive"
[ -e "$work/recover.closed" ] && fail "a killed run's snapshot is marked as kept at exit"
cp "$work/recover.velmo" "$work/snapshot.velmo"

# A screenshot run offers nothing and leaves the files alone.
"$work/velmo" --screenshot "$work/shot.png" > "$work/shot.log" 2>&1 || true
grep -q "recovered work offered" "$work/shot.log" && fail "a screenshot run offered recovery"
cmp -s "$work/snapshot.velmo" "$work/recover.velmo" || fail "a screenshot run moved the recovery file"

"$work/velmo" > "$work/second.log" 2>&1 &
pid=$!
offered() { grep -q "^\[app\] recovered work offered: " "$work/second.log"; }
wait_for "the next start to offer the recovered work" offered
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""
grep -q "^\[app\] recovered work offered: " "$work/second.log" || {
  cat "$work/second.log"
  fail "the next start did not offer the recovered work"
}
grep -q "(kept at exit)" "$work/second.log" && fail "a crash's snapshot was offered as kept at exit"
# Set aside until it is answered for, where this run's autosaves and exit cannot reach it.
cmp -s "$work/snapshot.velmo" "$work/recover-pending.velmo" || fail "the snapshot was not set aside whole"
[ -e "$work/recover.velmo" ] && fail "the snapshot is still where autosaves write"
echo "PASS: stopped and killed with unsaved work, recovered at the next start"

# A closed terminal (SIGHUP, here with a file dialog up), SIGQUIT or Ctrl+C in the terminal
# (SIGINT) ends the editor as SIGTERM does: long before any autosave is due, the exit writes the
# stroke, and the next start offers it with the stroke, pixel for pixel.
for sig in HUP QUIT INT; do
  bridge_cleanup
  trap - EXIT
  bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=600
autosave.cool=600
whatsnew.build=348'
  dialog_on_path
  if [ "$sig" = INT ]; then
    # A script starts its background programs with SIGINT ignored; from a terminal it comes at
    # its default, which the editor takes.
    mv "$work/velmo" "$work/velmo.real"
    printf '%s\n' '#!/usr/bin/env python3' 'import os, signal, sys' 'signal.signal(signal.SIGINT, signal.SIG_DFL)' \
      'os.execv(sys.argv[0] + ".real", [sys.argv[0] + ".real"] + sys.argv[1:])' > "$work/velmo"
    chmod +x "$work/velmo"
  fi
  bridge_start
  close_start_screen
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "set tool brush" > /dev/null
  bridge "hand m $((hx + hw / 4)) $((hy + hh / 3)); d; m $((hx + hw / 3)) $((hy + hh / 2)); m $((hx + hw / 2)) $((hy + hh / 2)); u" > /dev/null
  bridge_settle
  case "$(bridge "shot $work/before.png $hx $hy $hw $hh")" in "$work/before.png "*) ;; *) fail "shot refused" ;; esac
  [ -e "$work/recover.velmo" ] && fail "an autosave ran although its grace is ten minutes"
  if [ "$sig" = HUP ]; then
    signal_under_dialog HUP
  else
    kill -"$sig" "$pid"
    wait_for "the editor to stop on SIG$sig" editor_gone
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
  [ -s "$work/recover.velmo" ] || fail "SIG$sig lost the unsaved stroke"
  [ -e "$work/recover.closed" ] || fail "SIG$sig did not mark its snapshot as kept"
  : > "$work/run.log"
  bridge_start
  offered_kept() { grep -q "recovered work offered: an unsaved project (kept at exit)" "$work/run.log"; }
  wait_for "the next start to offer the work kept at SIG$sig" offered_kept
  at=$(control "dialog.recover-dialog.Restore")
  [ -n "$at" ] || fail "Restore is not on screen: $(bridge state)"
  bridge "hand m $at; d; u" > /dev/null
  bridge_settle
  restored() { grep -q "recover ok" "$work/run.log"; }
  wait_for "the kept work to be restored" restored
  bridge_frames 3
  case "$(bridge "shot $work/after.png $hx $hy $hw $hh")" in "$work/after.png "*) ;; *) fail "shot refused" ;; esac
  # The odd pixel of the sheet's lettering may differ; a stroke is thousands of pixels.
  [ "$(python3 "$(dirname "$0")/png_pixels_differ.py" "$work/before.png" "$work/after.png")" -le 16 ] || fail "the work kept at SIG$sig did not come back pixel for pixel"
  echo "PASS: SIG$sig keeps the unsaved stroke"
done
