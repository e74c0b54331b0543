# shellcheck shell=bash
# Sourced by the tests that drive a running editor through the bridge. `bridge_session` makes a
# private data folder (mode 700) holding a copy of the program, the socket service and a
# prefs.ini, and removes it (killing the editor if it still runs) when the script exits;
# `bridge_start` starts the editor there and waits until it answers and has drawn its layout.
# usage: bridge_session <velmo> <sockbridge> <velmo-bridge client> <prefs.ini lines>
. "$(dirname "${BASH_SOURCE[0]}")/e2e_wait.sh"

bridge_session() {
  work=$(mktemp -d)
  pid=""
  trap 'bridge_cleanup' EXIT
  chmod 700 "$work"
  cp "$1" "$work/velmo"
  mkdir -p "$work/plugins/services"
  cp "$2" "$work/plugins/services/"
  bridge_client=$3
  printf '[prefs]\n%s\n' "$4" > "$work/prefs.ini"
  sock="$work/velmo-bridge.sock"
  unset VELMO_BRIDGE_SOCKET
  # The user's own state folder, where an exit the program's folder cannot hold keeps its work,
  # is the session's too: no walk reaches the real one or another walk's.
  export XDG_STATE_HOME="$work/user-state"
  # A folder or page the editor opens (the bug report's folder) goes to an opener that takes it
  # and ends, as a desktop's does: no file manager starts, and no "Open" notice covers the walk.
  mkdir -p "$work/opener"
  printf '#!/bin/sh\nexit 0\n' > "$work/opener/xdg-open"
  chmod 755 "$work/opener/xdg-open"
  export PATH="$work/opener:$PATH"
}

bridge_cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}

bridge() { "$bridge_client" --socket "$sock" "$@"; }
fail() { echo "FAIL: $*"; cat "$work/run.log"; exit 1; }

# Whether the editor answers; fails at once when it has exited instead.
bridge_up() {
  kill -0 "$pid" 2>/dev/null || fail "the editor exited before it answered on the bridge"
  [ -S "$sock" ] && [ "$(bridge ping 2>/dev/null)" = ok ]
}
hand_played() { [ "$(bridge hand)" = "queued 0" ]; }

# bridge_frames <n>: returns once the editor has drawn n more frames (a hand wait step).
bridge_frames() {
  local reply
  reply=$(bridge "hand w $1")
  case "$reply" in "queued "*) ;; *) fail "hand w $1 answered '$reply'" ;; esac
  wait_for "$1 frames to be drawn" hand_played
}

# Starts `velmo --bridge <arguments>` in the folder, its output appended to run.log; returns
# once it answers and has drawn a few frames, so the chrome has laid itself out.
bridge_start() {
  "$work/velmo" --bridge "$@" >> "$work/run.log" 2>&1 &
  pid=$!
  wait_for "the editor to answer on the bridge" bridge_up
  bridge_frames 3
}

# A change to the film whatever its layers allow: a fifth of a second of silence imported as a
# sound track; returns once the film reads unsaved.
change_film_by_sound() {
  [ -s "$work/tone.wav" ] || python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600)); w.close()' "$work/tone.wav"
  [[ "$(bridge "import audio $work/tone.wav")" == "ok - imported audio "* ]] || fail "the sound import was not taken"
  wait_field shell.unsaved true
}

# Waits until the hand steps sent so far have been played, and a few frames more for what they
# asked for to be served and drawn.
bridge_settle() {
  wait_for "the hand steps to be played" hand_played
  bridge_frames 3
}

editor_gone() { ! kill -0 "$pid" 2>/dev/null; }

# Ends the editor with "quit" and waits for it to exit with 0.
bridge_quit() {
  [ "$(bridge quit)" = ok ] || fail "quit was not answered"
  wait_for "the editor to exit after quit" editor_gone
  wait "$pid" || fail "the editor exited with $?"
  pid=""
}

# Plays hand steps and waits until they and what they asked for are done.
play() {
  bridge "hand $1" > /dev/null
  bridge_settle
}

# The centre of a control the interface publishes under chrome.controls, as "x y"; nothing
# while it is not drawn.
control() {
  bridge state | python3 -c '
import json, sys
r = json.load(sys.stdin)["chrome"]["controls"].get(sys.argv[1])
print("%d %d" % (r[0] + r[2] / 2, r[1] + r[3] / 2) if r else "")' "$1"
}

# The canvas hole "x y w h" from the state.
state_hole() {
  bridge state | sed -n 's/.*"hole": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }.*/\1 \2 \3 \4/p'
}

# One field of the state by its dotted path ("history.undo"); JSON true/false as written.
field() {
  bridge state | python3 -c '
import json, sys
v = json.load(sys.stdin)
for k in sys.argv[1].split("."): v = v.get(k) if isinstance(v, dict) else None
print(json.dumps(v) if isinstance(v, bool) or v is None else v)' "$1"
}
# Waits, a frame at a time and within the walks' bound, for a state field or a control.
wait_field() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ "$(field "$1")" = "$2" ]; do
    ((SECONDS < deadline)) || fail "$1 stayed $(field "$1"), not $2"
    bridge_frames 1
  done
}
wait_control() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ -n "$(control "$1")" ]; do
    ((SECONDS < deadline)) || fail "the control $1 never showed"
    bridge_frames 1
  done
}
# Clicks a control by its name under chrome.controls, by the bridge's press: it refuses, and the
# walk fails, when the control is not on screen or a dialog in front covers it.
press() {
  local reply
  reply=$(bridge "press $1")
  [[ "$reply" == queued* ]] || fail "press $1 answered: $reply"
  bridge_settle
}
# A screenshot into the folder, kept in the folder the walk was given (`shots`) when there is one.
shot() {
  bridge "shot $work/$1.png" > /dev/null
  [ -z "${shots:-}" ] || { mkdir -p "$shots" && cp "$work/$1.png" "$shots/"; }
}

# Started without a project the editor shows its start screen, and the click that closes it does
# nothing else: a walk that draws first closes it with a click in the canvas hole's corner.
close_start_screen() {
  [ "$(field chrome.startScreen)" = true ] || return 0
  local hx hy hw hh
  read -r hx hy hw hh <<< "$(state_hole)"
  play "m $((hx + 8)) $((hy + 8)); d; u"
  wait_for "the start screen to close" start_screen_closed
}
start_screen_closed() { [ "$(field chrome.startScreen)" = false ]; }
