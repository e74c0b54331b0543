#!/usr/bin/env bash
# The toolbar and the timeline header of the running editor, on an X server without a window
# manager, sized from outside with xdotool: at 768, 900, 986, 1024 and 1280 px wide, and at scale
# 1.5 on what a 1280 x 800 screen holds, every item published under chrome.controls lies inside
# its strip and apart from the others, with a cut named in 47 characters. Shrunk below its
# minimum (nothing holds it there without a window manager), the window keeps the minimum's
# layout, and the dope sheet is as tall as before once it grows again. At the window's smallest,
# at scale 1 and 1.5, Preferences lies inside the window and its Cancel answers; there and at
# 1280 x 800 and 853 x 533 (scale 1.5) "rects" names the start screen and the Generate
# Inbetweens popup while each shows. Screenshots of each width stay in <out>.
# usage: strip_fit_e2e.sh <velmo> <sockbridge> <client> <velmo_tests_ui> <out folder>,
# on a display of at least 1600 x 1000.
set -euo pipefail
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$1" "$2" "$3" 'autosave=0
whatsnew.build=348'
checker=$4
out=$5
rm -rf "$out"
mkdir -p "$out"
command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup-deps installs it)"

film="$work/long-cut.velmo"
VELMO_E2E_LONG_CUT_FILM="$film" "$checker" --gtest_filter=StripFitEndToEnd.WritesTheLongCutNameFilm \
  > "$work/film.log" 2>&1 || fail "the film was not written: $(cat "$work/film.log")"

state_window() {
  bridge state | sed -n 's/^  "window": { "w": \([0-9]*\), "h": \([0-9]*\) },$/\1 \2/p'
}
window_is() { [ "$(state_window)" = "$1 $2" ]; }
# Sizes the editor's window from outside, as a user's drag would, and waits for the editor to
# lay itself out at the size (two more frames: the rects of the frame before are gone by then).
size_window() {
  local id
  id=$(xdotool search --all --pid "$pid" --name Velmo | head -n 1)
  [ -n "$id" ] || fail "the editor's window is not on the X server"
  xdotool windowsize "$id" "$1" "$2"
  wait_for "the editor to see its window at $1 x $2 (physical)" window_is "$3" "$4"
  bridge_frames 3
}

# Every toolbar item inside the toolbar strip and every header item inside the header's 24 px,
# none overlapping another; the edit group and the sticky keys always there, each view item
# either drawn or behind the "more" button, and that button apart from the right column's fold.
# The title's width goes to title.txt.
check_strips() {
  local what=$1
  bridge rects > "$work/rects.json"
  bridge state > "$work/state.json"
  if ! python3 - "$work/rects.json" "$work/state.json" "$what" > "$work/title.txt" 2> "$work/check.log" << 'EOF'
import json, sys
rects = json.load(open(sys.argv[1]))
controls = json.load(open(sys.argv[2]))["chrome"]["controls"]
what = sys.argv[3]
problems = []
def boxes(prefix):
    return {k: v for k, v in controls.items() if k.startswith(prefix)}
def check(prefix, strip):
    sx, sy, sw, sh = strip
    got = boxes(prefix)
    for name, (x, y, w, h) in got.items():
        # The published rects are whole pixels, each corner rounded on its own: one pixel of slack.
        if x < sx - 1 or y < sy - 1 or x + w > sx + sw + 1 or y + h > sy + sh + 1:
            problems.append("%s %s lies outside its strip %s" % (name, [x, y, w, h], strip))
    names = sorted(got)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            ax, ay, aw, ah = got[a]
            bx, by, bw, bh = got[b]
            if ax + 1 < bx + bw and bx + 1 < ax + aw and ay + 1 < by + bh and by + 1 < ay + ah:
                problems.append("%s %s overlaps %s %s" % (a, got[a], b, got[b]))
    return got
t = rects["toolbar"]
tool = check("toolbar.", (t["x"], t["y"], t["w"], t["h"]))
tl = rects["timeline"]
head = check("timeline.", (tl["x"], tl["y"], tl["w"], 24))
for item in ("undo", "redo", "copy", "paste", "shift", "ctrl"):
    if "toolbar." + item not in tool:
        problems.append("toolbar.%s is not drawn" % item)
view = ("zoomout", "zoom", "zoomin", "fit", "dim", "rotl", "angle", "level", "rotr", "flip", "stab")
if "toolbar.more" not in tool and any("toolbar." + v not in tool for v in view):
    problems.append("view items are missing and there is no chevron")
# The toolbar's "more" button at its right end and the right column's fold button beside it keep
# room between them (they also differ in mark and tooltip: tests/ui/strip_layout_test.cpp).
if "toolbar.more" in tool:
    fold = controls.get("dock.foldRight")
    if fold is None:
        problems.append("the right column's fold button is not published")
    elif fold[0] - (tool["toolbar.more"][0] + tool["toolbar.more"][2]) < 6:
        problems.append("toolbar.more %s and dock.foldRight %s touch" % (tool["toolbar.more"], fold))
for item in ("fold", "fold2", "title", "generate", "animatic", "zoomout", "zoomin"):
    if "timeline." + item not in head:
        problems.append("timeline.%s is not drawn" % item)
if problems:
    sys.stderr.write("\n".join("%s: %s" % (what, p) for p in problems) + "\n")
    sys.exit(1)
print(head["timeline.title"][2])
EOF
  then
    fail "$(cat "$work/check.log")"
  fi
}

bridge_start --size 1280x800 "$film"
for w in 1280 986 900 768 1024; do
  size_window "$w" 800 "$w" 800
  check_strips "$w px"
  bridge "shot $out/window-$w.png" > /dev/null
done
# The title was shortened at 1024 and stands whole at 1280: the long name did reach the header.
short=$(cat "$work/title.txt")
size_window 1280 800 1280 800
check_strips "1280 px again"
whole=$(cat "$work/title.txt")
[ "$short" -lt "$whole" ] || fail "the title is $short px at 1024 and $whole px at 1280: not shortened"

# At the minimum the chevron opens a strip below the toolbar with every item the toolbar left
# out, side by side; a click beside it closes it.
size_window 768 800 768 800
check_strips "768 px, before the chevron"
cp "$work/state.json" "$work/closed.json"
at=$(control toolbar.more)
[ -n "$at" ] || fail "no chevron at 768 px"
play "m $at; d; u"
bridge_frames 2
bridge state > "$work/open.json"
if ! python3 - "$work/closed.json" "$work/open.json" > "$work/check.log" 2>&1 << 'EOF'
import json, sys
closed = json.load(open(sys.argv[1]))["chrome"]["controls"]
opened = json.load(open(sys.argv[2]))["chrome"]["controls"]
view = ["toolbar." + v for v in ("zoomout", "zoom", "zoomin", "fit", "dim", "rotl", "angle", "level", "rotr", "flip", "stab")]
folded = [v for v in view if v not in closed]
assert folded, "nothing was folded at 768 px"
bar_bottom = closed["toolbar.undo"][1] + closed["toolbar.undo"][3]
for name in folded:
    assert name in opened, "%s is not in the chevron's strip" % name
    x, y, w, h = opened[name]
    assert y >= bar_bottom and x >= 0 and x + w <= 768, "%s %s is not below the toolbar" % (name, opened[name])
for i, a in enumerate(folded):
    for b in folded[i + 1:]:
        ax, ay, aw, ah = opened[a]
        bx, by, bw, bh = opened[b]
        assert not (ax + 1 < bx + bw and bx + 1 < ax + aw and ay + 1 < by + bh and by + 1 < ay + ah), \
            "%s %s overlaps %s %s" % (a, opened[a], b, opened[b])
EOF
then
  fail "the chevron's strip: $(cat "$work/check.log")"
fi
bridge "shot $out/window-768-chevron-open.png" > /dev/null
play "m 720 10; d; u"  # the menu bar beside its menus
bridge_frames 2
check_strips "768 px, the chevron's strip closed"

# Preferences at the window's smallest: "rects" names its frame, which lies inside the window,
# its Save and Cancel lie inside the frame, and Cancel answers a click where it stands.
dialog_shown() { [[ "$(bridge rects)" == *"\"dialogId\": \"$1\""* ]]; }
dialog_gone() { [[ "$(bridge rects)" != *'"dialogId"'* ]]; }
check_prefs_fit() {
  local what=$1 shot=$2
  bridge "set dialog.prefs-dialog 1" > /dev/null
  wait_for "Preferences to show $what" dialog_shown prefs-dialog
  bridge_frames 2
  bridge rects > "$work/rects.json"
  bridge state > "$work/state.json"
  if ! python3 - "$work/rects.json" "$work/state.json" > "$work/check.log" 2>&1 << 'EOF'
import json, sys
rects = json.load(open(sys.argv[1]))
state = json.load(open(sys.argv[2]))
ww, wh = state["window"]["w"], state["window"]["h"]
x, y, w, h = rects["dialog"]
assert rects["dialogId"] == "prefs-dialog", rects["dialogId"]
assert x >= 0 and y >= 0 and x + w <= ww and y + h <= wh, \
    "the frame %s reaches outside the %d x %d window" % (rects["dialog"], ww, wh)
for name in ("Save", "Cancel"):
    bx, by, bw, bh = state["chrome"]["controls"]["dialog.prefs-dialog." + name]
    # The published rects are whole pixels, each corner rounded on its own: one pixel of slack.
    assert bx >= x - 1 and by >= y - 1 and bx + bw <= x + w + 1 and by + bh <= y + h + 1, \
        "%s %s lies outside the frame %s" % (name, [bx, by, bw, bh], rects["dialog"])
EOF
  then
    fail "Preferences $what: $(cat "$work/check.log")"
  fi
  bridge "shot $out/$shot" > /dev/null
  play "m $(control dialog.prefs-dialog.Cancel); d; u"
  wait_for "Cancel to close Preferences $what" dialog_gone
}

# The start screen and the Generate Inbetweens popup are cards of their own, not modal dialogs:
# while each shows, "rects" names it as the dialog in front all the same, with a frame inside the
# window that holds its controls; shut, it is named no more.
check_cards_named() {
  local what=$1 tag=$2 id controls
  for id in start-screen generate-pop; do
    case $id in
      start-screen) controls="start.new start.open start.tutorials" ;;
      generate-pop) controls="" ;;  # its buttons are not among the listed controls
    esac
    bridge "set dialog.$id 1" > /dev/null
    wait_for "$id to be named $what" dialog_shown "$id"
    bridge_frames 2
    bridge rects > "$work/rects.json"
    bridge state > "$work/state.json"
    if ! python3 - "$work/rects.json" "$work/state.json" "$id" $controls > "$work/check.log" 2>&1 << 'EOF'
import json, sys
rects = json.load(open(sys.argv[1]))
state = json.load(open(sys.argv[2]))
ww, wh = state["window"]["w"], state["window"]["h"]
assert rects["dialogId"] == sys.argv[3], rects["dialogId"]
x, y, w, h = rects["dialog"]
assert x >= 0 and y >= 0 and x + w <= ww and y + h <= wh, \
    "the frame %s reaches outside the %d x %d window" % (rects["dialog"], ww, wh)
for name in sys.argv[4:]:
    bx, by, bw, bh = state["chrome"]["controls"][name]
    assert bx >= x - 1 and by >= y - 1 and bx + bw <= x + w + 1 and by + bh <= y + h + 1, \
        "%s %s lies outside the frame %s" % (name, [bx, by, bw, bh], rects["dialog"])
EOF
    then
      fail "$id $what: $(cat "$work/check.log")"
    fi
    bridge "shot $out/$id-$tag.png" > /dev/null
    bridge "set dialog.$id 0" > /dev/null
    wait_for "$id to be shut $what" dialog_gone
  done
}

# Below the minimum: laid out at 768 x 480 and cut, the sheet's stored height untouched.
timeline_height() { bridge state | python3 -c 'import json, sys; print(int(json.load(sys.stdin)["chrome"]["timelineH"]))'; }
rect_of() { bridge rects | python3 -c 'import json, sys; r = json.load(sys.stdin)[sys.argv[1]]; print(int(r["x"]), int(r["y"]), int(r["w"]), int(r["h"]))' "$1"; }
[ "$(timeline_height)" = 225 ] || fail "the dope sheet is $(timeline_height) high before the window shrinks"
size_window 600 300 600 300
read -r tx ty tw th <<< "$(rect_of toolbar)"
[ "$tw" = $((768 - 450)) ] || fail "the toolbar is $tw wide in a 600 x 300 window, not the minimum's 318"
read -r lx ly lw lh <<< "$(rect_of timeline)"
[ "$ly" = $((480 - 34 - 225)) ] || fail "the timeline starts at $ly in a 600 x 300 window, not the minimum's 221"
bridge "shot $out/window-600x300.png" > /dev/null
size_window 1280 800 1280 800
[ "$(timeline_height)" = 225 ] || fail "the dope sheet is $(timeline_height) high after the window grew back, not 225"
read -r lx ly lw lh <<< "$(rect_of timeline)"
[ "$lh" = 225 ] || fail "the timeline is $lh high after the window grew back, not 225"
check_cards_named "at 1280 x 800" 1280x800
size_window 768 480 768 480
check_prefs_fit "at 768 x 480" prefs-768x480.png
check_cards_named "at 768 x 480" 768x480
bridge_quit

# Scale 1.5: the window a 1280 x 800 screen holds is 853 x 533 logical pixels.
VELMO_DPI_SCALE=1.5 bridge_start --size 853x533 "$film"
wait_for "the editor at 853 x 533" window_is 853 533
check_strips "853 px at scale 1.5"
bridge "shot $out/window-1280x800-scale150.png" > /dev/null
check_cards_named "at 853 x 533, scale 1.5" 853x533-scale150
size_window 1152 720 768 480
check_prefs_fit "at 768 x 480, scale 1.5" prefs-768x480-scale150.png
check_cards_named "at 768 x 480, scale 1.5" 768x480-scale150
bridge_quit
echo "PASS: the toolbar and the timeline header keep their items apart from 768 px up, and below the minimum the layout holds"
