#!/bin/bash
# Screenshots of the running editor in the dark and the light theme, then the pixel checks of
# ChromeScreenshot.* over them. Each theme runs from a copy of the program in a folder of its
# own, because prefs.ini is read beside the program. The PNGs stay in <out> as artifacts.
# usage: chrome_screenshot.sh <velmo> <velmo_tests_ui> <out folder>
set -eu
velmo=$1
tests=$2
out=$3
rm -rf "$out"
mkdir -p "$out/dark" "$out/light"
cp "$velmo" "$out/dark/velmo"
cp "$velmo" "$out/light/velmo"
# The running build's number, so What's New does not open over the shot.
printf '[prefs]\ntheme.light=1\nwhatsnew.build=348\n' > "$out/light/prefs.ini"
(cd "$out/dark" && ./velmo --screenshot "$out/chrome-dark.png" --demo)
(cd "$out/light" && ./velmo --screenshot "$out/chrome-light.png" --demo)
VELMO_CHROME_SHOTS="$out/chrome-dark.png:$out/chrome-light.png" "$tests" --gtest_filter='ChromeScreenshot.*'
