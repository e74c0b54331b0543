#!/usr/bin/env bash
# Editing in the running editor, driven through the bridge on a new 1920 x 1080 film with the 4:3
# field guide chosen in dock.ini: the first camera key frames the paper as Reset Camera does;
# presses off the paper leave the film as it was; Ctrl+X pressed in the middle of a stroke cuts
# the frames once the pen is up, as its own step after the stroke; a cut without camera keys
# shows and keys the sheet's frame; a camera field only touched leaves no key and no open edit.
# Every wait is on the editor's own replies (the hand queue, "state"), each with a bound.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348
new.w=1920
new.h=1080'
printf '[dock]\nsheetframe=2\n' > "$work/dock.ini"

# Plays hand steps and waits until the last one has been played: the frame that plays it also
# runs its actions before the bridge answers.
play() {
  local reply
  reply=$(bridge "hand $1")
  case "$reply" in queued*) ;; *) fail "hand '$1' answered '$reply'" ;; esac
  wait_for "the hand steps '$1' to be played" hand_played
}
# A value of the state, by a Python expression over it as `s`.
st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
# Waits until a state expression reads as wanted (a bridge "set" is served on the next frame).
wait_state() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ "$(st "$1")" = "$2" ]; do
    ((SECONDS < deadline)) || fail "$3: $1 is $(st "$1"), not $2"
    bridge_frames 1
  done
}
# The centre of a control the interface publishes, as "x y".
control() {
  local at
  at=$(st "' '.join(str(int(v[0] + v[2] / 2)) + ' ' + str(int(v[1] + v[3] / 2)) for v in [s['chrome']['controls'].get('$1')] if v)")
  [ -n "$at" ] || fail "the control $1 is not on screen: $(bridge state)"
  echo "$at"
}
click() {
  local x y
  read -r x y <<< "$(control "$1")"
  play "m $x $y; d; u"
}
goto() {
  [ "$(bridge "set frame $1")" = ok ] || fail "set frame $1 was refused"
  wait_state "s['playhead']['frame']" "$1" "the playhead did not move"
}

bridge_start
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
wait_state "s['chrome']['startScreen']" False "the start screen stayed"
read -r hx hy hw hh <<< "$(st "' '.join(str(int(s['hole'][k])) for k in ('x', 'y', 'w', 'h'))")"
# Steps already in the history (a palette seeded on the first frames may have left one).
base=$(st "s['history']['steps']")
[ "$hw" -gt 200 ] || fail "no canvas hole: $(bridge state)"

# The first key frames the paper through the 4:3 guide (1101.5 x 826.2 on 1920 x 1080), and
# Reset Camera keeps exactly that frame: no step.
[ "$(st "s['doc']['w'], s['doc']['h'], s['camera']['keys']")" = "(1920, 1080, 1)" ] || fail "not the new film: $(bridge state)"
first=$(st "s['camera']['rect']")
[ "$(st "round(s['camera']['rect'][2] / s['camera']['rect'][3], 3)")" = 1.333 ] ||
  fail "the first key $first does not follow the 4:3 guide"
click camera.reset
[ "$(st "s['camera']['rect']")" = "$first" ] || fail "Reset Camera moved the first key $first to $(st "s['camera']['rect']")"
[ "$(st "s['history']['steps']")" = "$base" ] || fail "Reset Camera over the first key made a step: $(bridge state)"

# Presses in the canvas hole beside the paper lay no ink: no cel, no step, nothing unsaved.
bridge "shot $work/bare.png $hx $hy $hw $hh" > /dev/null
cels=$(st "s['memory']['liveCels']")
for _ in 1 2 3 4; do play "m $((hx + 4)) $((hy + 4)); d; m $((hx + 8)) $((hy + 6)); u"; done
bridge "shot $work/clicked.png $hx $hy $hw $hh" > /dev/null
cmp -s "$work/bare.png" "$work/clicked.png" || fail "the presses at the hole's corner drew on the paper"
[ "$(st "s['memory']['liveCels'], s['history']['steps'], s['shell']['unsaved']")" = "($cels, $base, False)" ] ||
  fail "presses off the paper changed the film: $(bridge state)"

# Frames 2-3 of the line layer (the top row of the dope sheet) selected, a stroke on frame 2,
# and Ctrl+X in the middle of it: the stroke is one step, the cut another, after it.
read -r tx ty < <(bridge rects | sed -n 's/.*"timeline": { "x": \([0-9-]*\), "y": \([0-9-]*\),.*/\1 \2/p')
cells=$((tx + 148)); row=$((ty + 24 + 14 + 22 + 15))
play "m $((cells + 26 + 13)) $row; d; m $((cells + 52 + 6)) $row; m $((cells + 52 + 13)) $row; u"
[ "$(st "s['sheetSel']")" = "{'l0': 2, 'l1': 3, 'f0': 1, 'f1': 3}" ] || fail "the dope sheet selected $(st "s['sheetSel']")"
goto 1
cx=$((hx + hw / 2)); cy=$((hy + hh / 2))
bridge "shot $work/before-stroke.png $hx $hy $hw $hh" > /dev/null
play "m $((cx - 60)) $((cy - 20)); d; m $((cx - 20)) $((cy - 6)); m $((cx + 20)) $((cy + 6)); k ctrl+x; m $((cx + 60)) $((cy + 20)); u"
[ "$(st "s['history']['steps'], s['history']['undo']")" = "($((base + 2)), 'Cut Frames')" ] ||
  fail "Ctrl+X under the pen was not served after the stroke: $(st "s['history']")"
bridge "shot $work/cut.png $hx $hy $hw $hh" > /dev/null
cmp -s "$work/before-stroke.png" "$work/cut.png" || fail "the cut frames still show a drawing"
play "k ctrl+z"
[ "$(st "s['history']['undo']")" = "Paint Stroke" ] || fail "undo of the cut left $(st "s['history']")"
bridge "shot $work/uncut.png $hx $hy $hw $hh" > /dev/null
cmp -s "$work/before-stroke.png" "$work/uncut.png" && fail "undoing the cut did not bring the stroke back"
play "k ctrl+z"
bridge "shot $work/unstroked.png $hx $hy $hw $hh" > /dev/null
cmp -s "$work/before-stroke.png" "$work/unstroked.png" || fail "undoing both steps left something on frame 2"

# No camera keys: frame 6 shows the sheet's frame, and Set Key keys it there.
goto 0
click camera.deleteKey
[ "$(st "s['camera']['keys']")" = 0 ] || fail "Delete Key left $(st "s['camera']")"
goto 5
[ "$(st "s['camera']['rect']")" = "$first" ] || fail "a cut without keys shows $(st "s['camera']['rect']"), not the sheet's frame"
click camera.setKey
[ "$(st "s['camera']['keys'], s['camera']['keyIndex'], s['camera']['rect']")" = "(1, 0, $first)" ] ||
  fail "Set Key without keys stored $(st "s['camera']")"

# Two keys, the playhead between them: the W field pressed and let go without a change.
goto 15
click camera.setKey
goto 10
steps=$(st "s['history']['steps']")
click camera.w
[ "$(st "s['camera']['keys'], s['camera']['editing'], s['history']['steps']")" = "(2, False, $steps)" ] ||
  fail "touching the W field between keys left $(st "s['camera']"), $(st "s['history']")"

bridge_quit
echo "PASS: first key on the chosen guide, presses off the paper, Ctrl+X under the pen, keys without keys, a touched camera field"
