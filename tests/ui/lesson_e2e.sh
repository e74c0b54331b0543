#!/usr/bin/env bash
# The start screen and a stock lesson, end to end: the editor started without a project in a
# private folder of its own shows the start screen; its tutorial list starts "Your First
# Animation", which is then run to its end by hand steps sent over the bridge (strokes, keys and
# the card's Next and Done buttons). Screenshots of the start screen, both of its sides and the
# lesson card are kept in the output folder.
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
click() {
  local rect
  rect=$(state "' '.join(str(int(v)) for v in s['chrome']['controls'].get('$1', []))")
  [ -n "$rect" ] || fail "no control '$1' in the state"
  read -r x y w h <<< "$rect"
  bridge "hand m $((x + w / 2)) $((y + h / 2)); d; u" > /dev/null
  bridge_settle
}
step() { state "s['tutorial']['step']"; }
expect_step() { [ "$(step)" = "$1" ] || fail "$2: the lesson is at step $(step), not $1"; }

bridge_start  # the default window, 1600 x 1000

[ "$(state "s['chrome']['startScreen']")" = True ] || fail "no start screen without a project"
bridge "shot $out/start-recent.png" > /dev/null
click start.tutorials
bridge "shot $out/start-tutorials.png" > /dev/null
[ -d "$work/tutorials" ] || fail "the lessons were not installed beside the program"
[ "$(ls "$work/tutorials" | grep -c '\.ini$')" = 7 ] || fail "not seven stock lessons: $(ls "$work/tutorials")"
# The Text tool in hand, as "Your First Drawing" leaves it: a drag on the sheet would open a text
# box. The first step says to pick the Brush (B), and the user does.
[ "$(bridge "set tool text")" = ok ] || fail "the Text tool could not be picked"
click start.row0
[ "$(state "s['chrome']['startScreen']")" = False ] || fail "the start screen stayed after a lesson was chosen"
[ "$(state "s['tutorial']['lesson']")" = "Your First Animation (Recommended)" ] || fail "the first lesson did not start"
expect_step 0 "at the start"
bridge "shot $out/lesson-step1.png" > /dev/null
bridge "hand k B" > /dev/null; bridge_settle
[ "$(state "s['shell']['tool']")" = brush ] || fail "B did not pick the Brush: $(state "s['shell']['tool']")"

read -r hx hy hw hh < <(state "' '.join(str(int(s['hole'][k])) for k in ('x', 'y', 'w', 'h'))")
x0=$((hx + hw / 5)); y0=$((hy + hh / 4)); x1=$((hx + hw / 3)); y1=$((hy + hh / 3))
stroke() { bridge "hand m $x0 $y0; d; m $(((x0 + x1) / 2)) $y1; m $x1 $y0; u" > /dev/null; bridge_settle; }

stroke
expect_step 1 "after the first pose"
bridge "hand k RightArrow" > /dev/null; bridge_settle
expect_step 2 "after stepping to frame 1"
stroke
expect_step 3 "after the second pose"
bridge "shot $out/lesson-step4.png" > /dev/null
click tutorial.next
expect_step 4 "after Next on the onion-skin step"
bridge "set loop cut" > /dev/null  # the short film would otherwise stop by itself before the check
bridge "hand k Space" > /dev/null; bridge_settle
expect_step 5 "after Play"
bridge "hand k Space" > /dev/null; bridge_settle
expect_step 6 "after Stop"
click tutorial.next
expect_step 7 "after the last step"
# The card dragged by its title far past the window's left edge stops inside it, title bar and
# Done included.
read -r kx ky kw kh < <(state "' '.join(str(int(v)) for v in s['chrome']['controls']['tutorial.card'])")
bridge "hand m $((kx + 40)) $((ky + 8)); d; m $((kx - 200)) $((ky + 8)); m -600 $((ky + 8)); u" > /dev/null
bridge_settle
read -r kx ky kw kh < <(state "' '.join(str(int(v)) for v in s['chrome']['controls']['tutorial.card'])")
[ "$kx" -ge 0 ] && [ "$ky" -ge 0 ] || fail "the card was dragged out of the window: $kx $ky $kw $kh"
read -r dx dy dw dh < <(state "' '.join(str(int(v)) for v in s['chrome']['controls']['tutorial.done'])")
[ "$dx" -ge 0 ] || fail "Done was dragged out of the window: $dx $dy $dw $dh"
bridge "shot $out/lesson-complete.png" > /dev/null
click tutorial.done
[ "$(state "s['tutorial']['lesson']")" = "" ] || fail "Done did not end the lesson"
expect_step -1 "after Done"

# The same lesson picked with the playhead on the film's last frame: Next Frame has nowhere to go
# there, so the card says to step back instead, and stepping back finishes the step. The lesson
# runs to its end without Skip.
last=$(($(state "s['doc']['frames']") - 1))
[ "$(bridge "set frame $last")" = ok ] || fail "the playhead could not be put on the last frame"
[ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown again"
bridge_settle
click start.tutorials
click start.row0
expect_step 0 "at the start on the last frame"
stroke
expect_step 1 "after the first pose on the last frame"
bridge "hand k RightArrow" > /dev/null; bridge_settle
expect_step 1 "after Next Frame on the last frame, where it has nowhere to go"
wait_control tutorial.stephint
bridge "shot $out/lesson-last-frame-hint.png" > /dev/null
bridge "hand k LeftArrow" > /dev/null; bridge_settle
expect_step 2 "after stepping back from the last frame"
[ "$(state "s['playhead']['frame']")" = $((last - 1)) ] || fail "the playhead is not one frame back from the end"
[ -z "$(state "s['chrome']['controls'].get('tutorial.stephint', '')")" ] || fail "the hint stayed after the step"
stroke
expect_step 3 "after the second pose, on the frame before the last"
click tutorial.next
bridge "hand k Space" > /dev/null; bridge_settle
expect_step 5 "after Play from near the end"
bridge "hand k Space" > /dev/null; bridge_settle
expect_step 6 "after Stop from near the end"
click tutorial.next
expect_step 7 "after the last step, begun on the last frame"
click tutorial.done

# "Your First Drawing" at the default window size: every step that points at a control frames
# it where the user can see it (inside the window and, for a tool, inside the dock), never a
# control scrolled out of sight.
[ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown again"
bridge_settle
click start.tutorials
click start.row2
[ "$(state "s['tutorial']['lesson']")" = "Your First Drawing" ] || fail "the drawing lesson did not start"
read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
[ "$wx $wy" = "1600 1000" ] || fail "not the default window size: $wx x $wy"
dock=$(bridge rects | python3 -c "import json, sys; r = json.load(sys.stdin)['dockLeft']; print(r['y'] + r['h'])")
points=(strip.dockLeft tool.brush - tool.eraser toolbar.undo tool.fill tool.marquee - strip.menu tool.text -)
# A step whose condition already holds (the brush is the tool at the start) moves on by itself.
for _ in "${points[@]}"; do
  i=$(step)
  [ "$i" -ge "${#points[@]}" ] && break
  point=${points[$i]}
  if [ "$point" != - ]; then
    # A control cut off by its region is brought into view first, framed a few frames later.
    pointer_drawn() { [ -n "$(state "s['chrome']['controls'].get('tutorial.pointer', '')")" ]; }
    wait_for "step $((i + 1)) to frame $point" pointer_drawn
    shown=$(state "' '.join(str(int(v)) for v in s['chrome']['controls'].get('tutorial.pointer', []))")
    [ -n "$shown" ] || { bridge "shot $out/drawing-step$((i + 1)).png" > /dev/null; fail "step $((i + 1)) frames nothing for $point"; }
    read -r px py pw ph <<< "$shown"
    [ $((py + ph)) -le "$wy" ] || fail "step $((i + 1)): the frame for $point runs off the window"
    case $point in tool.*) [ $((py + ph)) -le "${dock%.*}" ] || fail "step $((i + 1)): $point is framed below the dock";; esac
  fi
  [ "$i" = 6 ] && bridge "shot $out/drawing-marquee.png" > /dev/null
  click tutorial.next
done
expect_step 11 "after the drawing lesson's last step"
bridge_quit

# At 1280 x 800 the left dock is too short for the brush card: "The Workspace" and "Your First
# Drawing" frame every control they point at only once it shows whole (brought into view first),
# and each pulsing frame lies inside the window and inside the strip that holds the control (a
# strip framed itself is framed along its own edges, never across its neighbours).
bridge_start --size 1280x800
# The quit above kept the unsaved drawing: its recovery offer is put aside.
[ "$(bridge "set dialog.recover-dialog 0")" = ok ] || fail "the recovery offer could not be shut"
bridge_settle
read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
[ "$wx $wy" = "1280 800" ] || fail "not the 1280 x 800 window: $wx x $wy"
frame_drawn() { [ -n "$(state "s['chrome']['controls'].get('tutorial.frame', '')")" ]; }
# walk_lesson <tag> <start row> <lesson name> <the point of each step, - for none>
walk_lesson() {
  local tag=$1 row=$2 name=$3
  shift 3
  local points=("$@") i point strip verdict
  [ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown again"
  bridge_settle
  click start.tutorials
  click "start.$row"
  [ "$(state "s['tutorial']['lesson']")" = "$name" ] || fail "$name did not start"
  for _ in "${points[@]}"; do
    i=$(step)
    [ "$i" -ge "${#points[@]}" ] && break
    point=${points[$i]}
    if [ "$point" != - ]; then
      case $point in
        tool.*) strip=dockLeft ;;
        toolbar.*) strip=toolbar ;;
        *) strip=${point#strip.} ;;
      esac
      wait_for "$tag step $((i + 1)) to frame $point" frame_drawn
      bridge "shot $out/$tag-1280-step$((i + 1)).png" > /dev/null
      verdict=$(bridge state | python3 -c "
import json, subprocess, sys
s = json.load(sys.stdin)
c = s['chrome']['controls']
r = json.loads(subprocess.run(['$bridge_client', '--socket', '$sock', 'rects'], capture_output=True, text=True).stdout)['$strip']
fx, fy, fw, fh = c['tutorial.frame']
px, py, pw, ph = c['tutorial.pointer']
if fx < 0 or fy < 0 or fx + fw > $wx or fy + fh > $wy: print('the frame runs off the window'); sys.exit()
if fx < r['x'] - 0.5 or fy < r['y'] - 0.5 or fx + fw > r['x'] + r['w'] + 0.5 or fy + fh > r['y'] + r['h'] + 0.5:
    print('the frame %s leaves the strip $strip %s' % (c['tutorial.frame'], r)); sys.exit()
# A tab is 22 px tall and a tool slot 34: a tool cut off by the dock's edge is shorter.
if '$point'.startswith('tool.') and ph < 20: print('the tool is framed cut off: %s' % c['tutorial.pointer']); sys.exit()
print('ok')")
      [ "$verdict" = ok ] || fail "$tag step $((i + 1)), $point: $verdict"
    fi
    click tutorial.next
  done
}
walk_lesson workspace row1 "The Workspace" - strip.hole strip.menu strip.toolbar strip.dockLeft strip.dockRight \
  strip.timeline strip.transport strip.menu -
expect_step 10 "after the workspace lesson's last step"
click tutorial.done
walk_lesson drawing row2 "Your First Drawing" "${points[@]}"
expect_step 11 "after the drawing lesson's last step at 1280 x 800"
bridge_quit

# At scale 1.5 on a 1280 x 800 screen (853 x 533 logical pixels) the paper fills the canvas. The
# lesson card stands clear of it, so the first pose of "Your First Animation" is drawn on the
# paper as the step asks, with the card where it was put; a stroke begun on the paper that ends
# on the card is the user's, not the card's. The toolbar folds its view controls there: the
# toolbar step of "The Workspace" says where they went.
VELMO_DPI_SCALE=1.5 bridge_start --size 853x533
[ "$(bridge "set dialog.recover-dialog 0")" = ok ] || fail "the recovery offer could not be shut"
bridge_settle
read -r wx wy < <(state "'%d %d' % (s['window']['w'], s['window']['h'])")
[ "$wx $wy" = "853 533" ] || fail "not the 853 x 533 window at scale 1.5: $wx x $wy"
[ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown again"
bridge_settle
click start.tutorials
click start.row0
expect_step 0 "at the start at scale 1.5"
wait_control tutorial.card
bridge "shot $out/lesson-scale150-step1.png" > /dev/null
# The paper, fitted into the canvas and centred in it, and the share of it the card covers.
read -r px py pw ph covered < <(bridge state | python3 -c '
import json, sys
s = json.load(sys.stdin)
h, z, d = s["hole"], s["shell"]["zoom"], s["doc"]
w, v = d["w"] * z, d["h"] * z
x, y = h["x"] + (h["w"] - w) / 2, h["y"] + (h["h"] - v) / 2
c = s["chrome"]["controls"]["tutorial.card"]
over = max(0, min(x + w, c[0] + c[2]) - max(x, c[0])) * max(0, min(y + v, c[1] + c[3]) - max(y, c[1]))
print("%d %d %d %d %.3f" % (x, y, w, v, over / (w * v)))')
# The pose across the middle of the paper, as a user draws it.
cx=$((px + pw / 2)); cy=$((py + ph / 2))
bridge "hand m $((cx - pw / 3)) $cy; d; m $cx $((cy - ph / 6)); m $((cx + pw / 3)) $cy; u" > /dev/null
bridge_settle
expect_step 1 "after the first pose drawn on the paper at scale 1.5"
python3 -c "import sys; sys.exit(0 if $covered <= 0.2 else 1)" ||
  fail "the lesson card covers $covered of the paper at scale 1.5 ($(state "s['chrome']['controls']['tutorial.card']"))"
bridge "hand k RightArrow" > /dev/null; bridge_settle
expect_step 2 "after stepping to frame 1 at scale 1.5"
read -r kx ky kw kh < <(state "' '.join(str(int(v)) for v in s['chrome']['controls']['tutorial.card'])")
bridge "hand m $cx $cy; d; m $(((cx + kx + kw / 2) / 2)) $(((cy + ky + kh / 2) / 2)); m $((kx + kw / 2)) $((ky + kh / 2)); u" \
  > /dev/null
bridge_settle
expect_step 3 "after a second pose that ran from the paper onto the card"
[ "$(state "s['history']['undo']")" = "Paint Stroke" ] || fail "the stroke onto the card was not drawn"
[ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be shown again"
bridge_settle
click start.tutorials
click start.row1
[ "$(state "s['tutorial']['lesson']")" = "The Workspace" ] || fail "The Workspace did not start at scale 1.5"
for _ in 1 2 3; do click tutorial.next; done
expect_step 3 "at the workspace lesson's toolbar step at scale 1.5"
wait_control toolbar.more
wait_control tutorial.folded
bridge "shot $out/workspace-scale150-toolbar.png" > /dev/null
bridge_quit
echo "lesson e2e: ok"
