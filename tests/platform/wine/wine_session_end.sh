#!/usr/bin/env bash
# The Windows editor under wine when the user's session ends (a logoff): a stroke is drawn over
# the bridge's named pipe with autosave off, then session_end_sender.exe sends the window
# WM_QUERYENDSESSION and WM_ENDSESSION as Windows does. The query is answered yes, and by the time
# the end is answered the snapshot and its kept-at-exit mark are on disk, as a stop from outside
# leaves them on Linux; the process is then ended outright, as Windows ends it, and the next start
# offers the work as kept at exit. Then a session's end that does not wait, on a film of 48
# imported drawings (so the write takes a while): the query alone, and once the editor's own mark
# says its exit write has begun, the process is ended outright, as Windows ends a program that
# holds a forced end; the next start either offers the whole film or says in its notice that the
# work was not kept and why (which of the two is printed).
#   wine_session_end.sh <wine prefix> <velmo.exe> <pipebridge.dll> <bridge_pipe_client.exe> <session_end_sender.exe>
set -u
export WINEPREFIX=$1
exe=$2 service=$3 client=$4 sender=$5
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/velmo.exe"
mkdir -p "$work/plugins/services"
cp "$service" "$work/plugins/services/"
cp "$client" "$work/client.exe"
cp "$sender" "$work/sender.exe"
printf '[prefs]\nautosave=0\nwhatsnew.build=348\n' > "$work/prefs.ini"
mkdir -p "$WINEPREFIX"

"$(dirname "$0")/../../with-xvfb" bash -c '
  work=$1
  . "$2"
  cd "$work"
  [[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
  bridge() { wine ./client.exe "$@" 2>/dev/null | tr -d "\r"; }
  fail() { echo "FAIL: $*"; cat run.log; ls -la; wineserver -k >/dev/null 2>&1; exit 1; }
  start() {
    wine ./velmo.exe --bridge "$@" >> run.log 2>&1 &
    pid=$!
    wait_for "the editor to answer on the pipe" answers
  }
  answers() { kill -0 $pid 2>/dev/null || fail "the editor exited before it answered"; [[ $(bridge ping) == ok ]]; }
  played() { [[ $(bridge hand) == "queued 0" ]]; }
  frames() { bridge "hand w $1" >/dev/null; wait_for "$1 frames to be drawn" played; }
  gone() { ! kill -0 $pid 2>/dev/null; }

  start --demo
  frames 3
  state=$(bridge state)
  read -r hx hy hw hh < <(echo "$state" | sed -n "s/.*\"hole\": { \"x\": \([0-9-]*\), \"y\": \([0-9-]*\), \"w\": \([0-9-]*\), \"h\": \([0-9-]*\) }.*/\1 \2 \3 \4/p")
  [[ ${hw:-0} -gt 100 ]] || fail "no canvas hole in the state: $state"
  bridge "set tool brush" >/dev/null
  x0=$((hx + hw / 4)); y0=$((hy + hh / 3)); x1=$((hx + hw / 2)); y1=$((hy + hh / 2))
  bridge "hand m $x0 $y0; d; m $(((x0 + x1) / 2)) $(((y0 + y1) / 2)); m $x1 $y1; u" >/dev/null
  wait_for "the hand steps to be played" played
  frames 3
  grep -q "\"unsaved\": true" <<< "$(bridge state)" || fail "the stroke left the film saved"
  [[ -e recover.velmo ]] && fail "a snapshot was there before the session ended"

  said=$(wine ./sender.exe 2>/dev/null | tr -d "\r")
  [[ $said == $'"'"'query 1\nended'"'"' ]] || fail "the session end went: $said"
  # What Windows would find when it ends the process now.
  [[ -s recover.velmo ]] || fail "the session end left no snapshot when the window had answered"
  [[ -e recover.closed ]] || fail "the snapshot is not marked as kept at exit"
  cp recover.velmo at-end.velmo
  kill -9 $pid 2>/dev/null
  wait_for "the editor to be ended" gone

  : > run.log
  start
  offered() { grep -q "recovered work offered: .*(kept at exit)" run.log; }
  wait_for "the next start to offer the work kept at the session end" offered
  cmp -s at-end.velmo recover-pending.velmo || fail "the offered snapshot is not the one the session end wrote"
  [[ $(bridge quit) == ok ]] || fail "quit was not answered"
  wait_for "the editor to quit" gone
  echo "PASS: a session end under wine keeps the unsaved stroke before the window answers, and the next start offers it"

  # A film of many drawings, so that the exit write takes a while and the kill lands inside it:
  # numbered pictures, each its own, imported as a sequence.
  python3 - render 48 <<"PY"
import os, struct, sys, zlib
out, count = sys.argv[1], int(sys.argv[2])
os.makedirs(out, exist_ok=True)
w, h = 320, 240
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
pattern = bytes(v for y in range(h) for x in range(w) for v in ((x * 7 + y * 3) & 255, (x ^ y) & 255, (y * 5 + x) & 255))
for n in range(count):
    at = n * 3 * 997 % len(pattern)  # each picture the pattern moved on: no two alike
    moved = pattern[at:] + pattern[:at]
    rows = b"".join(b"\0" + moved[y * w * 3:(y + 1) * w * 3] for y in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")
    open(os.path.join(out, "render_%04d.png" % (n + 1)), "wb").write(png)
PY
  rm -f recover*.velmo recover*.path recover*.closed recover-lost.txt
  : > run.log
  start --demo
  st() { bridge state | python3 -c "import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))" "$1"; }
  cels0=$(st "s[\"memory\"][\"liveCels\"]")
  [[ $(bridge "import seq render") == "queued - import sequence render: "* ]] || fail "the import was not taken"
  imported() { [[ $(st "s[\"memory\"][\"liveCels\"]") == $((cels0 + 48)) ]]; }
  wait_for "the 48 pictures to be imported" imported
  frames 3
  grep -q "\"unsaved\": true" <<< "$(bridge state)" || fail "the import left the film saved"
  said=$(wine ./sender.exe query 2>/dev/null | tr -d "\r")
  [[ $said == "query 1" ]] || fail "the forced session end went: $said"
  begun() { [[ -e recover.exiting || -e recover.velmo ]]; }
  wait_for "the editor to mark its exit write as begun" begun
  kill -9 $pid 2>/dev/null
  wait_for "the editor to be ended" gone

  : > run.log
  start
  told() {
    grep -q "recovered work offered: .*" run.log ||
      grep -q "unsaved work lost at the last exit told: When Velmo last closed, the unsaved work on a film never saved could not be kept: Velmo was ended before it had finished writing it" run.log
  }
  wait_for "the next start to offer the work or say it was not kept" told
  if grep -q "recovered work offered" run.log; then
    [[ -s recover-pending.velmo ]] || fail "the work was offered but no snapshot waits"
    echo "the whole film was kept before the end"
  else
    [[ $(bridge state) == *"Unsaved Work Lost"* ]] || fail "the notice is not in front"
    echo "the cut-off write was told"
  fi
  [[ -e recover.exiting ]] && fail "the mark is still there after the next start"
  [[ $(bridge quit) == ok ]] || fail "quit was not answered"
  wait_for "the editor to quit" gone
  wineserver -k >/dev/null 2>&1
  echo "PASS: a session end under wine that does not wait for the end keeps the film or says it was not kept and why"
' wine-session-end "$work" "$(cd "$(dirname "$0")/../.." && pwd)/e2e_wait.sh"
