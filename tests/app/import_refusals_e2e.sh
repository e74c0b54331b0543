#!/usr/bin/env bash
# One refused file of each import kind through the running editor's bridge: an ADPCM and a GSM
# WAV, an empty and a header-only WAV, a PNG cut short, an empty GIF and a GIF of zeros, a folder
# without pictures and one whose only picture is cut short, a video of sound only, and a video
# that is not there, an empty one and a folder (told before any decoder is asked). Each
# answers "error: could not import <kind> <path>: <cause>" (or, for a job that reads frames,
# "queued" and then the same end in "state"), the console line carries the cause, and the
# window's notice shows it; nothing lands. Every wait is on the editor's own replies.
set -euo pipefail
exe=$1
service=$2
client=$3
importer=$4
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'
mkdir -p "$work/plugins/importers"
cp "$importer" "$work/plugins/importers/"

st() { bridge state | python3 -c 'import json, sys; s = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }
logged() { grep -qF -- "$1" "$work/run.log"; }

# The files, written by hand (the video by ffmpeg, which the build requires).
python3 - "$work" <<'PY'
import os, struct, sys, zlib
work = sys.argv[1]
def wav(tag, bits, data):
    fmt = struct.pack('<HHIIHH', tag, 1, 8000, 8000 * max(bits, 8) // 8, max(1, bits // 8), bits)
    body = b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', 4 + len(body)) + b'WAVE' + body
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
rows = b''.join(b'\0' + bytes((x * 7 + y * 13 + (x * y) % 251) & 255 for x in range(3 * 64)) for y in range(64))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 64, 64, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(rows, 0)) + chunk(b'IEND', b'')
assert len(png) > 300
files = {'adpcm.wav': wav(2, 4, bytes(400)), 'gsm.wav': wav(0x31, 0, bytes(390)), 'empty.wav': b'',
         'header.wav': wav(1, 16, b''), 'cut.png': png[:300], 'empty.gif': b'', 'zeros.gif': bytes(64),
         'empty.mp4': b''}
for name, data in files.items():
    open(os.path.join(work, name), 'wb').write(data)
os.mkdir(os.path.join(work, 'no pictures'))
os.mkdir(os.path.join(work, 'cut frames'))
open(os.path.join(work, 'cut frames', 'frame_001.png'), 'wb').write(png[:300])
PY
ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.5 -c:a aac "$work/sound only.mp4" ||
  fail "ffmpeg made no sound-only video"

reads="Velmo reads WAV files of 8-, 16-, 24- or 32-bit integer, 32- or 64-bit float, mu-law or A-law samples, and MP3 files"
damaged="it is a PNG file Velmo could not decode: it is damaged, cut short or too large"
# kind | what the outcome calls it | file | cause | whether its job reads it over the coming frames
cases=(
  "audio|audio|adpcm.wav|it is a WAV file whose sound is compressed as Microsoft ADPCM; $reads|"
  "audio|audio|gsm.wav|it is a WAV file whose sound is compressed as GSM 6.10; $reads|"
  "audio|audio|empty.wav|it is empty|"
  "audio|audio|header.wav|it holds no sound|"
  "image|image|cut.png|$damaged|"
  "gif|gif|empty.gif|it is empty|"
  "gif|gif|zeros.gif|it isn't a GIF file|"
  "seq|sequence|no pictures|there are no pictures (PNG, JPEG, BMP or TGA) in that folder|"
  "seq|sequence|cut frames|nothing was placed: frame_001.png is not a picture Velmo can read (PNG, JPEG, BMP or TGA)|job"
  "video|video|sound only.mp4|ffmpeg could not decode the file - is it a video?|job"
  "video|video|missing.mp4|the file isn't there|"
  "video|video|empty.mp4|it is empty|"
  "video|video|no pictures|it is a folder|"
)

bridge_start
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
wait_field chrome.startScreen false
film() { st "s['doc']['frames'], s['memory']['liveCels'], s['history']['steps'], s['audio']['tracks']"; }
before=$(film)
ended=0
for c in "${cases[@]}"; do
  IFS='|' read -r kind what name cause job <<< "$c"
  path="$work/$name"
  reply=$(bridge "import $kind $path")
  ended=$((ended + 1))
  if [ -n "$job" ]; then
    [ "$reply" = "queued - import $what $path: its frames are being read; \"state\" tells how it ended" ] ||
      fail "the $kind import of $name answered: $reply"
    wait_field lastImport.ended "$ended"
  else
    [ "$reply" = "error: could not import $what $path: $cause" ] || fail "the $kind import of $name answered: $reply"
  fi
  [ "$(field lastImport.ended)" = "$ended" ] || fail "$name: the import that ended is not this one: $(bridge state)"
  [ "$(field lastImport.ok)" = false ] || fail "$name was taken"
  [ "$(field lastImport.cause)" = "$cause" ] || fail "$name: state says the cause is '$(field lastImport.cause)'"
  # The notice in front, in the words it shows.
  wait_field chrome.notice.title Import
  notice=$(field chrome.notice.text)
  [[ "$notice" == *"${cause:1}"* ]] || fail "$name: the notice says '$notice'"
  logged "[app] import $what FAILED <- $path: $cause" || fail "$name: the console line does not name the cause"
  [ "$(bridge "set dialog.import-notice 0")" = ok ] || fail "the notice could not be closed"
  wait_field chrome.notice null
done
[ "$(film)" = "$before" ] || fail "a refused import changed the film: $(film), was $before"
# The last notice, as the artist sees it.
reply=$(bridge "import gif $work/zeros.gif")
[ "$reply" = "error: could not import gif $work/zeros.gif: it isn't a GIF file" ] || fail "zeros.gif again: $reply"
bridge_frames 2
[ "$(bridge rects | grep -c '"dialogId": "import-notice"')" = 1 ] || fail "the notice is not in front: $(bridge rects)"
[ -n "${VELMO_WALK_SHOTS:-}" ] && bridge "shot ${VELMO_WALK_SHOTS}/import-refusal.png" > /dev/null
bridge_quit
echo "PASS: ${#cases[@]} refused imports each named their cause in the reply, the console and the notice"
