#!/usr/bin/env bash
# The palette card in the running editor, driven through the bridge: a stroke drawn with the
# first swatch picked links its pixels to that swatch; picking another colour and choosing "Set
# to current color" on the first swatch recolours the stroke on the canvas, and Ctrl+Z takes it
# back. The colours are read from the window's own screenshots: the swatch cells and the stroke.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

# The RGB of one pixel of a screenshot the editor wrote (8-bit RGBA, as its own writer makes).
pixel() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
x, y = int(sys.argv[2]), int(sys.argv[3])
pos, idat, w, h = 8, b"", 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour == 6, "not 8-bit RGBA"
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
for r in range(y + 1):  # rows past the one asked for are never needed
    f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
print(*rows[y][x * 4:x * 4 + 3])
PY
}
# Fails unless two "r g b" colours are within 24 on every channel.
near() {
  read -r r1 g1 b1 <<< "$1"
  read -r r2 g2 b2 <<< "$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    [ "${d#-}" -le 24 ] || fail "$3: $1 is not $2"
  done
}

bridge_start --demo --size 1280x800
read -r first_x first_y <<< "$(control palette.swatch0)"
read -r other_x other_y <<< "$(control palette.swatch5)"
[ -n "${first_x:-}" ] && [ -n "${other_x:-}" ] || fail "the palette card published no swatches: $(bridge state)"
read -r hx hy hw hh <<< "$(state_hole)"
cx=$((hx + hw / 2))
cy=$((hy + hh / 2))
# Wheel zoom about the middle of the paper, so the stroke is several pixels wide on the screen.
play "m $cx $cy; s 6"

bridge "shot $work/before.png" > /dev/null
near "$(pixel "$work/before.png" "$cx" "$cy")" "255 255 255" "the middle of the canvas is not bare paper"
first=$(pixel "$work/before.png" "$first_x" "$first_y")
other=$(pixel "$work/before.png" "$other_x" "$other_y")
read -r r1 g1 b1 <<< "$first"
read -r r2 g2 b2 <<< "$other"
[ $(( (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2) )) -gt 5000 ] ||
  fail "swatches 0 and 5 are too alike to tell apart: $first / $other"

# Pick the first swatch, then a horizontal stroke through the middle of the canvas.
play "m $first_x $first_y; d; u"
play "m $((cx - 80)) $cy; d; m $((cx - 40)) $cy; m $cx $cy; m $((cx + 40)) $cy; m $((cx + 80)) $cy; u"
bridge "shot $work/drawn.png" > /dev/null
near "$(pixel "$work/drawn.png" "$cx" "$cy")" "$first" "the stroke is not in the first swatch's colour"

# Pick the other colour, then set the first swatch to it from the swatch's menu.
play "m $other_x $other_y; d; u"
play "m $first_x $first_y; d r; u r"
read -r item_x item_y <<< "$(control palette.recolor)"
[ -n "${item_x:-}" ] || fail "the swatch menu did not open"
play "m $item_x $item_y; d; u"
bridge "shot $work/recoloured.png" > /dev/null
near "$(pixel "$work/recoloured.png" "$cx" "$cy")" "$other" "the linked stroke did not follow its swatch"
near "$(pixel "$work/recoloured.png" "$first_x" "$first_y")" "$other" "the swatch cell kept its old colour"
grep -q '"unsaved": true' <<< "$(bridge state)" || fail "the recolour did not mark the film changed"

play "k ctrl+z"
bridge "shot $work/undone.png" > /dev/null
near "$(pixel "$work/undone.png" "$cx" "$cy")" "$first" "undo did not bring the stroke's colour back"

bridge_quit
echo "PASS: a palette recolour through the card reaches the linked stroke on the canvas, and undo takes it back"
