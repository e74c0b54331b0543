#!/usr/bin/env bash
# A long animated-GIF import in the running editor, driven through the bridge on the default
# film (1754 x 1240): 300 frames of 320 x 240 are decoded and fitted while the window keeps
# answering (every ping answered, the frame that lands the 300 drawings and lifts them into the
# transform box included; the slowest and the landing one printed, not judged: a wait in
# milliseconds is a figure for a benchmark, and under a loaded machine it says nothing), the card counts
# the frames up, and the film changes only once, when every frame is fitted, as one step that Ctrl+Z takes
# back, and Ctrl+Y brings back; SIGTERM then keeps all 300 drawings in the exit's snapshot, and the
# next start restores them; in another run the card's Cancel, clicked a few frames in, leaves the
# film as it was.
# Every wait is on the editor's own replies (the hand queue, "state"), each with a bound.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

command -v ffmpeg > /dev/null || { echo "ffmpeg is not installed: nothing to make the GIF with"; exit 0; }

st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
wait_state() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ "$(st "$1")" = "$2" ]; do
    ((SECONDS < deadline)) || fail "$3: $1 is $(st "$1"), not $2"
    bridge_frames 1
  done
}
slowest=0
last_ping=0
timed_ping() {
  local t0 t1 reply
  t0=$(date +%s%N)
  reply=$(bridge ping) || true
  [ "$reply" = ok ] || fail "a ping went unanswered during the import"
  t1=$(date +%s%N)
  last_ping=$(((t1 - t0) / 1000000))
  if ((last_ping > slowest)); then slowest=$last_ping; fi
}
# The ping after which the next look finds the import landed waited on the landing frame.
judge_ping() {
  [ "$1" = True ] || landing=$last_ping
}
landing=0

gif="$work/walk.gif"
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=10 -frames:v 300 "$gif" || fail "ffmpeg made no GIF"

new_film() {
  bridge_start
  [ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
  wait_state "s['chrome']['startScreen']" False "the start screen stayed"
  [ "$(st "s['doc']['w'], s['doc']['h']")" = "(1754, 1240)" ] || fail "not the default film: $(bridge state)"
}
film() { st "s['doc']['frames'], s['memory']['liveCels'], s['history']['steps'], s['shell']['unsaved']"; }

# Let run: between looks at the card, a ping; the film is the one before the import while the
# job exists, and the card's count never goes down.
new_film
before=$(film)
read -r _ cels0 steps0 _ <<< "$(echo "$before" | tr -d '(),')"
[[ "$(bridge "import gif $gif")" == "queued - import gif "* ]] || fail "the import was not taken"
# The frame that takes the request must not hold the window either: pings from the start.
deadline=$((SECONDS + E2E_WAIT))
until timed_ping && judge_ping True && [ "$(st "s['sequenceImport']['running']")" = True ]; do
  ((SECONDS < deadline)) || fail "the import did not start"
done
answered=0
counting=0
last=0
cancel=""
while :; do
  timed_ping
  IFS='|' read -r running done total at now <<< "$(st "'%s|%d|%d|%s|%s' % (s['sequenceImport']['running'], s['sequenceImport']['done'], s['sequenceImport']['total'], ''.join('%d,%d' % (v[0] + v[2] / 2, v[1] + v[3] / 2) for v in [s['chrome']['controls'].get('dialog.import-progress.Cancel')] if v) or '-', (s['doc']['frames'], s['memory']['liveCels'], s['history']['steps'], s['shell']['unsaved']))")"
  judge_ping "$running"
  [ "$running" = True ] || break
  answered=$((answered + 1))
  [ "$at" != - ] && cancel=$at
  [ "$now" = "$before" ] || fail "the film changed while the GIF was still being read: $now"
  ((done >= last)) || fail "the card counted down, from $last to $done"
  last=$done
  if [ "$total" = 300 ] && ((done > 0 && done < 300)); then
    counting=$((counting + 1))
    [ -f "$work/importing.png" ] || [ -z "$cancel" ] || bridge "shot $work/importing.png" > /dev/null
  fi
done
timed_ping
judge_ping True
((answered >= 1)) || fail "no ping was answered while the GIF was read"
((counting >= 1)) || fail "the card was never seen counting the frames"
[ -n "$cancel" ] || fail "the card never showed its Cancel"
read -r frames cels steps unsaved <<< "$(film | tr -d '(),')"
((frames >= 300)) || fail "the film has $frames frames after placing 300 drawings"
[ "$cels" = $((cels0 + 300)) ] || fail "$((cels - cels0)) cels were made, not 300"
[ "$steps $unsaved" = "$((steps0 + 1)) True" ] || fail "the import was not one unsaved step: $(film)"
[ "$(st "s['history']['undo']")" = "Import GIF" ] || fail "the step is $(st "s['history']")"
grep -q "^\[app\] import gif: 300 of 300 drawings over [0-9]* frames <- $gif" "$work/run.log" ||
  fail "no log line for the 300 drawings"
[ "$(bridge "set tool pan")" = ok ] || fail "the pan tool could not be picked"
wait_state "s['float']['active']" False "the import's float stayed"
bridge "hand k ctrl+z" > /dev/null
bridge_settle
[ "$(st "s['history']['steps'], s['history']['redo']")" = "($steps0, 'Import GIF')" ] ||
  fail "Ctrl+Z did not take the import back: $(st "s['history']")"
echo "pings answered while reading: $answered, the slowest of all in $slowest ms; the landing frame's in $landing ms; the card seen counting $counting times"

# Stopped from outside (autosave off, so no earlier snapshot helps): the exit keeps the whole
# film, and the next start offers it and restores the 300 drawings.
bridge "hand k ctrl+y" > /dev/null
bridge_settle
[ "$(st "s['history']['steps'], s['memory']['liveCels']")" = "($((steps0 + 1)), $((cels0 + 300)))" ] ||
  fail "Ctrl+Y did not bring the import back: $(st "s['history'], s['memory']")"
kill -TERM "$pid"
wait_for "the editor to end on SIGTERM" editor_gone
wait "$pid" 2>/dev/null || true
pid=""
grep -q "could not be written at exit" "$work/run.log" && fail "the exit did not keep the imported film"
[ -s "$work/recover.velmo" ] || fail "SIGTERM left no snapshot of the imported film"
bridge_start
offered_kept() { grep -q "recovered work offered: an unsaved project (kept at exit)" "$work/run.log"; }
wait_for "the next start to offer the work kept at SIGTERM" offered_kept
wait_control "dialog.recover-dialog.Restore"
press "dialog.recover-dialog.Restore"
restored() { grep -q "recover ok" "$work/run.log"; }
wait_for "the kept film to be restored" restored
bridge_settle
read -r frames cels _ unsaved <<< "$(film | tr -d '(),')"
((frames >= 300)) && [ "$cels" = $((cels0 + 300)) ] && [ "$unsaved" = True ] ||
  fail "Restore gave $frames frames and $cels cels (unsaved $unsaved), not the 300 drawings"
echo "PASS: SIGTERM kept the 300 imported drawings and Restore brought them back"
# The restored film's own snapshot goes with it, so the next run starts on a fresh film.
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
rm -f "$work"/recover*

# Cancel, on a fresh film of the same window: the import and a click on the card's Cancel go in
# one call, so the click lands a few frames into the reading.
new_film
[ "$(bridge "set tool pan")" = ok ] || fail "the pan tool could not be picked"
before=$(film)
IFS=, read -r cx cy <<< "$cancel"
replies=$(bridge "import gif $gif" "hand w 4; m $cx $cy; w 2; d; u") || fail "the import and the click were not taken"
[[ "$(echo "$replies" | head -1)" == "queued - import "* ]] || fail "the import was refused: $replies"
wait_for "the hand steps to be played" hand_played
wait_state "s['sequenceImport']['running']" False "Cancel did not end the import"
[ "$(film)" = "$before" ] || fail "a cancelled import changed the film: $(film), was $before"
grep -q "^\[app\] import gif cancelled: [0-9]* of [0-9]* frames fitted" "$work/run.log" || fail "no log line for the cancel"
bridge_quit
echo "PASS: a 300-frame GIF decoded and fitted with the window answering (slowest ping $slowest ms), placed as one step; Cancel leaves the film"
