#!/usr/bin/env bash
# Esc and double clicks on the running editor at its smallest window, 768 x 480, by hand steps
# over the bridge. During a lesson, Esc closes the File menu and then a layer's right-click menu,
# one at a time, and the lesson stays where it was; a double click on the Export dialog's Export
# (its second press 2 to 18 frames after the first) starts an export that runs to its end: the
# Cancel that takes Export's place does not take the second click. Screenshots stay in the output
# folder.
# usage: escape_e2e.sh <velmo> <sockbridge> <client> <out folder>
set -euo pipefail
exe=$1
service=$2
client=$3
out=$4
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'whatsnew.build=348
autosave=0'
rm -rf "$out"
mkdir -p "$out"
shots=$out  # where `shot` keeps its pictures
# One value of the state: a Python expression over the parsed JSON `s`.
state() { bridge state | python3 -c "import json, sys; s = json.load(sys.stdin); print($1)"; }
# One strip of `rects` as "x y w h".
strip() { bridge rects | python3 -c "import json, sys; r = json.load(sys.stdin)['$1']; print(int(r['x']), int(r['y']), int(r['w']), int(r['h']))"; }
# Waits until the popups open are $1 and the bar's open menu is "$2".
wait_front() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ "$(state "'%d %s' % (s['chrome']['front']['popups'], s['chrome']['front']['menu'])")" = "$1 $2" ]; do
    ((SECONDS < deadline)) || fail "the popups stayed $(state "s['chrome']['front']"), not $1 with menu '$2'"
    bridge_frames 1
  done
}
lesson_is() {
  [ "$(state "'%s %d' % (s['tutorial']['lesson'], s['tutorial']['step'])")" = "$1" ] || fail "$2: the lesson is $(state "s['tutorial']")"
}

bridge_start --size 768x480
[ "$(field chrome.startScreen)" = true ] || fail "no start screen without a project"
press start.tutorials
press start.row0
wait_field tutorial.step 0
running=$(state "'%s %d' % (s['tutorial']['lesson'], s['tutorial']['step'])")
[ "$(field tutorial.lesson)" != "" ] || fail "no lesson started from the start screen"

# The File menu, opened by a click on its title at the bar's left end, and Esc.
read -r mx my mw mh <<< "$(strip menu)"
play "m $((mx + 18)) $((my + mh / 2)); d; u"
wait_front 1 File
shot lesson-file-menu
play "k Escape"
wait_front 0 ""
lesson_is "$running" "after Esc closed the File menu"
shot lesson-file-menu-closed

# The top layer's right-click menu in the dope sheet's layer column, and Esc.
layer=$(field shell.layer)
read -r lx ly lw lh <<< "$(strip layerNames)"
play "m $((lx + 90)) $((ly + 14 + 22 + 15)); d r; u r"
wait_front 1 ""
[ "$(state "s['chrome']['front']['modal']")" = False ] || fail "a dialog stands in front, not the layer's menu"
layer=$(field shell.layer)  # the right-click makes its layer the active one
shot lesson-layer-menu
play "k Escape"
wait_front 0 ""
lesson_is "$running" "after Esc closed the layer's menu"
[ "$(field shell.layer)" = "$layer" ] || fail "Esc changed the active layer"
shot lesson-layer-menu-closed
# With nothing in front, Esc ends the lesson.
play "k Escape"
wait_field tutorial.step -1

# A double click on Export: the export runs to its end and writes every frame.
frames=$(field doc.frames)
bridge "set dialog.export-dialog 1" > /dev/null
wait_control dialog.export-dialog.path
# Dragged by its title to the window's foot, where it stops: once the export runs, the footer's
# progress bar lifts the dialog by a row and its Cancel comes exactly where Export was.
read -r dx dy dw dh <<< "$(bridge rects | python3 -c "import json, sys; d = json.load(sys.stdin)['dialog']; print(*(int(v) for v in d))")"
tx=$((dx + dw / 2)); ty=$((dy + 8))
play "m $tx $ty; d; m $tx $((ty + 40)); m $tx $((ty + 120)); m $tx $((ty + 300)); u"
read -r dx dy dw dh <<< "$(bridge rects | python3 -c "import json, sys; d = json.load(sys.stdin)['dialog']; print(*(int(v) for v in d))")"
# It keeps a margin of 8 px from the window's edges.
[ $((dy + dh)) -ge $(( $(field window.h) - 8 - 1 )) ] || fail "the Export dialog did not reach the window's foot: $dy + $dh"
for gap in 0 2 8 16; do
  folder="$work/frames-$gap"
  press dialog.export-dialog.path
  play "k ctrl+a; t $folder"
  read -r x y <<< "$(control dialog.export-dialog.Export)"
  [ -n "$x" ] || fail "no Export button"
  waits=""
  [ "$gap" = 0 ] || waits="w $gap; "
  before=$(field export.message)
  play "m $x $y; d; u; ${waits}d; u"
  deadline=$((SECONDS + E2E_WAIT))
  until [ "$(field export.running)" = false ] && [ "$(field export.message)" != "$before" ]; do
    ((SECONDS < deadline)) || fail "the export into $folder never ended: $(field export.message)"
    bridge_frames 1
  done
  [ "$(field export.message)" = "exported -> $folder" ] ||
    fail "a double click on Export ($gap frames between the clicks) ended: $(field export.message)"
  written=$(find "$folder" -name '*.png' | wc -l)
  [ "$written" = "$frames" ] || fail "the export wrote $written of $frames frames"
  if [ "$gap" = 8 ]; then shot export-done; fi
done
press dialog.export-dialog.Close
bridge_quit
echo "escape e2e: ok"
