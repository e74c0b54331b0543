#!/usr/bin/env bash
# File > Save As on a new film, through the dialog program a fresh machine gets from
# scripts/setup-deps (zenity): the dialog shows on the editor's display, a name typed into it and
# Enter write the project there, and the film comes back saved under that name. The editor waits
# on the dialog as on any modal one, so the walk waits on the dialog's window and on the file the
# editor writes, each with a bound.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
command -v zenity > /dev/null || { echo "FAIL: zenity is missing: scripts/setup-deps installs it"; exit 1; }
command -v xdotool > /dev/null || { echo "FAIL: xdotool is missing: scripts/setup-deps installs it"; exit 1; }
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
start_screen_gone() { [ "$(st 's["chrome"]["startScreen"]')" = False ]; }
saved() { [ "$(st 's["shell"]["unsaved"]')" = False ]; }
dialog_window() { dialog=$(xdotool search --onlyvisible --class zenity 2>/dev/null | tail -n1) && [ -n "$dialog" ]; }
project_written() { [ -s "$work/walk.velmo" ]; }

bridge_start
# A click beside the start screen closes it; then a stroke, so there is something to save.
play "m 1450 200; d; u"
wait_for "the start screen to close" start_screen_gone
play "m 800 500; d; m 900 560; m 950 600; u"
[ "$(st 's["shell"]["unsaved"]')" = True ] || fail "the stroke left the film saved"

# The key press opens the dialog; the editor answers nothing more until it closes.
bridge "hand k ctrl+shift+s" > /dev/null
wait_for "the save dialog to show" dialog_window
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type "$work/walk.velmo"
xdotool key Return

wait_for "the project to be written" project_written
wait_for "the film to count as saved" saved
entries=$(unzip -l "$work/walk.velmo")
[[ $entries == *project.json* ]] || fail "the project written holds no project.json"
grep -q "save ok -> $work/walk.velmo" "$work/run.log" || fail "the log does not say the save went through"
bridge_quit
echo "dialog program walk: Save As through zenity wrote $(stat -c %s "$work/walk.velmo") bytes"
