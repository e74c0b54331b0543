#!/bin/bash
# Screenshots of the running editor in the dark and the light theme, then the pixel checks of
# ChromeScreenshot.* over them. Each theme runs from a copy of the program in a folder of its
# own, because prefs.ini and dock.ini are read beside the program. The PNGs stay in <out> as
# artifacts, with one more of every dock card shown at once.
# usage: chrome_screenshot.sh <velmo> <velmo_tests_ui> <out folder>
set -eu
velmo=$1
tests=$2
out=$3
rm -rf "$out"
mkdir -p "$out/dark" "$out/light" "$out/cards"
cp "$velmo" "$out/dark/velmo"
cp "$velmo" "$out/light/velmo"
cp "$velmo" "$out/cards/velmo"
# The running build's number, so What's New does not open over the shot.
printf '[prefs]\ntheme.light=1\nwhatsnew.build=348\n' > "$out/light/prefs.ini"
(cd "$out/dark" && ./velmo --screenshot "$out/chrome-dark.png" --demo)
(cd "$out/light" && ./velmo --screenshot "$out/chrome-light.png" --demo)
# All seven dock cards at once, for a person to look over: the timeline folded, camera and
# brush in the right column.
printf '[dock]\norder=color,palette,values,tools,scenes,camera,brush\nside=L,L,L,L,L,R,R\ntlfold=1\n' > "$out/cards/dock.ini"
(cd "$out/cards" && ./velmo --screenshot "$out/chrome-cards.png" --size 1900x1180 --demo)
VELMO_CHROME_SHOTS="$out/chrome-dark.png:$out/chrome-light.png" "$tests" --gtest_filter='ChromeScreenshot.*'
