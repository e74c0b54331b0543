#!/usr/bin/env bash
# A video export under way when the editor is killed outright (SIGKILL: no time to end anything
# itself): the encoder the video plug-in started ends with the editor instead of running on for
# no one. The encoder is a stand-in that never reads a frame (stand_in_encoder.sh).
# usage: encoder_ends_with_editor.sh <velmo> <sockbridge> <velmo-bridge client> <moviq>
set -euo pipefail
exe=$1
service=$2
client=$3
moviq=$4
. "$(dirname "$0")/../bridge_session.sh"
. "$(dirname "$0")/stand_in_encoder.sh"

# Whether a process runs; a zombie (dead, its parent yet to collect it) does not.
running() {
  local state
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}

bridge_session "$exe" "$service" "$client" "whatsnew.build=348"
stand_in_encoder "$moviq"
encoder=""
trap '[ -z "$encoder" ] || kill -9 "$encoder" 2> /dev/null; bridge_cleanup' EXIT

bridge_start
close_start_screen
start_video_export "$work/walk.mp4"
running "$encoder" || fail "the encoder $encoder is not running"
kill -0 "$pid" 2> /dev/null || fail "the editor ended during the export"

kill -9 "$pid"
wait "$pid" 2> /dev/null || true
pid=""
encoder_gone() { ! running "$encoder"; }
wait_for "the encoder to end with the killed editor (it still runs: $encoder)" encoder_gone
encoder=""
echo "the encoder ended with the killed editor"
