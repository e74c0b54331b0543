#!/usr/bin/env bash
# A selection limits painting in the running editor, driven through the bridge: on a film opened
# by path, a marquee is dragged on the canvas, then a brush stroke runs from well left of it to
# well right of it, and Ctrl+S saves. The saved film has ink inside the marquee's box and none,
# pixel or swatch id, outside it.
set -euo pipefail
exe=$1
service=$2
client=$3
checker=$4
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

film="$work/film.velmo"
VELMO_E2E_SELCLIP_FILM="$film" "$checker" --gtest_filter=SelectionClipEndToEnd.WritesTheFilmTheEditorOpens \
  > "$work/film.log" 2>&1 || { cat "$work/film.log"; echo "FAIL: the film could not be written"; exit 1; }
bridge_start "$film" --size 1280x800
read -r hx hy hw hh <<< "$(state_hole)"
[ "${hw:-0}" -gt 300 ] || fail "no canvas hole in the state: $(bridge state)"
cx=$((hx + hw / 2))
cy=$((hy + hh / 2))

bridge "set tool marquee" > /dev/null
play "m $((cx - 80)) $((cy - 60)); d; m $cx $cy; m $((cx + 80)) $((cy + 60)); u"
wait_field shell.selection true
box=$(bridge state | python3 -c '
import json, sys
b = json.load(sys.stdin)["selectionBox"]
print(b["x0"], b["y0"], b["x1"], b["y1"])')
read -r bx0 by0 bx1 by1 <<< "$box"
[ "$bx1" -gt "$bx0" ] && [ "$by1" -gt "$by0" ] || fail "the marquee selected nothing: $box"

bridge "set tool brush" > /dev/null
play "m $((cx - 200)) $cy; d; m $((cx - 100)) $cy; m $cx $((cy + 5)); m $((cx + 100)) $cy; m $((cx + 200)) $cy; u"
wait_field history.undo "Paint Stroke"
play "k ctrl+s"
wait_field shell.unsaved false

VELMO_E2E_SELCLIP_SAVED="$film" VELMO_E2E_SELCLIP_BOX="$box" "$checker" \
  --gtest_filter=SelectionClipEndToEnd.TheStrokeLandedOnlyInsideTheMarquee > "$work/check.log" 2>&1 ||
  { cat "$work/check.log"; fail "the saved film was painted outside the marquee $box"; }
bridge_quit
echo "PASS: a brush stroke across a marquee landed only inside it (box $box)"
