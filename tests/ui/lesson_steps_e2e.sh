#!/usr/bin/env bash
# Lesson steps in the running editor that count what the user did from wherever the user is, and
# a card that keeps out of the way. At 1600 x 1000: "Your First Animation" with the playhead moved
# to frame 5 after the first pose counts the Right arrow from there, and its card covers none of
# the paper while a step asks for a pose; "The Dope Sheet" with the playhead taken to the last
# frame after its frame step began says to step back, and Left counts. At 768 x 480, in "Cuts
# and Scenes" with the Text tool in hand: the box opened on the canvas beside the card keeps off
# the card, and the card's Next, pressed while the box is open, moves the lesson on. Screenshots
# stay in the output folder.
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
rect() { state "' '.join(str(int(v)) for v in s['chrome']['controls'].get('$1', []))"; }
step() { state "s['tutorial']['step']"; }
lesson() { state "s['tutorial']['lesson']"; }
expect_step() { [ "$(step)" = "$1" ] || fail "$2: the lesson is at step $(step), not $1"; }
start_lesson() {  # <start screen row> <lesson name>
  [ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown"
  bridge_settle
  press start.tutorials
  press "start.$1"
  [ "$(lesson)" = "$2" ] || fail "$2 did not start: '$(lesson)'"
  wait_control tutorial.card
}
# The share of the paper (fitted into the canvas, centred) under the lesson card, as "x y w h share".
paper_under_card() {
  bridge state | python3 -c '
import json, sys
s = json.load(sys.stdin)
h, z, d = s["hole"], s["shell"]["zoom"], s["doc"]
w, v = d["w"] * z, d["h"] * z
x, y = h["x"] + (h["w"] - w) / 2, h["y"] + (h["h"] - v) / 2
x0, y0, x1, y1 = max(x, h["x"]), max(y, h["y"]), min(x + w, h["x"] + h["w"]), min(y + v, h["y"] + h["h"])
c = s["chrome"]["controls"]["tutorial.card"]
over = max(0, min(x1, c[0] + c[2]) - max(x0, c[0])) * max(0, min(y1, c[1] + c[3]) - max(y0, c[1]))
print("%d %d %d %d %.4f" % (x0, y0, x1 - x0, y1 - y0, over / ((x1 - x0) * (y1 - y0))))'
}

bridge_start  # the default window, 1600 x 1000
read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
[ "$wx $wy" = "1600 1000" ] || fail "not the default window size: $wx x $wy"
start_lesson row0 "Your First Animation (Recommended)"
play "k B"
expect_step 0 "at the start"
read -r px py pw ph covered < <(paper_under_card)
bridge "shot $out/first-pose-1600.png" > /dev/null
[ "$covered" = 0.0000 ] || fail "the card $(rect tutorial.card) covers $covered of the paper while the step asks for a pose"
cx=$((px + pw / 2)); cy=$((py + ph / 2))
pose() { play "m $((cx - pw / 4)) $cy; d; m $cx $((cy - ph / 8)); m $((cx + pw / 4)) $cy; u"; }
pose
expect_step 1 "after the first pose"
# The playhead moved elsewhere first (frame 5, as a click on its cell puts it), then Right.
[ "$(bridge "set frame 4")" = ok ] || fail "the playhead could not be put on frame 5"
bridge_settle
expect_step 1 "after the playhead was put on frame 5"
play "k RightArrow"
[ "$(state "s['playhead']['frame']")" = 5 ] || fail "Right did not step from frame 5 to 6"
expect_step 2 "after Right from frame 5"
read -r px py pw ph covered < <(paper_under_card)
bridge "shot $out/second-pose-1600.png" > /dev/null
[ "$covered" = 0.0000 ] || fail "the card $(rect tutorial.card) covers $covered of the paper while the step asks for the second pose"
pose
expect_step 3 "after the second pose"

# "The Dope Sheet": its frame step begun mid-film, then the playhead taken to the film's last
# frame: the card says to step back, and Left counts.
start_lesson row4 "The Dope Sheet"
[ "$(bridge "set frame 2")" = ok ] || fail "the playhead could not be put on frame 3"
press tutorial.next
expect_step 1 "at the frame step"
[ -z "$(rect tutorial.stephint)" ] || fail "a hint shows at the frame step begun mid-film"
last=$(($(state "s['doc']['frames']") - 1))
[ "$(bridge "set frame $last")" = ok ] || fail "the playhead could not be put on the last frame"
bridge_settle
wait_control tutorial.stephint
bridge "shot $out/dope-sheet-last-frame-hint.png" > /dev/null
play "k RightArrow"
expect_step 1 "after Right on the last frame, where it has nowhere to go"
play "k LeftArrow"
expect_step 2 "after Left from the last frame"
bridge_quit

# At 768 x 480 with the Text tool in hand: "Cuts and Scenes" runs on Next alone. The box is opened
# at points on the canvas around the card (above it, left of it, at its buttons' height), where a
# box beside its anchor would run over the card; it keeps off the card every time, and Next,
# pressed while the box is open, moves the lesson on.
bridge_start --size 768x480
[ "$(bridge "set dialog.recover-dialog 0")" = ok ] || fail "the recovery offer could not be shut"
bridge_settle
read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
[ "$wx $wy" = "768 480" ] || fail "not the 768 x 480 window: $wx x $wy"
[ "$(bridge "set tool text")" = ok ] || fail "the Text tool could not be picked"
start_lesson row5 "Cuts and Scenes"
box_open() { [ "$(state "s['textBox']['open']")" = True ]; }
box_closed() { [ "$(state "s['textBox']['open']")" = False ]; }
# The anchors: inside the canvas and off the card, near the card's corners and its buttons, and
# where a box left or right of its anchor at the anchor's line would lie over Next.
anchors=$(bridge state | python3 -c '
import json, sys
s = json.load(sys.stdin)
h = s["hole"]
kx, ky, kw, kh = s["chrome"]["controls"]["tutorial.card"]
nx, ny, nw, nh = s["chrome"]["controls"]["tutorial.next"]
points = [(nx + 276, ny - 40), (nx + 276, ky + 10), (nx - 36, ny - 40), (kx + kw / 2, ky - 12), (nx + nw, ky - 12),
          (kx - 12, ny), (kx - 12, ky + 12), (kx + kw + 12, ny), (kx + kw + 12, ky - 12), (kx - 12, ky + kh + 12),
          (nx, ky + kh + 12)]
inside = lambda x, y: h["x"] + 4 <= x <= h["x"] + h["w"] - 4 and h["y"] + 4 <= y <= h["y"] + h["h"] - 4
offcard = lambda x, y: not (kx - 2 <= x <= kx + kw + 2 and ky - 2 <= y <= ky + kh + 2)
print(" ".join("%d,%d" % (x, y) for x, y in points if inside(x, y) and offcard(x, y)))')
[ -n "$anchors" ] || fail "no point of the canvas lies beside the card $(rect tutorial.card)"
n=0
for a in $anchors; do
  ax=${a%,*}; ay=${a#*,}
  play "m $ax $ay; d; u"
  wait_for "the Text tool's box to open at $ax $ay" box_open
  bridge_frames 2  # the box is placed at its own size from its second frame
  verdict=$(bridge state | python3 -c '
import json, sys
s = json.load(sys.stdin)
c = s["chrome"]["controls"]
bx, by, bw, bh = s["textBox"]["rect"]
def meet(a, b): return min(a[0] + a[2], b[0] + b[2]) > max(a[0], b[0]) and min(a[1] + a[3], b[1] + b[3]) > max(a[1], b[1])
box = (bx, by, bw, bh)
if meet(box, c["tutorial.next"]) or meet(box, c["tutorial.back"]): print("the box %s covers the card'"'"'s buttons" % (box,))
elif meet(box, c["tutorial.card"]): print("the box %s covers the card %s" % (box, c["tutorial.card"]))
elif bx < 0 or by < 0 or bx + bw > 768 or by + bh > 480: print("the box %s leaves the window" % (box,))
else: print("ok")')
  n=$((n + 1))
  bridge "shot $out/text-box-768-$n.png" > /dev/null
  [ "$verdict" = ok ] || fail "with the box opened at $ax $ay: $verdict"
  play "k Escape"
  wait_for "Esc to close the box" box_closed
done
# The box open again, and the card's Next pressed through a hand step.
first=${anchors%% *}; ax=${first%,*}; ay=${first#*,}
before=$(step)
play "m $ax $ay; d; u"
wait_for "the Text tool's box to open" box_open
bridge "shot $out/text-box-768-next.png" > /dev/null
press tutorial.next
expect_step $((before + 1)) "after Next with the Text tool's box open"
box_open || fail "Next closed the Text tool's box"
[ "$(lesson)" = "Cuts and Scenes" ] || fail "the lesson ended"
bridge_quit
echo "lesson steps e2e: ok"
