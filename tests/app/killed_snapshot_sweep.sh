#!/usr/bin/env bash
# An editor killed (SIGKILL) while it writes the snapshot of a big film leaves the snapshot's
# unfinished temporary ("recover.velmo.<16 hex digits>.saving") beside the last whole one. The
# next start takes it away before it offers the work, and a Restore, a Discard and a clean quit
# leave none behind. The kill lands inside the write: the editor is stopped (SIGSTOP) once the
# temporary shows, and killed only when it is still there then.
# usage: killed_snapshot_sweep.sh <velmo> <sockbridge> <velmo-bridge client>
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"

play() {
  local reply
  reply=$(bridge "hand $1")
  case "$reply" in queued*) ;; *) fail "hand '$1' answered '$reply'" ;; esac
  wait_for "the hand steps '$1' to be played" hand_played
}
# The writer's temporaries in the folder, one a line.
temporaries() { ls -a "$work" "$work/user-state/velmo" 2>/dev/null | grep -E '\.[0-9a-f]{16}\.saving$|\.partial-[0-9a-f]{8}(\.|$)' || true; }
nothing_left() { [ -z "$(temporaries)" ] || fail "$1 left an unfinished write: $(temporaries)"; }
snapshot_writing() { ls "$work" | grep -qE '^recover\.velmo\.[0-9a-f]{16}\.saving$'; }

bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'

# 60 numbered 1920 x 1080 pictures, each its own: a snapshot of them takes a while to write.
seq_dir="$work/render"
python3 - "$seq_dir" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]
os.makedirs(out)
w, h = 1920, 1080
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
for n in range(1, 61):
    row = b"\0" + bytes(v for x in range(w) for v in ((x + n) & 255, (x * n >> 3) & 255, 255 - (x & 255)))
    rows = b"".join(row[:1] + row[1 + 3 * (y % 7):] + row[1:1 + 3 * (y % 7)] for y in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")
    open(os.path.join(out, "render_%04d.png" % n), "wb").write(png)
PY

bridge_start
close_start_screen
# A whole snapshot first: the work the next start offers.
[[ "$(bridge "import seq $seq_dir")" == "queued - import sequence "* ]] || fail "the import was not taken"
snapshot_whole() { [ -s "$work/recover.velmo" ] && [ -e "$work/recover.path" ] && ! snapshot_writing; }
wait_for "the first snapshot to be written" snapshot_whole
# Each further import is new work for the snapshot; the editor is stopped while the snapshot of
# it is being written. A write that ended between the look and the stop is let go and caught at
# the next import's.
caught=""
for attempt in 1 2 3 4; do
  [[ "$(bridge "import seq $seq_dir")" == "queued - import sequence "* ]] || fail "the import was not taken"
  wait_for "the snapshot of import $attempt to be written" snapshot_writing
  kill -STOP "$pid"
  if snapshot_writing; then
    caught=yes
    break
  fi
  kill -CONT "$pid"
done
[ -n "$caught" ] || fail "no snapshot write was caught in four imports"
kill -9 "$pid"
kill -CONT "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
[ -n "$(temporaries)" ] || fail "the kill left no unfinished write to sweep"
echo "killed while writing: $(temporaries)"

# The next start sweeps it before it offers anything; Restore keeps the work and nothing else.
: > "$work/run.log"
bridge_start
wait_control dialog.recover-dialog.Restore
nothing_left "the next start"
press dialog.recover-dialog.Restore
restored() { grep -q "recover ok" "$work/run.log"; }
wait_for "the work to be restored" restored
nothing_left "a Restore"
# A clean quit with the restored (unsaved) work keeps it for the next start.
bridge_quit
nothing_left "a clean quit"

# Discard, then a clean quit.
: > "$work/run.log"
bridge_start
wait_control dialog.recover-dialog.Discard
press dialog.recover-dialog.Discard
bridge_settle
nothing_left "a Discard"
bridge_quit
nothing_left "a clean quit after Discard"
echo "PASS: a snapshot write killed midway leaves nothing after the next start, a Restore, a Discard and a quit"
