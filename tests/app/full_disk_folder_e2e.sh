#!/usr/bin/env bash
# A folder project on a small disk that fills up, in the running editor: the film is opened from
# its unpacked folder, a stroke is drawn and Ctrl+S fails for want of room. The folder is still at
# the project's path with every file it held, nothing half-written is left beside it, and the
# notice says the disk is full and the film unsaved. Then an export onto the disk, filled to its
# last block, says in its result line (and a notice) that the disk is full. Needs a tmpfs of its
# own: where mounting is not allowed the walk is skipped (exit 77).
set -euo pipefail
exe=$1
service=$2
client=$3
checker=$4
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

disk="$work/disk"
mkdir "$disk"
# 512 KiB: the folder takes most of it, so the archive the save writes cannot fit beside it.
if ! mount -t tmpfs -o size=512k tmpfs "$disk" 2> /dev/null; then
  echo "SKIP: no tmpfs can be mounted here"
  exit 77
fi
trap 'umount "$disk" 2> /dev/null || true; bridge_cleanup' EXIT

# The walk's film, unpacked into a folder, with the paper drawing made of noise so that it packs
# to about the size it has on disk.
VELMO_WALK_BASE="$work/base.velmo" "$checker" --gtest_filter=GestureWalk.WritesTheFilmEverySequenceStartsFrom \
  > "$work/film.log" 2>&1 || { cat "$work/film.log"; fail "the film could not be written"; }
folder="$disk/walk.velmo"
python3 - "$work/base.velmo" "$folder" <<'PY'
import os, struct, sys, zipfile, zlib
src, dst = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(src)
os.makedirs(dst)
for name in z.namelist():
    os.makedirs(os.path.dirname(os.path.join(dst, name)) or dst, exist_ok=True)
    open(os.path.join(dst, name), "wb").write(z.read(name))
# The largest PNG entry is replaced by a 320 x 240 picture of noise, stored without compression.
pngs = sorted((n for n in z.namelist() if n.endswith(".png")), key=lambda n: -len(z.read(n)))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
w, h = 320, 240
rgba = b"".join(b"\0" + os.urandom(w * 4) for _ in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
      chunk(b"IDAT", zlib.compress(rgba, 0)) + chunk(b"IEND", b"")
open(os.path.join(dst, pngs[0]), "wb").write(png)
PY
before=$(cd "$folder" && find . -type f | sort | xargs sha1sum)
used=$(du -sk "$disk" | cut -f1)
[ "$used" -gt 250 ] || fail "the folder takes only $used KiB of the small disk"

bridge_start "$folder" --size 1280x800
read -r hx hy hw hh <<< "$(state_hole)"
bridge "set tool brush" > /dev/null
play "m $((hx + hw / 3)) $((hy + hh / 3)); d; m $((hx + hw / 2)) $((hy + hh / 2)); m $((hx + hw * 2 / 3)) $((hy + hh / 2)); u"
wait_field shell.unsaved true
play "k ctrl+s"
wait_control dialog.import-notice.OK
grep -qxF "[app] save FAILED -> $folder: the disk is full" "$work/run.log" ||
  fail "no FAILED line with its cause for the save on the full disk"

# The folder project is where it was, whole, and nothing else is left on the disk.
[ -d "$folder" ] || fail "the folder project is gone from its path: $(ls -la "$disk")"
after=$(cd "$folder" && find . -type f | sort | xargs sha1sum)
[ "$before" = "$after" ] || fail "the folder project's files changed"
left=$(ls -A "$disk")
[ "$left" = walk.velmo ] || fail "the failed save left more on the disk: $left"
[ "$(field shell.unsaved)" = true ] || fail "the failed save marked the film saved"
press dialog.import-notice.OK

# An export of the frames onto the same disk with no room left at all: the line names the cause,
# a notice says it too, and no frame is left half-written.
head -c 1M /dev/zero > "$disk/filler" 2> /dev/null || true
bridge "set dialog.export-dialog 1" > /dev/null
wait_control dialog.export-dialog.path
press dialog.export-dialog.path
play "k ctrl+a; t $disk/frames"
press dialog.export-dialog.Export
wait_control dialog.import-notice.OK
shot export-on-full-disk
grep -qxF "[app] export FAILED -> $disk/frames: the disk is full - no frame was written." "$work/run.log" ||
  fail "the export's line does not say the disk is full: $(grep 'export' "$work/run.log" | tail -1)"
[ ! -e "$disk/frames" ] || fail "the failed export left its new folder behind: $(ls -la "$disk")"
press dialog.import-notice.OK
bridge_quit
echo "PASS: a folder project on a full disk stays at its path, whole, after the failed save; an export there says the disk is full"
