#!/usr/bin/env bash
# A program installed where the user may not write (its folder mounted read-only here, in a
# mount namespace of the editor's own, so nothing outlives it). The settings go to
# $XDG_CONFIG_HOME/velmo and the recovery files to $XDG_STATE_HOME/velmo: a stroke is autosaved
# there, a SIGTERM keeps it, and the next start offers it. With no folder it may write at all,
# the autosave says once in the window that it can't write, and why. A bug report into the
# program folder (no Desktop here) answers with the cause.
# usage: readonly_program_folder.sh <velmo> <sockbridge> <velmo-bridge client>
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'

# The read-only mount needs a private mount namespace; without one the walk cannot be made.
probe=$(mktemp -d)
if ! unshare -m sh -c 'mount --bind -o ro "$1" "$1" && ! touch "$1/x" 2>/dev/null' sh "$probe" 2>/dev/null; then
  rmdir "$probe"
  echo "SKIP: no private read-only mount here (needs unshare -m and mount)"
  exit 77
fi
rmdir "$probe"

prog="$work/prog"
mkdir -p "$prog" "$work/config/velmo" "$work/state"
cp "$work/velmo" "$prog/"
cp -r "$work/plugins" "$prog/"
cp "$work/prefs.ini" "$work/config/velmo/prefs.ini"
export XDG_CONFIG_HOME="$work/config"
# No Desktop in this home: a bug report goes to the program folder.
export HOME="$work/home"
mkdir -p "$HOME"
export VELMO_BRIDGE_SOCKET="$sock"

# ro_start <state home>: the editor from the read-only program folder.
ro_start() {
  XDG_STATE_HOME=$1 unshare -m sh -c 'mount --bind -o ro "$1" "$1" && exec "$1/velmo" --bridge' sh "$prog" \
    >> "$work/run.log" 2>&1 &
  pid=$!
  wait_for "the editor to answer on the bridge" bridge_up
  bridge_frames 3
}
stroke() {
  close_start_screen
  read -r hx hy hw hh <<< "$(state_hole)"
  [ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
  bridge "set tool brush" > /dev/null
  play "m $((hx + hw / 4)) $((hy + hh / 3)); d; m $((hx + hw / 3)) $((hy + hh / 2)); m $((hx + hw / 2)) $((hy + hh / 2)); u"
}
state_dir="$work/state/velmo"
autosaved() { [ -s "$state_dir/recover.velmo" ]; }
logged() { grep -q -- "$1" "$work/run.log"; }

# 1. Settings from the user's config folder, the snapshot in the user's state folder.
ro_start "$work/state"
[ -n "$(ls "$work/config/velmo/brushes" 2>/dev/null)" ] || fail "the brushes were not installed in the user's folder"
stroke
wait_for "the autosave in the user's state folder" autosaved
[ -e "$prog/recover.velmo" ] && fail "the autosave wrote into the program folder"
logged "Autosave can't write" && fail "a notice although the autosave wrote"
# A bug report where the program folder takes none: the reply names the cause, the window says
# it, and nothing is left there.
reply=$(bridge "report read-only program folder")
case "$reply" in
  "error: could not write $prog/velmo-report-b"*".zip: the folder can't be written: "*) ;;
  *) fail "a report into the read-only program folder answered '$reply'" ;;
esac
ls "$prog" | grep -q 'velmo-report' && fail "the failed report left something in the program folder"
wait_control dialog.import-notice.OK
press dialog.import-notice.OK
kill -TERM "$pid"
wait_for "the editor to stop on SIGTERM" editor_gone
wait "$pid" 2>/dev/null || true
pid=""
[ -e "$state_dir/recover.closed" ] || fail "SIGTERM kept nothing"
ro_start "$work/state"
wait_for "the kept work to be offered" logged "recovered work offered: an unsaved project (kept at exit)"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# 2. No folder the editor may write: the autosave tells it once, however often it fails.
: > "$work/run.log"
ro_start "$prog/state"
stroke
failures() { [ "$(grep -c "^\[project_io\] cannot write $prog/state/velmo/" "$work/run.log")" -ge 3 ]; }
wait_for "three failed autosaves" failures
bridge_frames 3
[ "$(grep -c "Autosave can't write to $prog/state/velmo: " "$work/run.log")" = 1 ] ||
  fail "the autosave's failure was not told exactly once"
[ -n "$(control "dialog.import-notice.OK")" ] || fail "the notice is not in the window: $(bridge state)"
bridge "shot $work/notice.png" > /dev/null
[ -n "${VELMO_ARTIFACTS:-}" ] && cp "$work/notice.png" "$VELMO_ARTIFACTS/autosave-notice.png"
echo "PASS: a read-only program folder keeps settings and snapshots in the user's folders"
