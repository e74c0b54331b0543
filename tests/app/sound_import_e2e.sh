#!/usr/bin/env bash
# Import Audio in the running editor on files named for something else: a WAV named .mp3 and an
# MP3 named .wav each become a sound track, read by what they hold, with no notice; an IMA ADPCM
# WAV adds nothing, and the bridge's reply, the console and the notice say what it is. Driven through the bridge; every wait is on
# the editor's own replies (state, rects, the log it writes), each with a bound.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'
shots=${VELMO_WALK_SHOTS:-}

# The three files, written by hand: 16-bit PCM, four silent MPEG-1 frames (128 kbit/s, 44.1 kHz,
# mono) and 4-bit IMA ADPCM, each under the other's name or its own.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def wav(tag, bits, data):
    fmt = struct.pack('<HHIIHH', tag, 1, 8000, 8000 * bits // 8, max(1, bits // 8), bits)
    body = b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', 4 + len(body)) + b'WAVE' + body
open(work + '/take.mp3', 'wb').write(wav(1, 16, struct.pack('<4000h', *[(i * 37) % 2000 - 1000 for i in range(4000)])))
open(work + '/tune.wav', 'wb').write((bytes([0xFF, 0xFB, 0x90, 0xC4]) + bytes(413)) * 4)
open(work + '/voice.wav', 'wb').write(wav(0x11, 4, bytes(2000)))
PY

notice_up() { bridge rects | grep -q '"dialogId": "import-notice"'; }
tracks_are() { [ "$(field audio.tracks)" = "$1" ]; }
logged() { grep -qF "$1" "$work/run.log"; }
# The editor logs every import of a sound, read or not: the walk waits for that line.
import_done() { logged "[app] import audio ok <- $1" || logged "[app] import audio FAILED <- $1"; }
imported() {
  [[ "$(bridge "import audio $work/$1")" == "ok - imported audio "* ]] || fail "the import of $1 was not taken"
  wait_for "the import of $1 to be done" import_done "$work/$1"
}

bridge_start
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
wait_field chrome.startScreen false

imported take.mp3
logged "[app] import audio ok <- $work/take.mp3" || fail "take.mp3 was not read as the WAV it holds"
imported tune.wav
logged "[app] import audio ok <- $work/tune.wav" || fail "tune.wav was not read as the MP3 it holds"
bridge_frames 2
tracks_are 2 || fail "the two sounds are $(field audio.tracks) tracks"
notice_up && fail "a sound read whole brought up a notice: $(bridge rects)"
[ "$(field history.steps)" = 2 ] || fail "the two imports are not two steps: $(field history.steps)"

# Refused before the reply, which names the cause, as the console line does.
why="it is a WAV file whose sound is compressed as IMA ADPCM; "
reply=$(bridge "import audio $work/voice.wav")
[[ "$reply" == "error: could not import audio $work/voice.wav: $why"* ]] || fail "the refusal of voice.wav says: $reply"
logged "[app] import audio FAILED <- $work/voice.wav: $why" || fail "the console does not say why voice.wav was refused"
wait_for "the notice about voice.wav" notice_up
tracks_are 2 || fail "the ADPCM file added a track: $(field audio.tracks)"
shot sound-notice
wait_control dialog.import-notice.OK
press dialog.import-notice.OK
notice_up && fail "OK left the notice up"
bridge_quit
echo "PASS: a WAV named .mp3 and an MP3 named .wav imported as sound tracks; an ADPCM WAV was named in a notice"
