#!/usr/bin/env bash
# A video export whose encoder has stopped reading without ending (its output on a stalled
# network share): a quit with such an export under way ends the export and the encoder, the
# editor exiting as it should; the encoder is reaped (no zombie is left) and no unfinished video
# is left beside the target. The encoder is a stand-in that
# never reads a frame (stand_in_encoder.sh).
# usage: stalled_encoder_export.sh <velmo> <sockbridge> <velmo-bridge client> <moviq>
set -euo pipefail
exe=$1
service=$2
client=$3
moviq=$4
. "$(dirname "$0")/../bridge_session.sh"
. "$(dirname "$0")/stand_in_encoder.sh"

bridge_session "$exe" "$service" "$client" "whatsnew.build=348"
mkdir -p "$work/out"
stand_in_encoder "$moviq"
encoder=""
trap '[ -z "$encoder" ] || kill -9 "$encoder" 2> /dev/null; bridge_cleanup' EXIT

# Gone and reaped: a zombie still has its /proc entry.
encoder_reaped() { [ ! -e "/proc/$encoder" ]; }

# Nothing at the target and no unfinished video beside it.
nothing_left() {
  local left
  left=$(ls -A "$work/out")
  [ -z "$left" ] || fail "the export left $left in the target's folder"
}

bridge_start
close_start_screen

start_video_export "$work/out/walk.mp4"
bridge_quit
wait_for "the encoder $encoder to end with the quit" encoder_reaped
encoder=""
nothing_left
echo "a quit ended the export and its encoder"
