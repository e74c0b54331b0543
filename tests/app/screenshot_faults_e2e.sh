#!/usr/bin/env bash
# `--screenshot` pointed where its picture cannot be written: a full disk, a read-only disk, a
# circle of links and a path under a file. Each run exits with 1 and its console line names the
# cause in the notices' words. The disks need a tmpfs of their own: where mounting is not
# allowed those rows are skipped.
set -euo pipefail
exe=$1
work=$(mktemp -d)
disks=()
cleanup() {
  for d in "${disks[@]}"; do umount "$d" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp "$exe" "$work/velmo"
printf '[prefs]\nautosave=0\nwhatsnew.build=348\n' > "$work/prefs.ini"
export XDG_STATE_HOME="$work/user-state"

# disk NAME [ro]: a 64 KiB tmpfs at $work/NAME; false where none can be mounted.
disk() {
  mkdir "$work/$1"
  mount -t tmpfs -o "size=64k${2:+,ro}" tmpfs "$work/$1" 2> /dev/null || return 1
  disks+=("$work/$1")
}

rows=()
if disk full; then
  dd if=/dev/zero of="$work/full/filler" bs=4k 2> /dev/null || true
  rows+=("$work/full/shot.png|the disk is full")
else
  echo "SKIP: the full disk (no tmpfs can be mounted here)"
fi
if disk readonly ro; then
  rows+=("$work/readonly/shot.png|the folder can't be written: Velmo has no permission to write there (the folder or file is protected, or the disk or folder is read-only)")
else
  echo "SKIP: the read-only disk (no tmpfs can be mounted here)"
fi
ln -s loop-b.png "$work/loop-a.png"
ln -s loop-a.png "$work/loop-b.png"
rows+=("$work/loop-a.png|it is a link, and the links from it lead round in a circle to no file")
echo notes > "$work/notes.txt"
rows+=("$work/notes.txt/shot.png|a file stands where a folder is needed on the way to it")

# A project under names that do not say so, through a link, as a folder, and a file of the user's:
# each is refused in words and left as it was.
python3 - "$work" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/film.velmo", "w", zipfile.ZIP_STORED) as z:
    z.writestr("project.json", "{}")
PY
cp "$work/film.velmo" "$work/T.bin"
ln -s film.velmo "$work/link.png"
mkdir "$work/unpacked"
echo '{}' > "$work/unpacked/project.json"
project="it is a Velmo project (or inside one), and a console mode never writes over a project. Pick another path."
for name in T.bin link.png unpacked/; do rows+=("$work/$name|$project"); done
other="a file this mode did not write is there, and a console mode replaces only its own output of an earlier run. Pick another path."
rows+=("$work/notes.txt|$other")
# A picture the user made elsewhere starts as every PNG does: it is still not the mode's own.
python3 - "$work/drawing.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
rows+=("$work/drawing.png|$other")
rows+=("$work/film.velmo/|a file stands where a folder is needed on the way to it")
keep=$(cat "$work/film.velmo" "$work/notes.txt" "$work/drawing.png" | md5sum)

for row in "${rows[@]}"; do
  target=${row%%|*}
  words=${row#*|}
  rc=0
  "$work/velmo" --screenshot "$target" --demo > "$work/run.log" 2>&1 || rc=$?
  [ "$rc" = 1 ] || { cat "$work/run.log"; fail "--screenshot $target exited with $rc"; }
  grep -qxF "[app] screenshot FAILED -> $target: $words" "$work/run.log" ||
    { cat "$work/run.log"; fail "no FAILED line with its cause for $target"; }
done
[ "$(cat "$work/film.velmo" "$work/notes.txt" "$work/drawing.png" | md5sum)" = "$keep" ] || fail "a refused target was changed"
cmp -s "$work/film.velmo" "$work/T.bin" || fail "T.bin was changed"
[ ! -e "$work/unpacked/shot.png" ] || fail "a picture was written inside a project"
# Its own picture of an earlier run, known by the mark it carries, is replaced.
for run in 1 2; do
  rc=0
  "$work/velmo" --screenshot "$work/shot.png" --demo > "$work/run.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || { cat "$work/run.log"; fail "--screenshot over its own earlier picture exited with $rc (run $run)"; }
done
echo "screenshot faults: ${#rows[@]} places, each told with its cause"
