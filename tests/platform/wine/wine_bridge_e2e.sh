#!/usr/bin/env bash
# The Windows editor driven through the bridge under wine, over the named pipe: velmo.exe with
# the pipe service beside it, started with --bridge on a virtual X display in a wine prefix of
# its own, answered through bridge_pipe_client.exe: ping, front, set frame, a stroke drawn with hand
# steps, state, a shot, a shot under a name outside the ANSI code page, a shot into the bridge's
# own pipe refused, an oversized request refused whole, and quit. It all runs in a folder with a
# non-ASCII name, where the log and the shot must still be written.
#   wine_bridge_e2e.sh <wine prefix> <velmo.exe> <pipebridge.dll> <bridge_pipe_client.exe>
set -u
export WINEPREFIX=$1
exe=$2 service=$3 client=$4
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
work="$top/Фильм 映画"
mkdir -p "$work"
cp "$exe" "$work/velmo.exe"
mkdir -p "$work/plugins/services"
cp "$service" "$work/plugins/services/"
cp "$client" "$work/client.exe"
printf '[prefs]\nwhatsnew.build=348\n' > "$work/prefs.ini"
mkdir -p "$WINEPREFIX"

"$(dirname "$0")/../../with-xvfb" bash -c '
  work=$1
  . "$2"
  cd "$work"
  [[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
  bridge() { wine ./client.exe "$@" 2>/dev/null | tr -d "\r"; }
  fail() { echo "FAIL: $*"; cat run.log; [[ -f velmo-bridge.txt ]] && cat velmo-bridge.txt; wineserver -k >/dev/null 2>&1; exit 1; }

  wine ./client.exe ping >/dev/null 2>&1 && fail "something answers before the editor runs"
  wine ./velmo.exe --bridge --demo > run.log 2>&1 &
  pid=$!
  answers() { kill -0 $pid 2>/dev/null || fail "the editor exited before it answered"; [[ $(bridge ping) == ok ]]; }
  wait_for "the editor to answer on the pipe" answers
  played() { [[ $(bridge hand) == "queued 0" ]]; }
  # A hand wait step: returns once the editor has drawn that many more frames.
  frames() { bridge "hand w $1" >/dev/null; wait_for "$1 frames to be drawn" played; }
  grep -q "^\[bridge\] pipebridge up on \\\\\\\\.\\\\pipe\\\\velmo-bridge" velmo-bridge.txt || fail "the log does not name the pipe"

  front=$(bridge front)
  [[ $front == "ok - foreground" || $front == "asked, but windows kept focus where it was" ]] || fail "front answered \"$front\""
  # The chrome lays out the canvas hole in its first frames.
  frames 3
  state=$(bridge state)
  read -r hx hy hw hh < <(echo "$state" | sed -n "s/.*\"hole\": { \"x\": \([0-9-]*\), \"y\": \([0-9-]*\), \"w\": \([0-9-]*\), \"h\": \([0-9-]*\) }.*/\1 \2 \3 \4/p")
  [[ ${hw:-0} -gt 100 ]] || fail "no canvas hole in the state: $state"
  [[ $(bridge "set frame 2") == ok ]] || fail "set frame was refused"
  grep -q "\"frame\": 2," <<< "$(bridge state)" || fail "the playhead is not on frame 2"
  held0=$(bridge state | sed -n "s/.*\"undoHeld\": \([0-9]*\).*/\1/p")
  bridge "set tool brush" >/dev/null
  x0=$((hx + hw / 4)); y0=$((hy + hh / 3)); x1=$((hx + hw / 2)); y1=$((hy + hh / 2))
  reply=$(bridge "hand m $x0 $y0; d; m $(((x0 + x1) / 2)) $(((y0 + y1) / 2)); m $x1 $y1; u")
  [[ $reply == "queued 5" ]] || fail "hand answered \"$reply\""
  wait_for "the hand steps to be played" played
  frames 3
  held=$(bridge state | sed -n "s/.*\"undoHeld\": \([0-9]*\).*/\1/p")
  [[ ${held:-0} -gt ${held0:-0} ]] || fail "the stroke left no undo step ($held0 -> $held)"

  # A shot of the frame the stroke is in, served inside the frame before it is presented; the
  # state lists the plug-ins on one line.
  reply=$(bridge shot)
  [[ $reply == *bridge.png\ [0-9]*x[0-9]* ]] || fail "shot answered \"$reply\""
  [[ -s bridge.png ]] || fail "the shot was not written"
  # A name outside the ANSI code page reaches the editor whole: the client sends UTF-8.
  named="Ünïcødé名前.png"
  reply=$(bridge "shot $named")
  [[ $reply == "$named "[0-9]*x[0-9]* ]] || fail "a shot named $named answered \"$reply\""
  [[ -s $named ]] || fail "no shot named $named was written: $(ls)"
  # The editor serves its pipe on this thread: a shot into it could never be read.
  reply=$(bridge "shot \\\\.\\pipe\\velmo-bridge")
  [[ $reply == "error: \\\\.\\pipe\\velmo-bridge is not a regular file"* ]] || fail "a shot into the pipe answered \"$reply\""
  [[ $(bridge ping) == ok ]] || fail "no answer after a shot into the pipe"

  grep -q "^  \"plugins\": \[ *\"pipebridge\" *\]" <<< "$(bridge state)" || fail "the plug-ins are not one line: $(bridge state)"

  long="ping$(printf " x%.0s" $(seq 3000))"
  reply=$(bridge "$long")
  [[ $reply == "error: request longer than"* ]] || fail "an oversized request got \"$reply\""
  [[ $(bridge ping) == ok ]] || fail "no answer after the oversized request"

  [[ $(bridge quit) == ok ]] || fail "quit was not answered"
  gone() { ! kill -0 $pid 2>/dev/null; }
  wait_for "the editor to quit" gone
  grep -q "^\[bridge\] pipebridge down" velmo-bridge.txt || fail "no down line in the log"
  wineserver -k >/dev/null 2>&1
  echo "PASS: driven through the named pipe under wine from a non-ASCII folder: ping, front, set frame, stroke, state, shot, a shot with a non-ASCII name, a shot into the pipe refused, oversized request, quit"
' wine-bridge "$work" "$(cd "$(dirname "$0")/../.." && pwd)/e2e_wait.sh"
