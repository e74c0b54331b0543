#!/usr/bin/env bash
# Clicks beside a popup, end to end on the editor started without a project: the click that
# closes the start screen closes it and nothing more (no stroke, no step, the film still saved);
# the Generate Inbetweens popup opened with G goes for good on a click outside it, on Escape and
# on G again, and the stroke drawn after it lands. The view zoomed to both ends of its range is
# drawn (the slate's text at 1% among it). Screenshots stay in the output folder.
# usage: popup_clicks_e2e.sh <velmo> <sockbridge> <client> <out folder>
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
# One value of the state: a Python expression over the parsed JSON `s`.
state() { bridge state | python3 -c "import json, sys; s = json.load(sys.stdin); print($1)"; }
steps() { state "s['history']['steps']"; }

bridge_start  # the default window, 1600 x 1000
[ "$(state "s['chrome']['startScreen']")" = True ] || fail "no start screen without a project"
read -r hx hy hw hh < <(state "' '.join(str(int(s['hole'][k])) for k in ('x', 'y', 'w', 'h'))")
# On the paper, right of the centred start card and above where the in-between popup grows up
# from the canvas's lower-left corner.
x0=$((hx + hw * 3 / 4)); y0=$((hy + hh / 4)); x1=$((hx + hw * 7 / 8)); y1=$((hy + hh / 3))
stroke() { play "m $x0 $y0; d; m $(((x0 + x1) / 2)) $y1; m $x1 $y0; u"; }

bridge "shot $out/start-screen.png" > /dev/null
play "m $x0 $y0; d; u"
[ "$(state "s['chrome']['startScreen']")" = False ] || fail "a click beside the start screen left it open"
[ "$(steps)" = 0 ] || fail "the click that closed the start screen made $(steps) step(s): $(state "s['history']['undo']")"
[ "$(state "s['shell']['unsaved']")" = False ] || fail "the click that closed the start screen marked the film unsaved"
bridge "shot $out/start-closed.png" > /dev/null
stroke
[ "$(steps)" = 1 ] || fail "a stroke after the start screen closed made $(steps) steps"

# way: what shuts the popup; every way is followed by a stroke, which must land.
for way in click Escape G; do
  bridge "shot $work/before.png" > /dev/null
  play "k G"
  bridge "shot $out/generate-open-$way.png" > /dev/null
  cmp -s "$work/before.png" "$out/generate-open-$way.png" && fail "G did not open the in-between popup"
  before=$(steps)
  case $way in
    click) play "m $x1 $y1; d; u" ;;
    *) play "k $way" ;;
  esac
  [ "$(steps)" = "$before" ] || fail "shutting the popup with $way made a step"
  bridge "shot $out/generate-shut-$way.png" > /dev/null
  cmp -s "$work/before.png" "$out/generate-shut-$way.png" || fail "the popup still shows after $way"
  stroke
  [ "$(steps)" = $((before + 1)) ] || fail "the stroke after $way did not land ($(steps) steps, $before before)"
done

for zoom in 0.01 0.02 64; do
  [ "$(bridge "set zoom $zoom")" = ok ] || fail "set zoom $zoom was refused"
  bridge_frames 3
  bridge "shot $out/zoom-$zoom.png" > /dev/null
done
[ "$(bridge "set fit 1")" = ok ] || fail "set fit 1 was refused"
bridge_quit
echo "popup clicks e2e: ok"
