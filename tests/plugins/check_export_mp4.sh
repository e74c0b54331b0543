#!/usr/bin/env bash
# Runs `velmo --export` and reads its MP4 with ffprobe: the torture film is 320 x 200, 8 frames
# at 12 fps in YUV 4:2:0 that decode without an error, the video exported with sound must carry
# an audio stream, and every video says what its colours are (BT.709, limited range), so no
# player has to guess. Skips (exit 0 with a note)
# when ffmpeg or ffprobe is not installed.
set -euo pipefail
velmo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if ! command -v ffmpeg >/dev/null || ! command -v ffprobe >/dev/null; then
  echo "ffprobe check: SKIP - ffmpeg/ffprobe not installed"; exit 0
fi
"$velmo" --export "$dir/out" >"$dir/log" 2>&1 || { cat "$dir/log"; echo "FAIL: --export failed"; exit 1; }
probe() { ffprobe -v error -count_frames -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$3"; }
for mp4 in export_test.mp4 export_audio.mp4; do
  f=$dir/out/$mp4
  [[ $(probe v:0 stream=width "$f") == 320 ]] || { echo "FAIL: $mp4 width"; exit 1; }
  [[ $(probe v:0 stream=height "$f") == 200 ]] || { echo "FAIL: $mp4 height"; exit 1; }
  [[ $(probe v:0 stream=nb_read_frames "$f") == 8 ]] || { echo "FAIL: $mp4 frame count"; exit 1; }
  [[ $(probe v:0 stream=r_frame_rate "$f") == 12/1 ]] || { echo "FAIL: $mp4 frame rate"; exit 1; }
  [[ $(probe v:0 stream=pix_fmt "$f") == yuv420p ]] || { echo "FAIL: $mp4 pixel format is not yuv420p"; exit 1; }
  # Decoded whole without a single complaint.
  errors=$(ffmpeg -v error -i "$f" -f null - 2>&1)
  [[ -z $errors ]] || { echo "FAIL: $mp4 does not decode cleanly: $errors"; exit 1; }
  for tag in color_space=bt709 color_primaries=bt709 color_transfer=bt709 color_range=tv; do
    got=$(probe v:0 "stream=${tag%%=*}" "$f")
    [[ $got == "${tag#*=}" ]] || { echo "FAIL: $mp4 ${tag%%=*} is '$got', not ${tag#*=}"; exit 1; }
  done
done
[[ $(probe a:0 stream=codec_type "$dir/out/export_audio.mp4") == audio ]] || { echo "FAIL: no audio stream"; exit 1; }
[[ -z $(probe a:0 stream=codec_type "$dir/out/export_test.mp4") ]] || { echo "FAIL: silent video has sound"; exit 1; }
echo "ffprobe check: 320x200 yuv420p, 8 frames at 12/1, decoded cleanly, tagged BT.709 limited range, audio stream present - PASS"
