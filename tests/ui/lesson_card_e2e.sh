#!/usr/bin/env bash
# The lesson card in the running editor, where it once swung between two places from frame to
# frame (1200 x 800 and 1240 x 800), and in the smallest window: it keeps one place over many
# frames, its buttons lie inside it and inside the window, and its Skip moves the step on. Then what stood silently in a
# lesson's way: a selection made with the Lasso keeps the first pose out, and the card says how
# to drop it; Esc with the Text tool's box open closes the box and leaves the lesson running, the
# next Esc ends it. Screenshots stay in the output folder.
set -euo pipefail
exe=$1
service=$2
client=$3
out=$4
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'whatsnew.build=348'
rm -rf "$out"
mkdir -p "$out"
# One value of the state: a Python expression over the parsed JSON `s`.
state() { bridge state | python3 -c "import json, sys; s = json.load(sys.stdin); print($1)"; }
card() { state "' '.join(str(int(v)) for v in s['chrome']['controls'].get('tutorial.card', []))"; }
step() { state "s['tutorial']['step']"; }
lesson() { state "s['tutorial']['lesson']"; }
start_first_lesson() {
  [ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown"
  bridge_settle
  press start.tutorials
  press start.row0
  [ "$(lesson)" = "Your First Animation (Recommended)" ] || fail "the first lesson did not start: '$(lesson)'"
  wait_control tutorial.card
}
hint_shown() { [ -n "$(control tutorial.stephint)" ]; }

for size in 1200x800 1240x800 768x480; do
  bridge_start --size "$size"
  read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
  [ "${wx}x$wy" = "$size" ] || fail "not the $size window: ${wx}x$wy"
  start_first_lesson
  # The same place in 30 consecutive frames (each look waits for one more frame drawn), with the
  # Skip button inside the card and the window.
  verdict=$(python3 - "$bridge_client" "$sock" "$wx" "$wy" "$E2E_WAIT" << 'PY'
import json, subprocess, sys, time
client, sock, wx, wy, bound = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
def bridge(*commands):
    return subprocess.run([client, '--socket', sock, *commands], capture_output=True, text=True).stdout.strip()
def controls():
    return json.loads(bridge('state'))['chrome']['controls']
first = controls()['tutorial.card']
for frame in range(1, 31):
    if not bridge('hand w 1').startswith('queued '): sys.exit(print('the bridge refused a wait step'))
    deadline = time.monotonic() + bound
    while bridge('hand') != 'queued 0':  # the frame drawn: the program's own signal
        if time.monotonic() > deadline: sys.exit(print('no frame was drawn'))
        time.sleep(0.05)  # a pause between polls, as wait_for makes
    c = controls()
    if c.get('tutorial.card') != first: sys.exit(print('the card moved from %s to %s at frame %d' % (first, c.get('tutorial.card'), frame)))
kx, ky, kw, kh = first
nx, ny, nw, nh = c['tutorial.next']
if not (kx <= nx and ky <= ny and nx + nw <= kx + kw and ny + nh <= ky + kh): print('Skip %s lies outside the card %s' % (c['tutorial.next'], first))
elif kx < 0 or ky < 0 or kx + kw > wx or ky + kh > wy: print('the card %s runs off the window' % first)
else: print('ok')
PY
)
  [ "$verdict" = ok ] || { bridge "shot $out/card-$size-fault.png" > /dev/null; fail "at $size: $verdict"; }
  bridge "shot $out/card-$size.png" > /dev/null
  press tutorial.next
  [ "$(step)" = 1 ] || fail "at $size Skip did not move the lesson on: step $(step)"
  bridge_quit
done

# A selection made with the Lasso, where the first step asks for a stroke: the Lasso draws
# nothing, so the card says to pick the Brush; with the Brush the selection keeps the stroke out,
# and the card says so and how to drop it. Once it is dropped the pose counts.
bridge_start
[ "$(bridge "set tool lasso")" = ok ] || fail "the Lasso could not be picked"
start_first_lesson
[ "$(step)" = 0 ] || fail "the lesson did not start at its first step"
read -r hx hy hw hh < <(state "' '.join(str(int(s['hole'][k])) for k in ('x', 'y', 'w', 'h'))")
# A thin lasso along a line high on the paper, as a drag meant for a pose makes it.
ly=$((hy + hh / 3)); lx0=$((hx + hw / 3)); lx1=$((hx + hw / 2))
play "m $lx0 $ly; d; m $(((lx0 + lx1) / 2)) $((ly + 2)); m $lx1 $ly; u"
[ "$(state "s['shell']['selection']")" = True ] || fail "the lasso drag made no selection"
[ "$(step)" = 0 ] || fail "the selection finished the stroke step"
wait_for "the card to say the Lasso draws nothing" hint_shown
play "k B"
[ "$(state "s['shell']['tool']")" = brush ] || fail "B did not pick the Brush"
# The pose, below the thin selection and wholly outside it.
px0=$((hx + hw / 3)); py=$((hy + hh * 2 / 3)); px1=$((hx + hw / 2))
pose() { play "m $px0 $py; d; m $(((px0 + px1) / 2)) $((py + 40)); m $px1 $py; u"; }
pose
[ "$(step)" = 0 ] || fail "a stroke kept out by the selection finished the step"
wait_for "the card to say the selection keeps the stroke out" hint_shown
bridge "shot $out/selection-keeps-the-stroke-out.png" > /dev/null
play "k ctrl+d"
[ "$(state "s['shell']['selection']")" = False ] || fail "Ctrl+D did not drop the selection"
pose
[ "$(step)" = 1 ] || fail "the pose after the selection was dropped did not finish the step: step $(step)"

# Esc with the Text tool's box open: the box closes first, and the lesson runs on; the next Esc
# ends the lesson.
[ "$(bridge "set tool text")" = ok ] || fail "the Text tool could not be picked"
start_first_lesson
play "m $((hx + hw / 2)) $((hy + hh / 2)); d; u"
[ "$(state "s['textBox']['open']")" = True ] || fail "a click with the Text tool opened no box"
bridge "shot $out/text-box-over-lesson.png" > /dev/null
play "k Escape"
[ "$(state "s['textBox']['open']")" = False ] || fail "Esc left the Text tool's box open"
[ "$(lesson)" = "Your First Animation (Recommended)" ] || fail "Esc with the Text tool's box open ended the lesson"
play "k Escape"
[ "$(lesson)" = "" ] || fail "the second Esc did not end the lesson"
bridge_quit
echo "lesson card e2e: ok"
