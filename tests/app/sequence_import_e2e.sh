#!/usr/bin/env bash
# A long image-sequence import in the running editor, driven through the bridge on a new
# 1920 x 1080 film: 200 pictures of 1920 x 1080 are read while the window keeps answering (a
# ping between every look at the progress card) and the film changes only once, when every
# picture has been read, as one step that Ctrl+Z takes back; in a second run the card's Cancel,
# clicked a few frames into the reading, leaves the film as it was.
# Every wait is on the editor's own replies (the hand queue, "state"), each with a bound.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348
new.w=1920
new.h=1080'

# One thread reads the pictures (the fewest the editor uses), so Cancel has the most to stop.
export VELMO_THREADS=1

play() {
  local reply
  reply=$(bridge "hand $1")
  case "$reply" in queued*) ;; *) fail "hand '$1' answered '$reply'" ;; esac
  wait_for "the hand steps '$1' to be played" hand_played
}
st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
wait_state() {
  local deadline=$((SECONDS + E2E_WAIT))
  until [ "$(st "$1")" = "$2" ]; do
    ((SECONDS < deadline)) || fail "$3: $1 is $(st "$1"), not $2"
    bridge_frames 1
  done
}

# 200 numbered 1920 x 1080 pictures: one PNG of a gradient (every row alike, so the file is
# small but every pixel still has to be decoded) under 200 names.
seq_dir="$work/render"
python3 - "$seq_dir" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]
os.makedirs(out)
w, h = 1920, 1080
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
row = b"\0" + bytes(v for x in range(w) for v in (x & 255, (x >> 3) & 255, 255 - (x & 255)))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(row * h, 9)) + chunk(b"IEND", b"")
for n in range(1, 201):
    open(os.path.join(out, "render_%04d.png" % n), "wb").write(png)
PY

new_film() {
  bridge_start
  [ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
  wait_state "s['chrome']['startScreen']" False "the start screen stayed"
  [ "$(st "s['doc']['w'], s['doc']['h']")" = "(1920, 1080)" ] || fail "not a 1920 x 1080 film: $(bridge state)"
}
film() { st "s['doc']['frames'], s['memory']['liveCels'], s['history']['steps'], s['shell']['unsaved']"; }

# Let run. Between two looks at the card that both find it counting, a ping is answered: the
# window is not held while the pictures are read. The slowest ping is printed.
new_film
before=$(film)
read -r frames0 cels0 steps0 _ <<< "$(echo "$before" | tr -d '(),')"
[[ "$(bridge "import seq $seq_dir")" == "queued - import sequence "* ]] || fail "the import was not taken"
wait_state "s['sequenceImport']['running']" True "the import did not start"
slowest=0
answered=0
cancel=""
while :; do
  t0=$(date +%s%N)
  [ "$(bridge ping)" = ok ] || fail "a ping went unanswered during the import"
  t1=$(date +%s%N)
  (((t1 - t0) / 1000000 > slowest)) && slowest=$(((t1 - t0) / 1000000))
  # One look: while the job exists, the film is the one before the import.
  IFS='|' read -r running done at now <<< "$(st "'%s|%d|%s|%s' % (s['sequenceImport']['running'], s['sequenceImport']['done'], ''.join('%d,%d' % (v[0] + v[2] / 2, v[1] + v[3] / 2) for v in [s['chrome']['controls'].get('dialog.import-progress.Cancel')] if v) or '-', (s['doc']['frames'], s['memory']['liveCels'], s['history']['steps'], s['shell']['unsaved']))")"
  [ "$running" = True ] || break
  answered=$((answered + 1))
  [ "$at" != - ] && cancel=$at
  [ "$now" = "$before" ] || fail "the film changed while pictures were still being read: $now"
  [ "$done" = 200 ] || [ -z "$cancel" ] || [ -f "$work/importing.png" ] || bridge "shot $work/importing.png" > /dev/null
done
((answered >= 1)) || fail "no ping was answered while the pictures were read"
[ -n "$cancel" ] || fail "the card never showed its Cancel"
read -r frames cels steps unsaved <<< "$(film | tr -d '(),')"
((frames >= 200)) || fail "the film has $frames frames after placing 200 pictures"
[ "$cels" = $((cels0 + 200)) ] || fail "$((cels - cels0)) cels were made, not 200"
[ "$steps $unsaved" = "$((steps0 + 1)) True" ] || fail "the import was not one unsaved step: $(film)"
[ "$(st "s['history']['undo']")" = "Import Sequence" ] || fail "the step is $(st "s['history']")"
grep -q "^\[app\] import sequence: 200 of 200 frames from $seq_dir/render_0001.png" "$work/run.log" ||
  fail "no log line for the 200 pictures"
# The float the import leaves is baked in (unmoved: no step) by another tool before Ctrl+Z.
[ "$(bridge "set tool pan")" = ok ] || fail "the pan tool could not be picked"
wait_state "s['float']['active']" False "the import's float stayed"
[ "$(st "s['history']['steps']")" = $((steps0 + 1)) ] || fail "baking the unmoved float made a step: $(st "s['history']")"
play "k ctrl+z"
[ "$(st "s['history']['steps'], s['history']['redo']")" = "($steps0, 'Import Sequence')" ] ||
  fail "Ctrl+Z did not take the import back: $(st "s['history']")"
echo "pings answered while reading: $answered, the slowest in $slowest ms"
bridge_quit

# Cancel, on a fresh film of the same window: the import and a click on the card's Cancel go in
# one call, so the click lands a few frames into the reading of 200 pictures.
new_film
[ "$(bridge "set tool pan")" = ok ] || fail "the pan tool could not be picked"
before=$(film)
IFS=, read -r cx cy <<< "$cancel"
replies=$(bridge "import seq $seq_dir" "hand w 4; m $cx $cy; w 2; d; u") || fail "the import and the click were not taken"
[[ "$(echo "$replies" | head -1)" == "queued - import "* ]] || fail "the import was refused: $replies"
wait_for "the hand steps to be played" hand_played
wait_state "s['sequenceImport']['running']" False "Cancel did not end the import"
[ "$(film)" = "$before" ] || fail "a cancelled import changed the film: $(film), was $before"
grep -q "^\[app\] import sequence cancelled: [0-9]* of 200 pictures read" "$work/run.log" || fail "no log line for the cancel"
bridge_quit
echo "PASS: 200 pictures of 1920 x 1080 read with the window answering, placed as one step; Cancel leaves the film"
