#!/usr/bin/env bash
# An exit with unsaved work (the bridge's quit; autosave off) where the disk cannot take the
# snapshot, in the running editor. First no file of the editor may grow past a few KiB (a full
# disk to every writer: the snapshot fails wherever it goes): the quit says in words that the
# work could not be kept and why, and the next start tells it in a notice ("... could not be kept:
# the disk is full. Nothing of that work was kept."), once. Then a write past that limit ends the
# editor inside its exit's snapshot, and the next start says the write was cut off. Then the program's folder is a small
# disk filled to its last blocks while the user's own state folder has room: the quit keeps the
# work there, and the next start offers it and restores the stroke. The second half needs a tmpfs
# of its own and is skipped where mounting is not allowed.
set -euo pipefail
exe=$1
service=$2
client=$3
shots=${4:-}  # where the notice's screenshot is kept, when given
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

draw_stroke() {
  close_start_screen
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "set tool brush" > /dev/null
  play "m $((hx + hw / 4)) $((hy + hh / 3)); d; m $((hx + hw / 3)) $((hy + hh / 2)); m $((hx + hw / 2)) $((hy + hh / 2)); u"
  wait_field shell.unsaved true
}
# quit_saying <reply>: the quit answers so and the editor ends with 0.
quit_saying() {
  local reply
  reply=$(bridge quit)
  [ "$reply" = "$1" ] || fail "quit answered \"$reply\", not \"$1\""
  wait_for "the editor to exit after quit" editor_gone
  wait "$pid" || fail "the editor exited with $?"
  pid=""
}

# The editor's settings and brushes are in place before any limit: only the exit is tested.
bridge_start
quit_saying ok

rm -f "$work/velmo-bridge.txt"
: > "$work/run.log"
# No file may grow past 16 KiB (SIGXFSZ ignored, so a write past it fails as on a full disk);
# a snapshot of the default film with a stroke is larger, the note of the loss is not.
(trap '' XFSZ; ulimit -f 16; exec "$work/velmo" --bridge >> "$work/run.log" 2>&1) &
pid=$!
wait_for "the editor to answer on the bridge" bridge_up
bridge_frames 3
draw_stroke
quit_saying "ok - the unsaved work could not be kept at exit: the disk is full; nothing of it is kept"
[ -e "$work/recover.velmo" ] && fail "a snapshot was left although none could be written"
[ -s "$work/recover-lost.txt" ] || fail "no note of the lost work was left: $(ls "$work")"

: > "$work/run.log"
bridge_start
wait_control dialog.import-notice.OK
told="When Velmo last closed, the unsaved work on a film never saved could not be kept: the disk is full. Nothing of that work was kept."
grep -qxF "[app] unsaved work lost at the last exit told: $told" "$work/run.log" ||
  fail "the notice does not say what was lost and why"
shot lost-notice
[ "$(field chrome.startScreen)" = false ] || fail "the start screen came over the notice"
[ -e "$work/recover-lost.txt" ] && fail "the note is still there after it was told"
press dialog.import-notice.OK
bridge_quit
: > "$work/run.log"
bridge_start
bridge_frames 3
[ -z "$(control dialog.import-notice.OK)" ] || fail "the loss was told a second time"
bridge_quit
echo "PASS: an exit on a full disk says what it could not keep, and the next start tells it once"

# An exit whose write is cut off midway: a write past the file-size limit ends the editor at once
# (SIGXFSZ left to its default, as kill -9 or the system out of memory would end it) inside its
# snapshot, after the mark that says the write began. The next start says in its notice which
# film's work was not kept and why, once.
rm -f "$work/velmo-bridge.txt"
: > "$work/run.log"
(ulimit -c 0; ulimit -f 16; exec "$work/velmo" --bridge >> "$work/run.log" 2>&1) &
pid=$!
wait_for "the editor to answer on the bridge" bridge_up
bridge_frames 3
draw_stroke
bridge quit > /dev/null || true  # the editor ends under the reply
wait_for "the editor to be ended inside its exit write" editor_gone
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq $((128 + 25)) ] || fail "the editor ended with $status, not by the file-size limit (SIGXFSZ)"
[ -s "$work/recover.exiting" ] || fail "the exit's write was not marked as begun: $(ls "$work")"
: > "$work/run.log"
bridge_start
wait_control dialog.import-notice.OK
cut="When Velmo last closed, the unsaved work on a film never saved could not be kept: Velmo was ended before it had finished writing it (the session ended without waiting, the program was killed, or the power went). Nothing of that work was kept."
[ "$(field chrome.notice.text)" = "$cut" ] || fail "the notice says \"$(field chrome.notice.text)\", not what was cut off and why"
[ "$(field chrome.notice.title)" = "Unsaved Work Lost" ] || fail "the notice is titled \"$(field chrome.notice.title)\""
[ -e "$work/recover.exiting" ] && fail "the mark is still there after it was told"
press dialog.import-notice.OK
bridge_quit
: > "$work/run.log"
bridge_start
bridge_frames 3
[ -z "$(control dialog.import-notice.OK)" ] || fail "the cut-off write was told a second time"
bridge_quit
echo "PASS: an exit write cut off midway is told at the next start, once, with the film and why"

# The program's folder on a small disk with no room for a snapshot; the user's folder has room.
prog="$work/prog"
mkdir "$prog"
size=$(( $(du -sk "$work/velmo" | cut -f1) + $(du -sk "$work/plugins" | cut -f1) + 1024 ))
if ! mount -t tmpfs -o size=${size}k tmpfs "$prog" 2> /dev/null; then
  echo "SKIP: no tmpfs can be mounted here for the second half"
  exit 0
fi
trap 'umount -l "$prog" 2> /dev/null || true; bridge_cleanup' EXIT
cp -r "$work/velmo" "$work/plugins" "$work/prefs.ini" "$prog/"
cp -r "$work/brushes" "$prog/" 2> /dev/null || true
orig=$work
work_exe="$prog/velmo"
sock="$prog/velmo-bridge.sock"
: > "$orig/run.log"
"$work_exe" --bridge >> "$orig/run.log" 2>&1 &
pid=$!
wait_for "the editor to answer on the bridge" bridge_up
bridge_frames 3
draw_stroke
case "$(bridge "shot $orig/before.png $hx $hy $hw $hh")" in "$orig/before.png "*) ;; *) fail "shot refused" ;; esac
# Filled to the last block.
head -c $((size * 1024)) /dev/zero > "$prog/filler" 2> /dev/null || true
kept="$XDG_STATE_HOME/velmo/recover.velmo"
quit_saying "ok - the unsaved work was kept in $kept: $prog could not hold it (the disk is full)"
[ -s "$kept" ] || fail "the user's folder holds no snapshot"
[ -e "$XDG_STATE_HOME/velmo/recover.closed" ] || fail "the snapshot in the user's folder is not marked kept at exit"

rm -f "$prog/filler"
"$work_exe" --bridge >> "$orig/run.log" 2>&1 &
pid=$!
wait_for "the editor to answer on the bridge" bridge_up
bridge_frames 3
offered() { grep -q "recovered work offered: an unsaved project (kept at exit)" "$orig/run.log"; }
wait_for "the next start to offer the work kept in the user's folder" offered
wait_control dialog.recover-dialog.Restore
press dialog.recover-dialog.Restore
restored() { grep -q "recover ok" "$orig/run.log"; }
wait_for "the kept work to be restored" restored
bridge_frames 3
case "$(bridge "shot $orig/after.png $hx $hy $hw $hh")" in "$orig/after.png "*) ;; *) fail "shot refused" ;; esac
[ "$(python3 "$(dirname "$0")/png_pixels_differ.py" "$orig/before.png" "$orig/after.png")" -le 16 ] ||
  fail "the work kept in the user's folder did not come back pixel for pixel"
# The restored film's own exit keeps it in the program's folder again, and the snapshot it came
# from in the user's folder goes then.
bridge_quit
[ -s "$prog/recover.velmo" ] || fail "the restored work's exit left no snapshot in the program's folder"
left=$(ls "$XDG_STATE_HOME/velmo" | grep '\.velmo$' || true)
[ -z "$left" ] || fail "the snapshot restored from the user's folder is still there: $left"
echo "PASS: an exit whose program folder is full keeps the work in the user's folder, and the next start restores it"
