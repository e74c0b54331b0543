#!/usr/bin/env bash
# Editing requests in the running editor, driven through the bridge on a linework film whose
# palette is empty: the palette is filled as the film opens, with nothing for Ctrl+Z to take
# back; "Tween to Next Key" in the dope sheet's cell menu fills the gap between two keys as one
# undo step; the transform box's round commit button bakes a moved box in; and a damaged project
# opened by path says why in the notice dialog while the film on screen stays. The screenshots
# stay in the folder given as the fifth argument.
set -euo pipefail
exe=$1
service=$2
client=$3
checker=$4
shots=${5:-}
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

film="$work/film.velmo"
VELMO_E2E_LINEWORK_FILM="$film" "$checker" --gtest_filter=EditingEndToEnd.WritesTheLineworkFilmTheEditorOpens \
  > "$work/film.log" 2>&1 || { cat "$work/film.log"; echo "FAIL: the film could not be written"; exit 1; }
bridge_start "$film" --size 1280x800

# The empty palette was filled as the film opened: no undo step, no unsaved change.
swatches=$(field palette.swatches)
[ "$swatches" -gt 0 ] || fail "the opened film's palette is still empty"
[ "$(field history.undo)" = "" ] || fail "opening the film left an undo step: $(field history.undo)"
[ "$(field shell.unsaved)" = false ] || fail "filling the palette marked the film unsaved"
play "k ctrl+z"
[ "$(field palette.swatches)" = "$swatches" ] || fail "Ctrl+Z on a fresh film emptied the palette"

# Tween to Next Key from the cell menu of frame 3 (index 2), between the keys on 1 and 5.
read -r tx ty tw th < <(bridge rects | sed -n 's/.*"timeline": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }.*/\1 \2 \3 \4/p')
[ "${th:-0}" -gt 100 ] || fail "no timeline strip: $(bridge rects)"
row=$((ty + 24 + 14 + 22 + 15))  # the top row: the film's only layer
play "m $((tx + 148 + 2 * 26 + 13)) $row; d r; u r"
wait_control sheet.tween
read -r mx my <<< "$(control sheet.tween)"
play "m $mx $my; d; u"
wait_field history.undo Tween
[ "$(field history.steps)" = 1 ] || fail "the tween took $(field history.steps) undo steps"
[ "$(field memory.liveCels)" = 5 ] || fail "the tween left $(field memory.liveCels) cels, not the two keys and three in-betweens"
bridge "set frame 2" > /dev/null
shot tweened

# The transform tool lifts the key on frame 1; the round buttons sit under its box.
bridge "set frame 0" > /dev/null
bridge "set tool transform" > /dev/null
wait_field float.active true
play "w 2"
shot lifted
read -r hx hy hw hh < <(bridge state | sed -n 's/.*"hole": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }.*/\1 \2 \3 \4/p')
# The buttons' centres and the count of teal box pixels, looked for in the canvas hole only.
read -r commit_x commit_y cancel_x cancel_y teal < <(python3 - "$work/lifted.png" "$hx" "$hy" "$hw" "$hh" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat = 8, b""
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR": w, h = struct.unpack(">II", body[:8])
    elif kind == b"IDAT": idat += body
    pos += 12 + n
raw, stride, prev, found = zlib.decompress(idat), w * 4, bytearray(w * 4), {"g": [], "r": [], "t": 0}
hx, hy, hw, hh = (int(v) for v in sys.argv[2:6])
for y in range(min(h, hy + hh)):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b, c = prev[i], prev[i - 4] if i >= 4 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = line
    if y < hy: continue
    for x in range(max(0, hx), min(w, hx + hw)):
        px = line[x * 4:x * 4 + 3]
        near = lambda c, d: all(abs(px[k] - c[k]) <= d for k in range(3))
        if near((87, 182, 97), 24): found["g"].append((x, y))
        elif near((208, 85, 75), 24): found["r"].append((x, y))
        elif near((79, 199, 194), 12): found["t"] += 1
mid = lambda pts: "%d %d" % (sum(p[0] for p in pts) // max(1, len(pts)), sum(p[1] for p in pts) // max(1, len(pts)))
print(mid(found["g"]) if len(found["g"]) > 200 else "- -", mid(found["r"]) if len(found["r"]) > 200 else "- -", found["t"])
PY
)
[ "$commit_x" != - ] || fail "no green commit button under the box"
[ "$cancel_x" != - ] || fail "no red cancel button under the box"
dy=$((cancel_y - commit_y))
[ "$cancel_x" -gt "$commit_x" ] && [ "${dy#-}" -le 3 ] || fail "the buttons are not side by side: $commit_x,$commit_y $cancel_x,$cancel_y"
[ "$teal" -gt 200 ] || fail "the box is not drawn in teal ($teal pixels)"
# Drag the box by its inside (just above the buttons' row, inside the box) 40 pixels right,
# then press the commit button: one "Transform" step.
inside_x=$(((commit_x + cancel_x) / 2))
inside_y=$((commit_y - 29 - 6))
play "m $inside_x $inside_y; d; m $((inside_x + 20)) $inside_y; m $((inside_x + 40)) $inside_y; u"
read -r commit_x commit_y <<< "$((commit_x + 40)) $commit_y"
play "m $commit_x $commit_y; w 1"
shot hovered
play "d; u"
wait_field float.active false
[ "$(field float.hold)" = true ] || fail "the commit button did not hold the tool"
[ "$(field history.undo)" = Transform ] || fail "the commit button left '$(field history.undo)' to undo"

# A damaged project opened by path: the notice says why, and the film on screen stays. The film
# is saved first, so the open asks no question about unsaved work.
play "k ctrl+s"
wait_field shell.unsaved false
printf 'this is not a project' > "$work/damaged.velmo"
[ "$(bridge "open $work/damaged.velmo")" = "queued - open $work/damaged.velmo" ] || fail "open was not taken"
wait_control dialog.import-notice.OK
shot damaged
[ "$(field doc.layers)" = 1 ] && [ "$(field doc.w)" = 320 ] || fail "the film on screen changed: $(bridge state)"
[ "$(field history.undo)" = Transform ] || fail "the failed open dropped the undo history"
grep -q "open FAILED -> $work/damaged.velmo" "$work/run.log" || fail "no FAILED line for the damaged project"
read -r ok_x ok_y <<< "$(control dialog.import-notice.OK)"
play "m $ok_x $ok_y; d; u"

bridge_quit
echo "PASS: palette filled on open with nothing to undo, tween from the cell menu, the transform box's commit button, a damaged open explained"
