#!/usr/bin/env bash
# Edits around a save and the transform box in the running editor, driven through the bridge.
# The demo film, saved by the autosave after a pen stroke, is opened as a project. Ctrl+S pressed
# half way through a drag of a camera key in the dope sheet's camera row, three times with the
# bridge polled all through the drag: the editor lives, the save waits for the release, and the
# file opens with the key where it was let go. Then, with the transform tool chosen (its box lifts
# by itself), Ctrl+Z after a stroke takes the stroke back and the box stays down, and Ctrl+Y
# brings the stroke back. The camera card's W field on the first key, dragged 1 px, 3 px and back
# to the press, keeps 1536 and pushes no step. Merge Down, the merged layer hidden with
# Ctrl+Shift+H, every step undone and every step redone: the layer is hidden in the saved film.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'

# The frames of the first cut's camera keys in a saved project, as "0 21".
camera_keys() {
  python3 - "$1" <<'PY'
import json, sys, zipfile
p = json.loads(zipfile.ZipFile(sys.argv[1]).read("project.json"))
print(" ".join(str(k["frame"]) for k in p["cuts"][0]["camera"]))
PY
}
state_field() {
  bridge state | python3 -c '
import json, sys
v = json.load(sys.stdin)
for k in sys.argv[1].split("."):
    v = v[k]
print(json.dumps(v))' "$1"
}
saved() { [ "$(state_field shell.unsaved)" = false ]; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the editor ended (status: $(wait "$pid"; echo $?))"; }

# A project to open: the demo film as the autosave writes it after a stroke.
bridge_start --demo
read -r hx hy hw hh <<< "$(state_hole)"
[ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
bridge "set tool brush" > /dev/null
play "m $((hx + hw / 3)) $((hy + hh / 3)); d; m $((hx + hw / 2)) $((hy + hh / 2)); u"
autosaved() { [ -s "$work/recover.velmo" ]; }
wait_for "an autosave to be written" autosaved
bridge_quit
cp "$work/recover.velmo" "$work/film.velmo"
rm -f "$work/recover.velmo" "$work/recover.path"
got=$(camera_keys "$work/film.velmo")
[ "$got" = "0 21" ] || fail "the demo's camera keys are at $got"

bridge_start "$work/film.velmo"
read -r tx ty tw th < <(bridge rects | sed -n 's/.*"timeline": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }.*/\1 \2 \3 \4/p')
[ "${th:-0}" -gt 100 ] || fail "no timeline strip: $(bridge rects)"
layers=$(state_field doc.layers)
cells=$((tx + 148))
camrow=$((ty + 24 + 14 + 22 + layers * 30 + 15))  # the camera row lies under the layer rows
[ "$camrow" -lt $((ty + th - 20)) ] || fail "the camera row is not in view ($camrow in $ty + $th)"

# Each round drags the first key three frames on (or back) and presses Ctrl+S half way.
from=0
for round in 1 2 3; do
  if [ "$from" -eq 0 ]; then to=3; else to=0; fi
  kx=$((cells + from * 26 + 13))
  step=$(((to - from) * 26 / 3))
  bridge "hand m $kx $camrow; d; w 2; m $((kx + step)) $camrow; w 2; k ctrl+s; w 3; m $((kx + 2 * step)) $camrow; w 3; m $((kx + 3 * step)) $camrow; w 3; u; w 3" > /dev/null
  # The bridge polled all through the drag, as an outside driver would.
  until hand_played; do
    alive
    bridge state > /dev/null
  done
  bridge_frames 3
  alive
  wait_for "the save asked for during the drag (round $round)" saved
  alive
  got=$(camera_keys "$work/film.velmo")
  [ "$got" = "$to 21" ] || fail "round $round: the saved camera keys are at $got, not $to 21"
  ! ls "$work" | grep -q '^film\.velmo\.[0-9a-f]\{16\}\.saving$' || fail "round $round: a half-written save stayed beside the project"
  from=$to
done

# The transform tool's box lifts by itself; Ctrl+Z still takes back the stroke before it.
bridge "set tool brush" > /dev/null
play "m $((hx + hw / 4)) $((hy + hh / 4)); d; m $((hx + hw / 3)) $((hy + hh / 4)); m $((hx + hw / 2)) $((hy + hh / 3)); u"
steps=$(state_field history.steps)
[ "$(state_field history.undo)" = '"Paint Stroke"' ] || fail "the stroke left no step: $(state_field history)"
bridge "set tool transform" > /dev/null
box_up() { [ "$(state_field float.active)" = true ]; }
wait_for "the transform box to lift by itself" box_up
play "k ctrl+z"
got=$(state_field history.steps)
[ "$got" -eq $((steps - 1)) ] || fail "Ctrl+Z with the box up left the history at $got steps, not $((steps - 1))"
bridge_frames 5
[ "$(state_field float.active)" = false ] || fail "the box lifted again by itself after the undo"
[ "$(state_field history.steps)" -eq $((steps - 1)) ] || fail "the history moved on its own after the undo"
play "k ctrl+y"
got=$(state_field history.steps)
[ "$got" -eq "$steps" ] || fail "Ctrl+Y left the history at $got steps, not $steps"
alive

# The first key sits on frame 4 (index 3) after the drags: its W field dragged +1, +3 and back.
st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
bridge "set tool brush" > /dev/null
[ "$(bridge "set frame 3")" = ok ] || fail "set frame 3 was refused"
wait_field camera.hasKey true
read -r wx wy <<< "$(control camera.w)"
[ -n "$wx" ] || fail "the W field is not on screen: $(bridge state)"
before=$(st "s['camera']['rect'], s['history']['steps'], s['camera']['editing']")
case "$before" in "([0.0, 0.0, 1536.0, 864.0], "*) ;; *) fail "the first key's camera, steps and edit are $before" ;; esac
play "m $wx $wy; d; m $((wx + 1)) $wy; m $((wx + 3)) $wy; m $wx $wy; u"
got=$(st "s['camera']['rect'], s['history']['steps'], s['camera']['editing']")
[ "$got" = "$before" ] || fail "W dragged +1, +3 and back left the camera, steps and edit at $got, not $before"

# The top layer ("line", the top row of the dope sheet) chosen and merged down into "color" with
# Ctrl+E, the merged layer hidden with Ctrl+Shift+H (no step of its own), then every step undone
# and every step redone: the save shows the merged layer hidden.
play "m $((tx + 70)) $((ty + 24 + 14 + 22 + 15)); d; u; k ctrl+e; w 1; k ctrl+shift+h"
read -r got all <<< "$(st "str((s['doc']['layers'], s['history']['undo'], s['shell']['layer'])).replace(' ', '') + ' ' + str(s['history']['steps'])")"
[ "$got" = "($((layers - 1)),'MergeDown',$((layers - 2)))" ] || fail "Ctrl+E and Ctrl+Shift+H on the top layer left $(bridge state)"
taps() { local out="k $1" i; for ((i = 1; i < $2; i++)); do out+="; w 1; k $1"; done; echo "$out"; }
play "$(taps ctrl+z "$all")"
[ "$(st "s['history']['steps'], s['doc']['layers']")" = "(0, $layers)" ] || fail "$all undos left $(bridge state)"
play "$(taps ctrl+y "$all"); w 1; k ctrl+s"
wait_for "the save after the redos" saved
[ "$(field history.steps)" = "$all" ] || fail "$all redos left $(bridge state)"
got=$(python3 - "$work/film.velmo" <<'PY'
import json, sys, zipfile
p = json.loads(zipfile.ZipFile(sys.argv[1]).read("project.json"))
print(" ".join("%s:%s" % (l["name"], "shown" if l["visible"] else "hidden") for l in p["layers"]))
PY
)
[ "$got" = "bg:shown color:hidden" ] || fail "after Merge Down, hide, undo and redo of every step the saved layers are $got"
alive
bridge_quit
echo "PASS: Ctrl+S during three camera-key drags saved each drag's end with the editor alive; undo and redo reach the history with the transform tool chosen; W dragged +1, +3 and back keeps 1536 with no step; a merged layer hidden stays hidden through undo and redo into the save"
