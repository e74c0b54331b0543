#!/usr/bin/env bash
# The Windows editor under wine asked to close (taskkill without /F: WM_CLOSE, as the title bar's
# close button or a logoff's polite first word) while the start screen is up over an unsaved film:
# Unsaved Changes comes in front at once, the start screen gives way to it, and the editor runs on
# until it is answered. Every wait is on the editor's own replies.
#   wine_close_over_start_screen.sh <wine prefix> <velmo.exe> <pipebridge.dll> <bridge_pipe_client.exe>
set -u
export WINEPREFIX=$1
exe=$2 service=$3 client=$4
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/velmo.exe"
mkdir -p "$work/plugins/services"
cp "$service" "$work/plugins/services/"
cp "$client" "$work/client.exe"
printf '[prefs]\nautosave=0\nwhatsnew.build=348\n' > "$work/prefs.ini"
python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600)); w.close()' "$work/tone.wav"
mkdir -p "$WINEPREFIX"

"$(dirname "$0")/../../with-xvfb" bash -c '
  cd "$1"
  . "$2"
  shows() { frames 1; [[ $(bridge state) == *"$1"* ]]; }

  start
  frames 3
  [[ $(bridge "set dialog.start-screen 0") == ok ]] || fail "the start screen could not be closed"
  wait_for "the start screen to close" shows "\"startScreen\": false"
  [[ $(bridge "import audio tone.wav") == "ok - imported audio "* ]] || fail "the sound import was not taken"
  wait_for "the film to read unsaved" shows "\"unsaved\": true"
  [[ $(bridge "set dialog.start-screen 1") == ok ]] || fail "the start screen could not be opened"
  wait_for "the start screen to show" shows "\"startScreen\": true"

  wine taskkill /IM velmo.exe >/dev/null 2>&1
  wait_for "Unsaved Changes to come in front" shows "\"dialog.quit-dialog.Cancel\""
  [[ $(bridge state) == *"\"startScreen\": false"* ]] || fail "the start screen is still up over the question"
  kill -0 $pid 2>/dev/null || fail "the close request ended the editor without asking"
  [[ $(bridge quit) == ok ]] || fail "quit was not answered"
  wait_for "the editor to quit" gone
  wineserver -k >/dev/null 2>&1
  echo "PASS: a close request under wine over the start screen brings Unsaved Changes in front at once"
' wine-close-over-start-screen "$work" "$(cd "$(dirname "$0")" && pwd)/wine_bridge_steps.sh"
